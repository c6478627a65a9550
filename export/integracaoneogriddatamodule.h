#pragma once
#include "data/query.h"
#include "export/exportfile.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class FolderLock;
class RunReporter;
struct RunOutcome;
struct IntegrationOutcome;

// The export engine: the queries of every export file and the generators
// that run them into files. One instance serves one run.
class TF_IntegracaoNeoGridDataModule
{
public:
    explicit TF_IntegracaoNeoGridDataModule(Connection &connection);
    ~TF_IntegracaoNeoGridDataModule();

    // The export run: every selected integration's files and one history row
    // each. Returns what happened; tells the user through the reporter.
    RunOutcome gerar_arquivos(int id_integracao_neogrid, const QDate &data_inicial, const QDate &data_final,
                              bool Automatico, bool GerarResumo);
    void setReporter(RunReporter *reporter) { m_reporter = reporter; }
    // How long a run waits for an output folder that another run holds.
    void setFolderLockTimeout(int ms) { m_folderLockTimeoutMs = ms; }

    void Q_historicoAfterInsert(Query &q);
    void Q_historicoAfterPost(Query &q);

    // NeoGrid layout.
    GeneratedFile gerar_cadprod(int id_integracao_neogrid, const QString &folder, const QString &fileName);
    GeneratedFile gerar_cadsite(int id_integracao_neogrid, const QString &folder, const QString &fileName);
    GeneratedFile gerar_posestq(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                                const QDate &data_inicial, const QDate &data_final);
    GeneratedFile gerar_sellout(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                                const QDate &data_inicial, const QDate &data_final);
    GeneratedFile gerar_pdvs(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                             const QDate &data_inicial, const QDate &data_final);
    GeneratedFile gerar_selloutall(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                                   const QDate &data_inicial, const QDate &data_final);
    // Mtrix v11 layout.
    GeneratedFile gerar_mtrix_vendas(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                                     const QDate &data_inicial, const QDate &data_final);
    GeneratedFile gerar_mtrix_estoque(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                                      const QDate &data_inicial, const QDate &data_final);
    GeneratedFile gerar_mtrix_clientes(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                                       const QDate &data_inicial, const QDate &data_final);
    GeneratedFile gerar_mtrix_forcavendas(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                                          const QDate &data_inicial, const QDate &data_final);
    GeneratedFile gerar_mtrix_produtos(int id_integracao_neogrid, const QString &folder, const QString &fileName,
                                       const QDate &data_inicial, const QDate &data_final);

    // The module's queries, each with its SQL from export/sql/<name>.sql.
    Query Q_EmpresaSelecionada, Q_historico;
    Query Q_Cabecalho, Q_CabecalhoMovimento, Q_Fim;
    Query Q_Produto, Q_CDS, Q_PosicaoEstoque;
    Query Q_Vendas, Q_Clientes, Q_ResumoVendas;
    // Writes the integration's period lines, which the sales files read.
    Query Q_LinhasPeriodo;
    Query Q_MTrixv11CabecalhoVenda, Q_MTrixv11MovimentoVenda, Q_MTrixv11CabecalhoClientes, Q_MTrixv11MovimentoClientes;
    Query Q_MTrixv11CabecalhoEstoque, Q_MTrixv11MovimentoEstoque, Q_MTrixv11CabecalhoProduto,
        Q_MTrixv11IdentificacaoProduto, Q_MTrixv11MovimentoProduto, Q_MTrixv11CabecalhoForcaVendas,
        Q_MTrixv11MovimentoForcaVendas;

    // The SQL text of a named query file.
    static QString querySql(const QString &name);

    enum class Form { Delimited, Fixed };
    // One query of a file with the parameters it binds.
    struct Step
    {
        Query *query;
        std::function<void(Query &)> bind;
    };
    // The generator skeleton: runs the steps in order into one file. The file
    // appears under its name only when every query succeeded.
    // `readFirst` runs once the file exists, before its first query.
    GeneratedFile generate(const QString &folder, const QString &fileName, Form form, std::initializer_list<Step> steps,
                           const std::function<void()> &readFirst = {});

    // The sales lines the sales files read: the sale lines from
    // `salesFrom`, the returns from `from`, both up to `to`. Written once per
    // integration during a run; outside a run, on every call.
    void prepareSalesLines(int id_integracao_neogrid, const QDate &salesFrom, const QDate &from, const QDate &to);

    Connection &connection() { return m_connection; }

private:
    double proximoSequencial(const QString &name);
    void runIntegration(IntegrationOutcome &out, const QDate &from, const QDate &to, bool GerarResumo);
    // The Mtrix names of one integration: the selection's names, or those of
    // the next free second when a file of that name exists in the folder or
    // was written earlier in this run.
    QStringList freeMtrixNames(const QString &folder, const QStringList &names) const;

    // Every file written in this run (by its resolved path) and who wrote it:
    // a file one integration wrote is never replaced by another.
    QHash<QString, QString> m_writtenThisRun;
    // Fails the integration when a name of its set stands in its folder as
    // a file another integration published last.
    void checkOwnership(const IntegrationOutcome &out, const QStringList &names);
    void writeHistory(IntegrationOutcome &out, const QDate &from, const QDate &to, bool Automatico);

    Connection &m_connection;
    RunReporter *m_reporter = nullptr;
    int m_folderLockTimeoutMs;
    // The folder lock of the integration being run; generate() writes
    // nothing in a folder the run does not hold.
    const FolderLock *m_folderLock = nullptr;
    // The set of the integration being run: its files are published together.
    ExportFileSet *m_fileSet = nullptr;

    // Which lines the period's line table holds while an integration runs.
    struct SalesLinesKey
    {
        int id;
        QDate salesFrom, from, to;
        bool operator==(const SalesLinesKey &) const = default;
    };
    std::optional<SalesLinesKey> m_salesLines;
    bool m_keepSalesLines = false;
    // Table: written into linha_periodo_neogrid. Inline: a read-only session
    // (a standby, a read-only transaction) creates no table, so each sales
    // query reads the lines itself.
    enum class SalesLinesMode { Unknown, Table, Inline };
    SalesLinesMode m_salesLinesMode = SalesLinesMode::Unknown;
    void clearSalesLines();
    void bindSalesLines(Query &q) const;
};
