// neogrid-export: the unattended export run, for schedules and operators.
#include "data/dberror.h"
#include "data/query.h"
#include "data/sqlscript.h"
#include "export/exportrun.h"
#include "export/exportfile.h"
#include "export/folderlock.h"
#include "export/interruption.h"
#include "export/integracaoneogriddatamodule.h"
#include "schema/sqlite_host_functions.h"
#include "session/global_library.h"
#include "tools/neogrid-export/parallelrun.h"
#include "tools/neogrid-export/folders.h"
#include "tools/neogrid-export/period.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

enum Exit { AllSucceeded = 0, SomeFailed = 1, BadUsage = 2 };

// How long a stopped run may take to finish the row it is on and write its
// history row before the process gives up on it.
constexpr int kStopGraceSeconds = 5;

const char *helpText =
    "Usage: neogrid-export [--server URI] [--user NAME] [--company N] [--password-file FILE]\n"
    "                      [--integration ID] (--from DATE --to DATE | --period NAME)\n"
    "                      [--summary] [--timings] [--lock-wait SECONDS] [--jobs N]\n"
    "                      [--summary] [--timings] [--lock-wait SECONDS]\n"
    "       neogrid-export [--server URI] [--user NAME] [--integration ID] --list-folders\n"
    "\n"
    "Exports the NeoGrid / Mtrix v11 files of every active integration (or one)\n"
    "for a period, writing each integration's files into its folder and one\n"
    "history row per integration (marked \"Automático\").\n"
    "\n"
    "Connection (as the host ERP would connect):\n"
    "  --server URI        sqlite:FOLDER, postgresql://host:port/db or an Oracle name\n"
    "                      (default: environment ORBEX_SERVER); a sqlite folder\n"
    "                      must hold the ERP's databases (orbex-erp creates them)\n"
    "  --user NAME         database user (default: ORBEX_USER_NAME)\n"
    "  --company N         the session's default company (default: 0)\n"
    "  The user's password comes from the environment variable ORBEX_PASSWORD or\n"
    "  from --password-file FILE (first line); never from the command line.\n"
    "  The application role's password comes from ORBEX_ROLE_PASSWORD or the\n"
    "  module's settings file (see session/README.md).\n"
    "\n"
    "What to export:\n"
    "  --integration ID    one integration; 0 (default) for all active ones\n"
    "  --from YYYY-MM-DD --to YYYY-MM-DD   the period, both days included\n"
    "  --period NAME       instead of --from/--to: missed, yesterday, today,\n"
    "                      previous-month, current-month (to yesterday),\n"
    "                      previous-week (Monday to Sunday); missed: for each\n"
    "                      integration every day after its last successful\n"
    "                      automatic run up to yesterday, one run per day in\n"
    "                      order (yesterday alone when it has none)\n"
    "  --max-days DAYS     with missed: at most the last DAYS days (default 31);\n"
    "                      older missed days are named in a warning\n"
    "  --summary           also write the NeoGrid sell-out summary (SELLOUTALL)\n"
    "  --timings           print the seconds each file took to stderr\n"
    "  --lock-wait SECONDS how long to wait for an output folder that another\n"
    "                      run is writing (default 30, or ORBEX_FOLDER_LOCK_WAIT);\n"
    "                      then that integration fails\n"
    "  --jobs N            up to N integrations at once, each on its own\n"
    "                      connection (default 1); one folder's integrations\n"
    "                      run one after another\n"
    "  --list-folders      print the output folder of each active integration (or\n"
    "                      of --integration ID), one per line, and export nothing:\n"
    "                      the folders the scheduled run's account must write\n"
    "\n"
    "Output: per integration, the files written with their line counts or the\n"
    "error, then one result line. Progress goes to stderr when it is a terminal.\n"
    "Exit status: 0 every integration succeeded (a run of all that finds none\n"
    "active warns and exits 0); 1 an integration failed or a history row was not\n"
    "written; 2 bad usage, configuration or connection, or --integration names\n"
    "one that does not exist, is inactive or has no enabled products;\n"
    "130 / 143 stopped by SIGINT / SIGTERM: the file being written is discarded,\n"
    "the integration's history row says so and no further integration starts.\n"
    "\n"
    "  --help              this text\n"
    "  --version           the program's version\n";

class CliReporter : public RunReporter
{
public:
    CliReporter(QTextStream &out, bool timings)
        : m_out(out), m_progress(::isatty(STDERR_FILENO)), m_timings(timings)
    {
    }

    void integrationStarted(const IntegrationOutcome &o) override
    {
        m_clock.start();
        if (m_progress)
            std::fprintf(stderr, "Exporting integration %d (company %d, layout %s)...\n", o.id, o.company,
                         qPrintable(o.layout.isEmpty() ? QStringLiteral("-") : o.layout));
    }
    void waitingForFolder(const IntegrationOutcome &o, int seconds) override
    {
        std::fprintf(stderr, "neogrid-export: integration %d waits up to %d s for %s, which another export is writing\n",
                     o.id, seconds, qPrintable(o.folder));
    }
    void fileWritten(const IntegrationOutcome &, const GeneratedFile &f) override
    {
        // A file's time runs from the end of the one before it.
        if (m_timings)
            std::fprintf(stderr, "time %s %.3f\n", qPrintable(f.fileName), m_clock.restart() / 1000.0);
        if (m_progress)
            std::fprintf(stderr, "  %s\n", qPrintable(f.fileName));
    }
    void integrationFinished(const IntegrationOutcome &o) override
    {
        m_out << "Integration " << o.id << " (company " << o.company << ", supplier " << o.supplier << ", layout "
              << (o.layout == QLatin1String("N") ? "NeoGrid" : "Mtrix v11") << ") -> " << o.folder << '\n';
        for (const GeneratedFile &f : o.files)
            m_out << "  " << f.path << "  " << f.lines << " lines\n";
        if (!o.succeeded())
            m_out << "  " << o.error << '\n';
        if (!o.historyError.isEmpty())
            m_out << "  history row not written: " << o.historyError << '\n';
        m_out.flush();
    }
    // Unattended runs show no message box; the result line says it all.
    void showInformation(const QString &) override {}
    void showError(const QString &) override {}

private:
    QTextStream &m_out;
    bool m_progress;
    bool m_timings;
    QElapsedTimer m_clock;
};

int usageError(const QString &message)
{
    std::fprintf(stderr, "neogrid-export: %s\nTry 'neogrid-export --help'.\n", qPrintable(message));
    return BadUsage;
}

const char *signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

// SIGINT and SIGTERM are taken by a thread of their own: the first asks the
// run to stop, which it does at the next row or while waiting for a folder.
// A run that does not stop within the grace time (a long query), or a second
// signal, ends the process at once after removing its staging; the folder
// locks go with the process.
void watchSignals(sigset_t set)
{
    int signal = 0;
    if (sigwait(&set, &signal) != 0)
        return;
    RunInterruption::request(signal);
    std::fprintf(stderr, "neogrid-export: %s received; stopping after the current row\n", signalName(signal));
    timespec grace{kStopGraceSeconds, 0};
    siginfo_t info;
    sigtimedwait(&set, &info, &grace);
    ExportFile::removeAllStaging();
    std::fprintf(stderr, "neogrid-export: stopped by %s; the file being written was discarded, "
                         "no history row was written for it\n", signalName(signal));
    std::fflush(stderr);
    _exit(128 + signal);
}

// Why a run of one integration exported nothing: it does not exist, is
// inactive, has no enabled products (or its company is missing).
QString whyNotSelected(Connection &c, int integration)
{
    Query q(&c);
    q.setSql(readSqlResource(QStringLiteral(":/neogrid-export/Q_SituacaoIntegracao.sql")));
    q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(integration);
    q.open();
    if (q.eof())
        return QStringLiteral("integration %1 does not exist").arg(integration);
    if (q.fieldByName(QStringLiteral("ativo")).asInteger() != 1)
        return QStringLiteral("integration %1 is inactive").arg(integration);
    if (q.fieldByName(QStringLiteral("produtos")).asInteger() == 0)
        return QStringLiteral("integration %1 has no enabled products").arg(integration);
    if (q.fieldByName(QStringLiteral("empresas")).asInteger() == 0)
        return QStringLiteral("integration %1 belongs to company %2, which does not exist")
            .arg(integration).arg(q.fieldByName(QStringLiteral("codigo_empresa")).asString());
    return QStringLiteral("integration %1 was not selected").arg(integration);
}

int printFolders(Connection &c, int integration, QTextStream &out)
{
    IntegrationFolders found;
    try {
        found = activeIntegrationFolders(c, integration);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "neogrid-export: the integrations' folders could not be read: %s\n", qPrintable(errorText(e)));
        return BadUsage;
    }
    for (const QString &folder : found.folders)
        out << folder << '\n';
    out.flush();
    for (int id : found.withoutFolder)
        std::fprintf(stderr, "neogrid-export: warning: integration %d has no folder; its files would go to the working folder\n", id);
    return AllSucceeded;
}

} // namespace

int main(int argc, char **argv)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);   // every thread inherits it
    std::thread(watchSignals, stopSignals).detach();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("neogrid-export"));
    QCommandLineParser p;
    p.addOption({QStringLiteral("server"), {}, QStringLiteral("uri")});
    p.addOption({QStringLiteral("user"), {}, QStringLiteral("name")});
    p.addOption({QStringLiteral("company"), {}, QStringLiteral("n")});
    p.addOption({QStringLiteral("password-file"), {}, QStringLiteral("file")});
    p.addOption({QStringLiteral("integration"), {}, QStringLiteral("id"), QStringLiteral("0")});
    p.addOption({QStringLiteral("from"), {}, QStringLiteral("date")});
    p.addOption({QStringLiteral("to"), {}, QStringLiteral("date")});
    p.addOption({QStringLiteral("period"), {}, QStringLiteral("name")});
    p.addOption({QStringLiteral("summary"), {}});
    p.addOption({QStringLiteral("timings"), {}});
    p.addOption({QStringLiteral("lock-wait"), {}, QStringLiteral("seconds")});
    p.addOption({QStringLiteral("jobs"), {}, QStringLiteral("n"), QStringLiteral("1")});
    p.addOption({QStringLiteral("max-days"), {}, QStringLiteral("days"), QStringLiteral("31")});
    p.addOption({QStringLiteral("list-folders"), {}});
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, {}});
    p.addOption({QStringLiteral("version"), {}});
    if (!p.parse(app.arguments()))
        return usageError(p.errorText());
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(helpText, stdout);
        return AllSucceeded;
    }
    if (p.isSet(QStringLiteral("version"))) {
        std::puts("neogrid-export " ORBEX_VERSION);
        return AllSucceeded;
    }
    if (!p.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first()));

    bool ok = false;
    const int integration = p.value(QStringLiteral("integration")).toInt(&ok);
    if (!ok || integration < 0)
        return usageError(QStringLiteral("--integration takes a whole number (0 for all)"));

    const bool listFolders = p.isSet(QStringLiteral("list-folders"));
    Period period;
    QString periodError;
    QDate today;
    if (!listFolders
        && (!runToday(today, periodError)
            || !resolvePeriod(p.value(QStringLiteral("from")), p.value(QStringLiteral("to")),
                              p.value(QStringLiteral("period")), today, period, periodError)))
        return usageError(periodError);
    ExportRunSettings settings;
    if (!parseJobs(p.value(QStringLiteral("jobs")), &settings.jobs, periodError)
        || !parseMaxDays(p.value(QStringLiteral("max-days")), &settings.maxDays, periodError))
        return usageError(periodError);
    if (p.isSet(QStringLiteral("max-days")) && !period.missed)
        return usageError(QStringLiteral("--max-days applies to --period missed only"));

    int lockWait = 30;
    if (qEnvironmentVariableIsSet("ORBEX_FOLDER_LOCK_WAIT")
        && !FolderLock::parseWaitSeconds(qEnvironmentVariable("ORBEX_FOLDER_LOCK_WAIT"), &lockWait))
        return usageError(QStringLiteral("ORBEX_FOLDER_LOCK_WAIT takes whole seconds from 0 to %1, not '%2'")
                              .arg(FolderLock::kMaxWaitSeconds).arg(qEnvironmentVariable("ORBEX_FOLDER_LOCK_WAIT")));
    if (p.isSet(QStringLiteral("lock-wait")) && !FolderLock::parseWaitSeconds(p.value(QStringLiteral("lock-wait")), &lockWait))
        return usageError(QStringLiteral("--lock-wait takes whole seconds from 0 to %1, not '%2'")
                              .arg(FolderLock::kMaxWaitSeconds).arg(p.value(QStringLiteral("lock-wait"))));
    const int lockWaitMs = lockWait * 1000;

    const QString server = p.isSet(QStringLiteral("server")) ? p.value(QStringLiteral("server")) : qEnvironmentVariable("ORBEX_SERVER");
    if (server.isEmpty())
        return usageError(QStringLiteral("no database: give --server or set ORBEX_SERVER"));
    QString password = qEnvironmentVariable("ORBEX_PASSWORD");
    if (p.isSet(QStringLiteral("password-file"))) {
        QFile f(p.value(QStringLiteral("password-file")));
        if (!f.open(QIODevice::ReadOnly))
            return usageError(QStringLiteral("cannot read the password file %1: %2").arg(f.fileName(), f.errorString()));
        password = QString::fromUtf8(f.readLine()).remove(u'\n').remove(u'\r');
    }

    QTextStream out(stdout);
    installSqliteHostFunctions();
    TGlobal_Library session;
    Global_Library = &session;
    Connection &c = session.DBXConnection;
    c.setDatabase(server);
    c.setUserName(p.isSet(QStringLiteral("user")) ? p.value(QStringLiteral("user")) : qEnvironmentVariable("ORBEX_USER_NAME"));
    c.setPassword(password);
    if (!p.value(QStringLiteral("company")).isEmpty())
        c.setParam(QStringLiteral("DEFAULT COMPANY"), p.value(QStringLiteral("company")));
    try {
        c.open();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "neogrid-export: cannot connect: %s\n", qPrintable(errorText(e)));
        Global_Library = nullptr;
        return BadUsage;
    }

    if (listFolders) {
        const int status = printFolders(c, integration, out);
        Global_Library = nullptr;
        return status;
    }

    settings.server = server;
    settings.user = c.userName();
    settings.password = password;
    settings.company = p.value(QStringLiteral("company"));
    settings.integration = integration;
    settings.period = period;
    settings.summary = p.isSet(QStringLiteral("summary"));
    settings.lockWaitMs = lockWaitMs;
    const bool timings = p.isSet(QStringLiteral("timings"));
    RunOutcome run;
    ExportRunInfo runInfo;
    try {
        run = runExport(c, settings, [&] { return std::make_unique<CliReporter>(out, timings); }, runInfo);
        if (runInfo.firstDay.isValid())
            period = {runInfo.firstDay, runInfo.lastDay, period.missed};
    } catch (const std::exception &e) {
        std::fprintf(stderr, "neogrid-export: the integrations could not be selected: %s\n", qPrintable(errorText(e)));
        Global_Library = nullptr;
        return BadUsage;
    }

    // Asked for one integration and got none: say why rather than "OK".
    if (runInfo.selected == 0 && integration != 0 && !RunInterruption::requested()) {
        QString why;
        try {
            why = whyNotSelected(c, integration);
        } catch (const std::exception &e) {
            why = QStringLiteral("integration %1 was not selected (%2)").arg(integration).arg(errorText(e));
        }
        std::fprintf(stderr, "neogrid-export: nothing exported: %s\n", qPrintable(why));
        Global_Library = nullptr;
        return BadUsage;
    }
    Global_Library = nullptr;
    if (runInfo.selected == 0 && !RunInterruption::requested())
        std::fprintf(stderr, "neogrid-export: warning: no active integration with enabled products; nothing exported\n");

    if (const int signal = RunInterruption::requested()) {
        out << "INTERRUPTED: stopped by " << signalName(signal) << " after " << run.integrations.size()
            << " integration(s); the file being written was discarded\n";
        out.flush();
        return 128 + signal;
    }

    int failed = 0, unrecorded = 0, files = 0;
    for (const IntegrationOutcome &o : run.integrations) {
        failed += o.succeeded() ? 0 : 1;
        unrecorded += o.historyError.isEmpty() ? 0 : 1;
        files += int(o.files.size());
    }
    const QString periodText = period.from.toString(Qt::ISODate) + QStringLiteral(" to ") + period.to.toString(Qt::ISODate);
    if (failed == 0 && unrecorded == 0) {
        out << "OK: " << run.integrations.size() << " integration(s), " << files << " file(s), period " << periodText << '\n';
        return AllSucceeded;
    }
    out << "FAILED: " << failed << " of " << run.integrations.size() << " integration(s) failed";
    if (unrecorded)
        out << ", " << unrecorded << " history row(s) not written";
    out << ", period " << periodText << '\n';
    return SomeFailed;
}
