#include "data/dberror.h"
#include "data/queryinterrupt.h"
#include "export/exportfile.h"
#include "export/exportrun.h"
#include "export/folderlock.h"
#include "export/integrationrules.h"
#include "export/interruption.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/manifest.h"
#include "export/period.h"
#include "export/publication.h"
#include "session/dbhelpers.h"
#include "data/hostdatabase.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimeZone>
#include <optional>
#include <sys/stat.h>

bool RunOutcome::allSucceeded() const
{
    for (const IntegrationOutcome &o : integrations)
        if (!o.succeeded())
            return false;
    return true;
}

bool RunOutcome::historyComplete() const
{
    for (const IntegrationOutcome &o : integrations)
        if (!o.historyError.isEmpty())
            return false;
    return true;
}

void TF_IntegracaoNeoGridDataModule::Q_historicoAfterInsert(Query &q)
{
    const QString sequence = QStringLiteral("orbex_ven.sq_historico_neogrid");
    const double key = proximoSequencial(sequence);
    // A history restored behind its sequence would fail on a taken key
    // after the files: checked here, before anything is stored or renamed.
    Query last(&m_connection);
    last.setSql(querySql(QStringLiteral("Q_UltimaChaveHistorico")));
    last.open();
    const Field &top = last.fieldByName(QStringLiteral("ultima_chave"));
    if (!top.isNull() && top.asFloat() >= key) {
        const qint64 highest = qint64(top.asFloat());
        const QString fix =
            HostDatabase::forBackend(m_connection.backend()).sequenceRestartStatement(sequence, highest + 1);
        throw DbError(QStringLiteral("A sequência %1 está atrás da tabela orbex_ven.historico_neogrid: deu a chave "
                                     "%2, e a tabela já tem a chave %3. Corrija com: %4")
                          .arg(sequence)
                          .arg(qint64(key))
                          .arg(highest)
                          .arg(fix));
    }
    q.fieldByName(QStringLiteral("id_historico_neogrid")).setValue(key);
}

void TF_IntegracaoNeoGridDataModule::Q_historicoAfterPost(Query &q)
{
    // Stored at once, before the next integration starts; errors are
    // counted, not raised, and reported by the run.
    if (q.applyUpdates(-1) > 0)
        throw DbError(QStringLiteral("history"), q.lastApplyError());
    q.commitUpdates();
}

double TF_IntegracaoNeoGridDataModule::proximoSequencial(const QString &name)
{
    return ProximoSequencial(m_connection, HostDatabase::forBackend(m_connection.backend()), name);
}

namespace {
// A file of the run by its folder's identity, so that "/out", "/out/", a
// link to it and a bind mount of it are one folder.
QString runKey(const QString &folder, const QString &fileName)
{
    const FolderIdentity id = FolderIdentity::of(folder);
    return (id.valid() ? id.key : id.resolved) + u'/' + fileName;
}

// A name is taken by anything standing there, a dangling link included. A
// folder that cannot be read takes nothing: writing then reports the cause.
bool existsInFolder(const QString &folder, const QString &fileName)
{
    struct stat st;
    return ::lstat(QFile::encodeName(joinExportPath(folder, fileName)).constData(), &st) == 0;
}

QString integrationName(const IntegrationOutcome &o)
{
    return QStringLiteral("integração %1 (empresa %2)").arg(o.id).arg(o.company);
}

// A Mtrix name ends with the clock (DDMMYYYYHH24MISS), the seconds since
// midnight (SSSSS) and ".TXT": the same name `seconds` later on that clock.
QString laterMtrixName(const QString &name, int seconds)
{
    constexpr int kDigits = 19, kSuffix = 4;
    const qsizetype at = name.size() - kSuffix - kDigits;
    // Calendar arithmetic on the clock as read, with no time zone rules.
    const QDateTime clock = at < 0
        ? QDateTime()
        : QDateTime(QDate::fromString(name.mid(at, 8), QStringLiteral("ddMMyyyy")),
                    QTime::fromString(name.mid(at + 8, 6), QStringLiteral("HHmmss")), QTimeZone::utc());
    if (!clock.isValid() || !name.endsWith(QLatin1String(".TXT")))
        throw ExportFileError(QStringLiteral("Nome de arquivo Mtrix sem data e hora: %1").arg(name));
    const QDateTime later = clock.addSecs(seconds);
    return name.left(at) + later.toString(QStringLiteral("ddMMyyyyHHmmss"))
        + QStringLiteral("%1").arg(later.time().msecsSinceStartOfDay() / 1000, 5, 10, QChar(u'0'))
        + name.right(kSuffix);
}
}

QStringList TF_IntegracaoNeoGridDataModule::freeMtrixNames(const QString &folder, const QStringList &names) const
{
    // Bounded: a day of taken seconds means something else is wrong.
    for (int seconds = 0; seconds < 86400; ++seconds) {
        QStringList candidate;
        bool free = true;
        for (const QString &name : names) {
            const QString n = seconds == 0 ? name : laterMtrixName(name, seconds);
            if (m_writtenThisRun.contains(runKey(folder, n)) || existsInFolder(folder, n)) {
                free = false;
                break;
            }
            candidate << n;
        }
        if (free)
            return candidate;
    }
    throw ExportFileError(
        QStringLiteral("Nenhum nome livre para os arquivos Mtrix em %1 (%2)").arg(folder, names.value(0)));
}

void TF_IntegracaoNeoGridDataModule::checkOwnership(const IntegrationOutcome &out, const QStringList &names)
{
    // Only a file that stands there now is at stake: a name whose file is
    // gone (taken by the receiver, removed) replaces nothing.
    for (const QString &n : names) {
        if (!existsInFolder(out.folder, n))
            continue;
        const std::optional<Manifest::Publisher> owner = Manifest::lastPublisher(m_connection, out.folder, n);
        if (owner && owner->integration != out.id)
            throw ExportFileError(
                QStringLiteral("O arquivo %1 foi publicado pela integração %2 (empresa %3) e não será "
                               "substituído pela %4: dê a cada integração a sua própria pasta.")
                    .arg(joinExportPath(out.folder, n))
                    .arg(owner->integration)
                    .arg(owner->company)
                    .arg(integrationName(out)));
    }
}

void TF_IntegracaoNeoGridDataModule::runIntegration(IntegrationOutcome &out, const QDate &from, const QDate &to,
                                                    bool Automatico, bool GerarResumo)
{
    const QString &folder = out.folder;
    // Without a folder the files would land wherever the process runs.
    const IntegrationRules::FolderProblem problem = IntegrationRules::folderProblem(folder);
    if (problem == IntegrationRules::FolderProblem::Empty)
        throw ExportFileError(
            QStringLiteral("A %1 não tem pasta de arquivos: informe a pasta no cadastro da integração. "
                           "Nenhum arquivo foi gerado.")
                .arg(integrationName(out)));
    // Nor with a relative one, which depends on where the process was started.
    if (problem == IntegrationRules::FolderProblem::Relative)
        throw ExportFileError(QStringLiteral("A pasta de arquivos da integração %1 não é um caminho absoluto: %2")
                                  .arg(out.id)
                                  .arg(folder));
    const ExportLayout &layout = exportLayout(out.layout);
    const QString tag = Q_EmpresaSelecionada.fieldByName(QStringLiteral("sigla_nome_arquivo")).asString();
    if (layout.namesCarryClock && !IntegrationRules::isPlainNamePart(tag))
        throw ExportFileError(
            QStringLiteral("A sigla de nome de arquivo \"%1\" da integração %2 não serve como parte de "
                           "um nome de arquivo (barras, \".\", \"..\" e caracteres de controle não são "
                           "aceitos). Nenhum arquivo foi gerado.")
                .arg(tag)
                .arg(out.id));
    QList<const ExportFileLayout *> files;
    for (const ExportFileLayout &f : layout.files)
        if (GerarResumo || !f.onlyWithSummary)
            files << &f;

    // Two runs never write one folder at once.
    FolderLock lock(folder, m_folderLockTimeoutMs, [&] {
        if (m_reporter)
            m_reporter->waitingForFolder(out, m_folderLockTimeoutMs / 1000);
    });
    // The integration's files, published together once all are written.
    ExportFileSet set(folder);
    m_folderLock = &lock;
    m_fileSet = &set;
    const auto release = qScopeGuard([this] {
        m_folderLock = nullptr;
        m_fileSet = nullptr;
    });
    if (lock.held()) {
        // A set an earlier run left half published here is finished or undone
        // first; then the staging of runs that died before their record goes.
        Publication::recover(m_connection, folder, lock.identity());
        ExportFile::removeLeftovers(folder);
    }
    // The integration's sales files read one set of period lines, written by
    // the first of them and emptied when the integration ends.
    const SalesLines::Keep keep(m_salesLines);

    const QStringList names = integrationNames(out, files);
    for (qsizetype i = 0; i < files.size(); ++i)
        generate(*files[i], out.id, folder, names[i], from, to);
    publish(out, set, lock.identity(), from, to, Automatico);
}

QStringList TF_IntegracaoNeoGridDataModule::selectedNames(const ExportLayout &layout,
                                                          const QList<const ExportFileLayout *> &files)
{
    Query &s = Q_EmpresaSelecionada;
    FileNameParts parts;
    parts.company = s.fieldByName(QStringLiteral("codigo_empresa")).asLargeInt();
    parts.tag = s.fieldByName(QStringLiteral("sigla_nome_arquivo")).asString();
    parts.date = s.fieldByName(QStringLiteral("data_nome_arquivo")).asString();
    parts.clock = s.fieldByName(QStringLiteral("hora_nome_arquivo")).asString();
    QStringList names;
    for (const ExportFileLayout *f : files)
        names << layout.fileName(*f, parts);
    return names;
}

QStringList TF_IntegracaoNeoGridDataModule::integrationNames(const IntegrationOutcome &out,
                                                             const QList<const ExportFileLayout *> &files)
{
    QStringList names = selectedNames(exportLayout(out.layout), files);
    if (exportLayout(out.layout).namesCarryClock) {
        // Checked while holding the folder, so no other run takes them meanwhile.
        names = freeMtrixNames(out.folder, names);
    } else {
        // NeoGrid names carry no time: a name another integration of this run
        // wrote fails this one before it writes anything. A re-run of the
        // same integration in a later run still replaces its own files.
        for (const QString &n : names) {
            const auto owner = m_writtenThisRun.constFind(runKey(out.folder, n));
            if (owner != m_writtenThisRun.cend())
                throw ExportFileError(QStringLiteral("O arquivo %1 já foi gerado nesta execução pela %2: "
                                                     "dê a cada integração a sua própria pasta.")
                                          .arg(joinExportPath(out.folder, n), *owner));
        }
    }
    // Earlier runs: a file another integration published is never replaced.
    checkOwnership(out, names);
    return names;
}

void TF_IntegracaoNeoGridDataModule::publish(IntegrationOutcome &out, ExportFileSet &set, const FolderIdentity &folder,
                                             const QDate &from, const QDate &to, bool Automatico)
{
    // A stop that came while the last file was finished still publishes nothing.
    RunInterruption::check();
    if (set.files().isEmpty())
        return;
    // The day counts for the missed-days ledger only when it had ended.
    QDate today;
    QString ignored;
    if (!runToday(today, ignored))
        today = QDate::currentDate();
    double key = 0;
    try {
        key = storeHistory(out, from, to, Automatico, set.files(), [&](double id) {
            Publication::begin(m_connection, id, folder, set.stagingName(), to < today);
        });
    } catch (const std::exception &e) {
        set.finish();
        throw ExportFileError(
            QStringLiteral("O histórico não pôde ser gravado, e nenhum arquivo foi publicado: %1").arg(errorText(e)));
    }
    // Recorded: from now on the staging stays until the set is finished,
    // even when the process must end at once.
    set.setJournalled();
    try {
        set.publish();
    } catch (const std::exception &e) {
        // Every rename was put back: the record says so.
        try {
            Publication::mark(m_connection, key, Publication::kUndone, errorText(e));
        } catch (const std::exception &) {
            // Left "being published": the next run of this folder undoes it.
        }
        throw;
    }
    try {
        Publication::mark(m_connection, key, Publication::kPublished);
        set.finish();
    } catch (const std::exception &e) {
        // The files are out; the next run of this folder finishes the record.
        set.abandon();
        out.historyError = QStringLiteral("the set was published but not marked so (%1); the next run of its folder "
                                          "completes the record")
                               .arg(errorText(e));
    }
    m_historyStored = true;
    for (const GeneratedFile &f : set.files()) {
        m_writtenThisRun.insert(runKey(out.folder, f.fileName), integrationName(out));
        out.files << f;
        if (m_reporter)
            m_reporter->fileWritten(out, f);
    }
}

double TF_IntegracaoNeoGridDataModule::storeHistory(const IntegrationOutcome &out, const QDate &from, const QDate &to,
                                                    bool Automatico, const QList<GeneratedFile> &files,
                                                    const std::function<void(double)> &alsoStore)
{
    // A stop interrupts the queries of the run, never its record.
    const QueryInterrupt::Shield shield(m_connection);
    try {
        Query &h = Q_historico;
        h.close();
        h.open();
        h.insert();
        h.fieldByName(QStringLiteral("data_integracao")).setValue(QDateTime::currentDateTime());
        h.fieldByName(QStringLiteral("id_integracao_neogrid")).setValue(out.id);
        h.fieldByName(QStringLiteral("codigo_empresa")).setValue(out.company);
        h.fieldByName(QStringLiteral("data_inicial")).setValue(from);
        h.fieldByName(QStringLiteral("data_final")).setValue(to);
        h.fieldByName(QStringLiteral("automatico")).setValue(Automatico ? 1 : 0);
        h.fieldByName(QStringLiteral("caminho_arquivos")).setValue(out.folder);
        h.fieldByName(QStringLiteral("mensagem_integracao"))
            .setValue(out.error.isEmpty() ? QVariant() : QVariant(out.error));
        // The row, its set's manifest and journal are stored together or not
        // at all. The key was drawn before, so a failure never hands it out again.
        std::optional<Transaction> both;
        if (!m_connection.inTransaction())
            both.emplace(m_connection);
        const double key = h.fieldByName(QStringLiteral("id_historico_neogrid")).asFloat();
        h.post();
        if (!files.isEmpty())
            Manifest::write(m_connection, key, files);
        if (alsoStore)
            alsoStore(key);
        if (both)
            both->commit();
        return key;
    } catch (...) {
        Q_historico.cancelUpdates();
        throw;
    }
}

void TF_IntegracaoNeoGridDataModule::writeHistory(IntegrationOutcome &out, const QDate &from, const QDate &to,
                                                  bool Automatico)
{
    if (m_historyStored)
        return;
    try {
        storeHistory(out, from, to, Automatico, {}, {});
    } catch (const std::exception &e) {
        // The run goes on; the closing message and the exit status say it.
        out.historyError = errorText(e);
    }
}

void TF_IntegracaoNeoGridDataModule::tellClosing(RunOutcome &run, bool Automatico)
{
    // Success is told only when every integration succeeded and was recorded.
    QStringList failures;
    for (const IntegrationOutcome &o : run.integrations) {
        const QString who =
            QStringLiteral("Integração %1 (empresa %2, fornecedor %3)").arg(o.id).arg(o.company).arg(o.supplier);
        if (!o.succeeded())
            failures << who + QStringLiteral(": ") + o.error;
        if (!o.historyError.isEmpty())
            failures << who + QStringLiteral(": histórico não gravado: ") + o.historyError;
    }
    run.closingIsError = !failures.isEmpty();
    run.closingMessage = failures.isEmpty() ? ExportRunText::success()
                                            : ExportRunText::failureTitle() + QChar(13) + failures.join(QChar(13));
    if (!Automatico && m_reporter) {
        if (run.closingIsError)
            m_reporter->showError(run.closingMessage);
        else
            m_reporter->showInformation(run.closingMessage);
    }
}

RunOutcome TF_IntegracaoNeoGridDataModule::gerar_arquivos(int id_integracao_neogrid, const QDate &data_inicial,
                                                          const QDate &data_final, bool Automatico, bool GerarResumo)
{
    RunOutcome run;
    if (!m_runSpansCalls)
        m_writtenThisRun.clear();
    Query &s = Q_EmpresaSelecionada;
    s.close();
    s.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(id_integracao_neogrid);
    s.paramByName(QStringLiteral("data_final")).setAsDate(data_final);
    s.open();   // a failure here reaches the caller: no file, no history, no message
    if (m_reporter)
        m_reporter->runStarted(s.recordCount());

    try {
        for (s.first(); !s.eof() && !RunInterruption::requested(); s.next()) {
            IntegrationOutcome out;
            out.id = s.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger();
            out.company = s.fieldByName(QStringLiteral("codigo_empresa")).asInteger();
            out.supplier = s.fieldByName(QStringLiteral("codigo_fornecedor")).asString();
            out.layout = s.fieldByName(QStringLiteral("layout_integracao")).asString();
            out.folder = s.fieldByName(QStringLiteral("integracao_neogrid_caminho")).asString();
            if (m_reporter)
                m_reporter->integrationStarted(out);
            m_historyStored = false;
            try {
                runIntegration(out, data_inicial, data_final, Automatico, GerarResumo);
            } catch (const RunInterrupted &) {
                out.error = QStringLiteral("Erro: ") + RunInterruption::description();
            } catch (const std::exception &e) {
                // A query the stop interrupted fails with the database's words; the stop is the cause.
                out.error = QStringLiteral("Erro: ")
                    + (RunInterruption::requested() ? RunInterruption::description() : errorText(e));
            }
            writeHistory(out, data_inicial, data_final, Automatico);
            if (m_reporter)
                m_reporter->integrationFinished(out);
            run.integrations << out;
        }
    } catch (...) {
        s.close();
        throw;
    }
    s.close();
    run.interruptedBy = RunInterruption::requested();

    tellClosing(run, Automatico);
    return run;
}
