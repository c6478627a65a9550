#pragma once
#include "data/query.h"
#include "data/readcursor.h"
#include "export/exportfile.h"
#include "export/layouts.h"
#include "export/saleslines.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FolderLock;
struct FolderIdentity;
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
    // Successive calls of gerar_arquivos on this instance are one run for the
    // names it keeps: a run made of one call per integration or per day (the
    // command line's) still never replaces a file another integration wrote.
    void setRunSpansCalls(bool on) { m_runSpansCalls = on; }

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
    // The run's company and its history are edited; the files' queries, one
    // cursor for each query the layouts name (query()), are read once front
    // to back.
    Query Q_EmpresaSelecionada, Q_historico;

    // The names the selection's current row gives these files of its layout.
    QStringList selectedNames(const ExportLayout &layout, const QList<const ExportFileLayout *> &files);

    // The SQL text of a named query file.
    static QString querySql(const QString &name);

    // Writes one file of a layout: its queries in order, each bound as the
    // layout says, the period's lines prepared first when the file reads
    // them. The file appears under its name only when every query succeeded.
    GeneratedFile generate(const ExportFileLayout &file, int id_integracao_neogrid, const QString &folder,
                           const QString &fileName, const QDate &data_inicial, const QDate &data_final);
    // The files' query of that name ("Q_Produto"); a name no layout reads raises.
    ReadCursor &query(const QString &name);

    Connection &connection() { return m_connection; }

private:
    double proximoSequencial(const QString &name);
    void runIntegration(IntegrationOutcome &out, const QDate &from, const QDate &to, bool Automatico, bool GerarResumo);
    // The names of the integration's files, in the layout's order, checked
    // against this run and earlier ones.
    QStringList integrationNames(const IntegrationOutcome &out, const QList<const ExportFileLayout *> &files);
    // Journals the set with its history row, renames its files, marks it
    // published: the record before the files, under the folder's lock.
    void publish(IntegrationOutcome &out, ExportFileSet &set, const FolderIdentity &folder, const QDate &from,
                 const QDate &to, bool Automatico);
    // The run's closing message, shown unless the run is automatic.
    void tellClosing(RunOutcome &run, bool Automatico);
    // The Mtrix names of one integration: the selection's names, or those of
    // the next free second when a file of that name exists in the folder or
    // was written earlier in this run.
    QStringList freeMtrixNames(const QString &folder, const QStringList &names) const;

    // Every file written in this run (by its resolved path) and who wrote it:
    // a file one integration wrote is never replaced by another.
    QHash<QString, QString> m_writtenThisRun;
    bool m_runSpansCalls = false;
    // Fails the integration when a name of its set stands in its folder as
    // a file another integration published last.
    void checkOwnership(const IntegrationOutcome &out, const QStringList &names);
    void writeHistory(IntegrationOutcome &out, const QDate &from, const QDate &to, bool Automatico);
    // Stores the history row (and, for a published set, its manifest and
    // journal) in one transaction; raises what failed. Its key.
    double storeHistory(const IntegrationOutcome &out, const QDate &from, const QDate &to, bool Automatico,
                        const QList<GeneratedFile> &files, const std::function<void(double)> &alsoStore);
    // The history of the integration being run is stored (by its publish).
    bool m_historyStored = false;

    Connection &m_connection;
    RunReporter *m_reporter = nullptr;
    int m_folderLockTimeoutMs;
    // The folder lock of the integration being run; generate() writes
    // nothing in a folder the run does not hold.
    const FolderLock *m_folderLock = nullptr;
    // The set of the integration being run: its files are published together.
    ExportFileSet *m_fileSet = nullptr;

    QHash<QString, std::shared_ptr<ReadCursor>> m_queries;
    SalesLines m_salesLines;
};
