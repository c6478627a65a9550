#include "export/layouts.h"
#include <cstring>
#include <stdexcept>

namespace {
const Binding kKey{"id_integracao_neogrid", BoundValue::Integration};
const Binding kStart{"data_inicial", BoundValue::PeriodStart};
const Binding kEnd{"data_final", BoundValue::PeriodEnd};
const std::vector<Binding> kKeyOnly{kKey};
const std::vector<Binding> kKeyAndPeriod{kKey, kStart, kEnd};

const QueryStep kNeoGridHeader{"Q_Cabecalho", kKeyOnly};
const QueryStep kNeoGridPeriodHeader{"Q_CabecalhoMovimento", kKeyAndPeriod};
const QueryStep kNeoGridTrailer{"Q_Fim", {}};
}

const ExportFileLayout &ExportLayout::file(const char *kind) const
{
    for (const ExportFileLayout &f : files)
        if (std::strcmp(f.kind, kind) == 0)
            return f;
    throw std::logic_error(std::string("no export file ") + kind);
}

const ExportLayout &neogridLayout()
{
    static const ExportLayout layout{"N",
                                     "NeoGrid",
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
    static const ExportLayout layout{
        "Mv11",
        "Mtrix v11",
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

const std::vector<const ExportLayout *> &exportLayouts()
{
    static const std::vector<const ExportLayout *> layouts{&neogridLayout(), &mtrixLayout()};
    return layouts;
}

bool isNeoGrid(const QString &code)
{
    return code == QLatin1String(neogridLayout().code);
}

const ExportLayout &exportLayout(const QString &code)
{
    return isNeoGrid(code) ? neogridLayout() : mtrixLayout();
}

QString neogridCompanyPrefix(qint64 company)
{
    return QString::number(company).rightJustified(2, u'0', true);
}

int ExportLayout::fileCount(bool withSummary) const
{
    int n = 0;
    for (const ExportFileLayout &f : files)
        n += withSummary || !f.onlyWithSummary ? 1 : 0;
    return n;
}

QRegularExpression ExportLayout::namePattern(qint64 company, const QString &tag) const
{
    QStringList kinds;
    for (const ExportFileLayout &f : files)
        kinds << QString::fromLatin1(f.kind);
    const QString any = kinds.join(u'|');
    // As Q_EmpresaSelecionada.sql names them: NeoGrid "01_KVD_<kind>_<yyyymmdd>.txt",
    // Mtrix "<kind><tag><ddmmyyyyhhmiss><sssss>.TXT".
    if (!namesCarryClock)
        return QRegularExpression(QStringLiteral("^%1_KVD_(%2)_\\d{8}\\.txt$")
                                      .arg(QRegularExpression::escape(neogridCompanyPrefix(company)), any));
    return QRegularExpression(QStringLiteral("^(%1)%2\\d{19}\\.TXT$").arg(any, QRegularExpression::escape(tag)));
}

QStringList ExportLayout::queries() const
{
    QStringList names;
    for (const ExportFileLayout &f : files) {
        for (const QueryStep &s : f.header)
            names << QString::fromLatin1(s.query);
        names << QString::fromLatin1(f.records.query);
        if (f.trailer)
            names << QString::fromLatin1(f.trailer->query);
    }
    names.removeDuplicates();
    return names;
}
