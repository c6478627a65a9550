/*
 * Holds two constant tables that say, for each export file, which queries give its header, records
 * and trailer and what each query parameter receives. The small bindings and steps at the top are
 * building blocks, copied by value into the tables. neogridLayout() and mtrixLayout() each build
 * their table on the first call and return a reference to that same object afterwards. Callers
 * normally start at exportLayout() with the integration's code, then walk `files` in order or pick
 * one row with file().
 */
#include "export/layouts.h"
#include <cstring>
#include <stdexcept>

namespace {
const Binding kKey{"id_integracao_neogrid", BoundValue::Integration};
const Binding kStart{"data_inicial", BoundValue::PeriodStart};
const Binding kEnd{"data_final", BoundValue::PeriodEnd};
// These lists copy the bindings above and are themselves copied by the steps below. Objects at
// namespace scope are initialized from top to bottom within a file, so this order has to stay.
const std::vector<Binding> kKeyOnly{kKey};
const std::vector<Binding> kKeyAndPeriod{kKey, kStart, kEnd};

const QueryStep kNeoGridHeader{"Q_Cabecalho", kKeyOnly};
const QueryStep kNeoGridPeriodHeader{"Q_CabecalhoMovimento", kKeyAndPeriod};
// Binds nothing, but it is still a query to run; a file with no trailer at all has std::nullopt in
// that place.
const QueryStep kNeoGridTrailer{"Q_Fim", {}};
}

// Compares the text of `kind`, case included, so it must not be null. The reference points into
// `files` and lives as long as the layout does.
const ExportFileLayout &ExportLayout::file(const char *kind) const
{
    for (const ExportFileLayout &f : files)
        if (std::strcmp(f.kind, kind) == 0)
            return f;
    // Kinds are fixed in the code, so an unknown one is a programming error: asking the NeoGrid
    // layout for "VENDAS" ends here, because only Mtrix has it.
    throw std::logic_error(std::string("no export file ") + kind);
}

const ExportLayout &neogridLayout()
{
    // Rows are positional. One that stops after the trailer, such as CADPROD, gets
    // SalesWindow::None and is written without the summary being asked for; SELLOUTALL must spell
    // out its empty header, missing trailer and window to reach the final `true`. Header and
    // records bind separately: POSESTQ gives its header both dates but its records only the start.
    static const ExportLayout layout{"N",
                                     false,
                                     {
                                         {"CADPROD",
                                          "nome_arquivo_produtos",
                                          RecordForm::Delimited,
                                          {kNeoGridHeader},
                                          {"Q_Produto", kKeyOnly},
                                          kNeoGridTrailer},
                                         {"CADSITE",
                                          "nome_arquivo_cds",
                                          RecordForm::Delimited,
                                          {kNeoGridHeader},
                                          {"Q_CDS", kKeyOnly},
                                          kNeoGridTrailer},
                                         {"POSESTQ",
                                          "nome_arquivo_estoque",
                                          RecordForm::Delimited,
                                          {kNeoGridPeriodHeader},
                                          {"Q_PosicaoEstoque", {kKey, kStart}},
                                          kNeoGridTrailer},
                                         {"SELLOUT",
                                          "nome_arquivo_vendas",
                                          RecordForm::Delimited,
                                          {kNeoGridPeriodHeader},
                                          {"Q_Vendas", kKeyAndPeriod},
                                          kNeoGridTrailer,
                                          SalesWindow::Period},
                                         {"PDVS",
                                          "nome_arquivo_clientes",
                                          RecordForm::Delimited,
                                          {kNeoGridHeader},
                                          {"Q_Clientes", kKeyAndPeriod},
                                          kNeoGridTrailer,
                                          SalesWindow::Period},
                                         {"SELLOUTALL",
                                          "nome_arquivo_vendas_resumo",
                                          RecordForm::Delimited,
                                          {},
                                          {"Q_ResumoVendas", kKeyAndPeriod},
                                          std::nullopt,
                                          SalesWindow::Period,
                                          true},
                                     }};
    return layout;
}

const ExportLayout &mtrixLayout()
{
    // No row here has a trailer. PRODUTOS has two header queries, kept in the order listed.
    // FORCAVENDAS binds only the period's end, yet its window reaches back three months from that
    // date.
    static const ExportLayout layout{
        "M",
        true,
        {
            {"VENDAS",
             "mtrix_arquivo_vendas",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoVenda", kKeyOnly}},
             {"Q_MTrixv11MovimentoVenda", kKeyAndPeriod},
             std::nullopt,
             SalesWindow::ThreeMonthsBeforeEnd},
            {"ESTOQUE",
             "mtrix_arquivo_estoque",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoEstoque", {kKey, {"DATA_ESTOQUE", BoundValue::PeriodStart}}}},
             {"Q_MTrixv11MovimentoEstoque", {kKey, kStart}},
             std::nullopt},
            {"CLIENTES",
             "mtrix_arquivo_clientes",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoClientes", kKeyOnly}},
             {"Q_MTrixv11MovimentoClientes", kKeyAndPeriod},
             std::nullopt,
             SalesWindow::ThreeMonthsBeforeEnd},
            {"FORCAVENDAS",
             "mtrix_arquivo_forcavendas",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoForcaVendas", kKeyOnly}},
             {"Q_MTrixv11MovimentoForcaVendas", {kKey, kEnd}},
             std::nullopt,
             SalesWindow::ThreeMonthsBeforeEnd},
            {"PRODUTOS",
             "mtrix_arquivo_produtos",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoProduto", {kKey, kStart}}, {"Q_MTrixv11IdentificacaoProduto", kKeyOnly}},
             {"Q_MTrixv11MovimentoProduto", kKeyOnly},
             std::nullopt},
        }};
    return layout;
}

const ExportLayout &exportLayout(const QString &code)
{
    // The match is exact, so "n" or an empty code also selects Mtrix.
    return code == QLatin1String(neogridLayout().code) ? neogridLayout() : mtrixLayout();
}
