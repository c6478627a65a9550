#include "export/integracaoneogriddatamodule.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/sqlscript.h"
#include "export/exportfile.h"
#include "export/exportrun.h"
#include "export/folderlock.h"
#include "export/interruption.h"
#include "export/recordwriter.h"
#include <QRegularExpression>
#include <algorithm>

namespace {
std::function<void(Query &)> keyOnly(int id)
{
    return [id](Query &q) { q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(id); };
}
std::function<void(Query &)> keyAndPeriod(int id, QDate from, QDate to)
{
    return [=](Query &q) {
        q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(id);
        q.paramByName(QStringLiteral("data_inicial")).setAsDate(from);
        q.paramByName(QStringLiteral("data_final")).setAsDate(to);
    };
}
std::function<void(Query &)> keyAnd(int id, const char *name, QDate date)
{
    return [=](Query &q) {
        q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(id);
        q.paramByName(QString::fromLatin1(name)).setAsDate(date);
    };
}
std::function<void(Query &)> none()
{
    return [](Query &) {};
}

// The Mtrix sales force reads the sale lines of the three months up to the
// period's end (add_months(to, -3), never earlier than QDate's months), the
// other Mtrix files those of the period: one set of lines serves all three.
QDate mtrixSalesFrom(const QDate &from, const QDate &to)
{
    return std::min(from, to.addMonths(-3));
}
}

QString TF_IntegracaoNeoGridDataModule::querySql(const QString &name)
{
    return readSqlResource(QStringLiteral(":/export/sql/%1.sql").arg(name));
}

TF_IntegracaoNeoGridDataModule::TF_IntegracaoNeoGridDataModule(Connection &connection)
    : m_connection(connection), m_folderLockTimeoutMs(FolderLock::defaultTimeoutMs())
{
    const std::pair<Query *, const char *> all[] = {
        {&Q_EmpresaSelecionada, "Q_EmpresaSelecionada"}, {&Q_historico, "Q_historico"},
        {&Q_Cabecalho, "Q_Cabecalho"}, {&Q_CabecalhoMovimento, "Q_CabecalhoMovimento"}, {&Q_Fim, "Q_Fim"},
        {&Q_Produto, "Q_Produto"}, {&Q_CDS, "Q_CDS"}, {&Q_PosicaoEstoque, "Q_PosicaoEstoque"},
        {&Q_Vendas, "Q_Vendas"}, {&Q_Clientes, "Q_Clientes"}, {&Q_ResumoVendas, "Q_ResumoVendas"},
        {&Q_LinhasPeriodo, "Q_LinhasPeriodo"},
        {&Q_MTrixv11CabecalhoVenda, "Q_MTrixv11CabecalhoVenda"}, {&Q_MTrixv11MovimentoVenda, "Q_MTrixv11MovimentoVenda"},
        {&Q_MTrixv11CabecalhoClientes, "Q_MTrixv11CabecalhoClientes"}, {&Q_MTrixv11MovimentoClientes, "Q_MTrixv11MovimentoClientes"},
        {&Q_MTrixv11CabecalhoEstoque, "Q_MTrixv11CabecalhoEstoque"}, {&Q_MTrixv11MovimentoEstoque, "Q_MTrixv11MovimentoEstoque"},
        {&Q_MTrixv11CabecalhoProduto, "Q_MTrixv11CabecalhoProduto"}, {&Q_MTrixv11IdentificacaoProduto, "Q_MTrixv11IdentificacaoProduto"},
        {&Q_MTrixv11MovimentoProduto, "Q_MTrixv11MovimentoProduto"}, {&Q_MTrixv11CabecalhoForcaVendas, "Q_MTrixv11CabecalhoForcaVendas"},
        {&Q_MTrixv11MovimentoForcaVendas, "Q_MTrixv11MovimentoForcaVendas"},
    };
    for (auto [q, name] : all) {
        q->setConnection(&m_connection);
        q->setCachedUpdates(true);
        q->setSql(querySql(QString::fromLatin1(name)));
        // Export queries are read once front to back.
        q->setForwardOnly(q != &Q_EmpresaSelecionada && q != &Q_historico && q != &Q_LinhasPeriodo);
    }
    Q_LinhasPeriodo.setSql(QStringLiteral("insert into linha_periodo_neogrid\n") + querySql(QStringLiteral("Q_LinhasPeriodo")));
    Q_historico.afterInsert = [this](Query &q) { Q_historicoAfterInsert(q); };
    Q_historico.afterPost = [this](Query &q) { Q_historicoAfterPost(q); };
}

TF_IntegracaoNeoGridDataModule::~TF_IntegracaoNeoGridDataModule() = default;

GeneratedFile TF_IntegracaoNeoGridDataModule::generate(const QString &folder, const QString &fileName, Form form,
                                                        std::initializer_list<Step> steps,
                                                        const std::function<void()> &readFirst)
{
    // A folder that cannot even hold the lock file gets no file either: the
    // run fails with the reason creating one there gives.
    if (m_folderLock && !m_folderLock->held())
        throw ExportFile::cannotCreate(folder, fileName, m_folderLock->unavailableReason());
    // Creating the file first: one that cannot be created reads nothing.
    // Within a run the file joins the integration's set, published whole.
    std::optional<ExportFile> staged;
    if (m_fileSet)
        staged.emplace(*m_fileSet, fileName);
    else
        staged.emplace(folder, fileName);
    ExportFile &file = *staged;
    auto closeAll = [&] {
        for (const Step &s : steps)
            s.query->close();
    };
    RowProgress progress;
    if (m_reporter)
        progress = [&](int lines) { m_reporter->linesWritten(fileName, lines); };
    try {
        if (readFirst) {
            RunInterruption::check();
            readFirst();
        }
        for (const Step &s : steps) {
            RunInterruption::check();
            s.query->close();
            s.bind(*s.query);
            // Reading the lines inline, a sales query binds the lines' window too.
            if (readFirst && m_salesLinesMode == SalesLinesMode::Inline)
                bindSalesLines(*s.query);
            s.query->open();
            if (form == Form::Delimited)
                adicionar_registros_delimitados(*s.query, file, progress);
            else
                adicionar_registros_fixos(*s.query, file, progress);
        }
        closeAll();
        file.commit();
    } catch (...) {
        // Nothing partial appears under the final name, and a file of an
        // earlier run stays as it was. The staged file goes with `file`.
        closeAll();
        file.discard();
        throw;
    }
    if (m_fileSet) {
        const GeneratedFile written = m_fileSet->files().last();
        if (m_reporter)
            m_reporter->fileStaged(written);
        return written;
    }
    return staged->published();
}

void TF_IntegracaoNeoGridDataModule::prepareSalesLines(int id, const QDate &salesFrom, const QDate &from,
                                                       const QDate &to)
{
    const SalesLinesKey key{id, salesFrom, from, to};
    if (m_salesLinesMode == SalesLinesMode::Inline) {
        m_salesLines = key;
        return;
    }
    if (m_keepSalesLines && m_salesLines == key)
        return;
    const Dialect &dialect = m_connection.dialect();
    if (m_salesLinesMode == SalesLinesMode::Unknown) {
        if (dialect.isReadOnlySession(m_connection.db())) {
            m_salesLinesMode = SalesLinesMode::Inline;
            const QString lines = QStringLiteral("(\n%1\n)").arg(querySql(QStringLiteral("Q_LinhasPeriodo")));
            static const QRegularExpression table(QStringLiteral("\\blinha_periodo_neogrid\\b"));
            for (Query *sales : {&Q_Vendas, &Q_Clientes, &Q_ResumoVendas, &Q_MTrixv11MovimentoVenda,
                                 &Q_MTrixv11MovimentoClientes, &Q_MTrixv11MovimentoForcaVendas})
                sales->setSql(sales->sqlText().replace(table, lines));
            m_salesLines = key;
            return;
        }
        m_salesLinesMode = SalesLinesMode::Table;
    }
    // Every time: a connection opened again has lost its temporary tables. On
    // Oracle the table is a global temporary table of the module's schema.
    const QString create = dialect.createSessionTable(QStringLiteral("linha_periodo_neogrid"),
                                                      querySql(QStringLiteral("T_LinhaPeriodo")));
    if (!create.isEmpty())
        runSqlScript(m_connection, create);
    clearSalesLines();
    m_salesLines = key;
    try {
        bindSalesLines(Q_LinhasPeriodo);
        Q_LinhasPeriodo.execSql();
        const QString analyze = dialect.gatherStatistics(QStringLiteral("linha_periodo_neogrid"));
        if (!analyze.isEmpty())
            runSqlScript(m_connection, analyze);
    } catch (...) {
        m_salesLines.reset();
        throw;
    }
}

void TF_IntegracaoNeoGridDataModule::bindSalesLines(Query &q) const
{
    if (!m_salesLines)
        return;
    const auto set = [&](const char *name, auto apply) {
        if (Param *p = q.findParam(QString::fromLatin1(name)))
            apply(*p);
    };
    set("id_integracao_neogrid", [&](Param &p) { p.setAsFloat(m_salesLines->id); });
    set("inicio_vendas", [&](Param &p) { p.setAsDate(m_salesLines->salesFrom); });
    set("data_inicial", [&](Param &p) { p.setAsDate(m_salesLines->from); });
    set("data_final", [&](Param &p) { p.setAsDate(m_salesLines->to); });
}

void TF_IntegracaoNeoGridDataModule::clearSalesLines()
{
    if (m_salesLinesMode == SalesLinesMode::Inline)
        return;
    m_salesLines.reset();
    if (m_salesLinesMode != SalesLinesMode::Table)
        return;
    runSqlScript(m_connection, m_connection.dialect().emptySessionTable(QStringLiteral("linha_periodo_neogrid")));
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_cadprod(int id, const QString &folder, const QString &fileName)
{
    return generate(folder, fileName, Form::Delimited,
                    {{&Q_Cabecalho, keyOnly(id)}, {&Q_Produto, keyOnly(id)}, {&Q_Fim, none()}});
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_cadsite(int id, const QString &folder, const QString &fileName)
{
    return generate(folder, fileName, Form::Delimited,
                    {{&Q_Cabecalho, keyOnly(id)}, {&Q_CDS, keyOnly(id)}, {&Q_Fim, none()}});
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_posestq(int id, const QString &folder, const QString &fileName,
                                                            const QDate &from, const QDate &to)
{
    return generate(folder, fileName, Form::Delimited,
                    {{&Q_CabecalhoMovimento, keyAndPeriod(id, from, to)},
                     {&Q_PosicaoEstoque, keyAnd(id, "data_inicial", from)},
                     {&Q_Fim, none()}});
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_sellout(int id, const QString &folder, const QString &fileName,
                                                            const QDate &from, const QDate &to)
{
    return generate(folder, fileName, Form::Delimited,
                    {{&Q_CabecalhoMovimento, keyAndPeriod(id, from, to)},
                     {&Q_Vendas, keyAndPeriod(id, from, to)},
                     {&Q_Fim, none()}},
                    [&] { prepareSalesLines(id, from, from, to); });
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_pdvs(int id, const QString &folder, const QString &fileName,
                                                         const QDate &from, const QDate &to)
{
    return generate(folder, fileName, Form::Delimited,
                    {{&Q_Cabecalho, keyOnly(id)}, {&Q_Clientes, keyAndPeriod(id, from, to)}, {&Q_Fim, none()}},
                    [&] { prepareSalesLines(id, from, from, to); });
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_selloutall(int id, const QString &folder, const QString &fileName,
                                                               const QDate &from, const QDate &to)
{
    return generate(folder, fileName, Form::Delimited, {{&Q_ResumoVendas, keyAndPeriod(id, from, to)}},
                    [&] { prepareSalesLines(id, from, from, to); });
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_vendas(int id, const QString &folder, const QString &fileName,
                                                                 const QDate &from, const QDate &to)
{
    return generate(folder, fileName, Form::Fixed,
                    {{&Q_MTrixv11CabecalhoVenda, keyOnly(id)}, {&Q_MTrixv11MovimentoVenda, keyAndPeriod(id, from, to)}},
                    [&] { prepareSalesLines(id, mtrixSalesFrom(from, to), from, to); });
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_estoque(int id, const QString &folder, const QString &fileName,
                                                                  const QDate &from, const QDate &)
{
    return generate(folder, fileName, Form::Fixed,
                    {{&Q_MTrixv11CabecalhoEstoque, keyAnd(id, "DATA_ESTOQUE", from)},
                     {&Q_MTrixv11MovimentoEstoque, keyAnd(id, "data_inicial", from)}});
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_clientes(int id, const QString &folder, const QString &fileName,
                                                                   const QDate &from, const QDate &to)
{
    return generate(folder, fileName, Form::Fixed,
                    {{&Q_MTrixv11CabecalhoClientes, keyOnly(id)}, {&Q_MTrixv11MovimentoClientes, keyAndPeriod(id, from, to)}},
                    [&] { prepareSalesLines(id, mtrixSalesFrom(from, to), from, to); });
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_forcavendas(int id, const QString &folder, const QString &fileName,
                                                                      const QDate &from, const QDate &to)
{
    return generate(folder, fileName, Form::Fixed,
                    {{&Q_MTrixv11CabecalhoForcaVendas, keyOnly(id)},
                     {&Q_MTrixv11MovimentoForcaVendas, keyAnd(id, "data_final", to)}},
                    [&] { prepareSalesLines(id, mtrixSalesFrom(from, to), from, to); });
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_produtos(int id, const QString &folder, const QString &fileName,
                                                                   const QDate &from, const QDate &)
{
    return generate(folder, fileName, Form::Fixed,
                    {{&Q_MTrixv11CabecalhoProduto, keyAnd(id, "data_inicial", from)},
                     {&Q_MTrixv11IdentificacaoProduto, keyOnly(id)},
                     {&Q_MTrixv11MovimentoProduto, keyOnly(id)}});
}
