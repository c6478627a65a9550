// neogrid-export: the unattended export run, for schedules and operators.
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/queryinterrupt.h"
#include "data/sqlscript.h"
#include "export/exportrun.h"
#include "export/exportfile.h"
#include "export/folderlock.h"
#include "export/interruption.h"
#include "export/layouts.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/manifest.h"
#include "export/status.h"
#include "schema/sqlite_host_functions.h"
#include "session/global_library.h"
#include "session/settings.h"
#include "checkconfig.h"
#include "dryrun.h"
#include "folders.h"
#include "login.h"
#include "export/prune.h"
#include "export/runexport.h"
#include "export/period.h"
#include "tooloutput.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <csignal>
#include <optional>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

enum Exit { AllSucceeded = 0, SomeFailed = 1, BadUsage = 2, DaysLeftOut = 3 };

// How long a stopped run may take to finish the row it is on and write its
// history row before the process gives up on it.
constexpr int kStopGraceSeconds = 5;

const char *helpText = "Usage: neogrid-export [--server URI] [--user NAME] [--company N] [--password-file FILE]\n"
                       "                      [--integration ID] (--from DATE --to DATE | --period NAME)\n"
                       "                      [--daily] [--summary] [--timings] [--lock-wait SECONDS] [--jobs N]\n"
                       "                      [--dry-run]\n"
                       "       neogrid-export [--server URI] [--user NAME] [--integration ID] --verify\n"
                       "       neogrid-export [--server URI] [--user NAME] [--integration ID] --list-folders\n"
                       "       neogrid-export [--server URI] [--user NAME] [--integration ID] --status [--json]\n"
                       "       neogrid-export [--server URI] [--user NAME] [--integration ID] --check-config\n"
                       "       neogrid-export [--server URI] [--user NAME] --prune-history --older-than DAYS\n"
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
                       "  settings file: ORBEX_CONFIG, else /etc/orbex/orbex.conf, else\n"
                       "  ~/.config/orbex/orbex.conf, never the working folder (see orbex.conf(5)).\n"
                       "\n"
                       "What to export:\n"
                       "  --integration ID    one integration; 0 (default) for all active ones\n"
                       "  --from YYYY-MM-DD --to YYYY-MM-DD   the period, both days included; --to\n"
                       "                      no later than today\n"
                       "  --period NAME       instead of --from/--to: missed, yesterday, today,\n"
                       "                      previous-month, current-month (to yesterday),\n"
                       "                      previous-week (Monday to Sunday); missed: for each\n"
                       "                      integration every day after its last successful\n"
                       "                      automatic run up to yesterday, one run per day in\n"
                       "                      order (yesterday alone when it has none)\n"
                       "  --max-days DAYS     with missed: at most the last DAYS days (default 31);\n"
                       "                      older missed days are named in an error and the run\n"
                       "                      exits 3\n"
                       "  --daily             with --from/--to or a period name: one run per day, each\n"
                       "                      with its own set and history row, as the nights would\n"
                       "                      have written them\n"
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
                       "error, then one result line. Each failed integration's cause also goes to\n"
                       "stderr as one line, and progress when stderr is a terminal. Control\n"
                       "characters in names, folders and messages are shown escaped (\\n, \\xHH).\n"
                       "Under systemd's journal (JOURNAL_STREAM) each stderr line starts with its\n"
                       "priority: <3> error, <4> warning, <6> information.\n"
                       "A closed standard output or error does not stop the run.\n"
                       "Exit status: 0 every integration succeeded (a run of all that finds none\n"
                       "active warns and exits 0); 1 an integration failed or a history row was not\n"
                       "written; 2 bad usage, configuration or connection, or --integration names\n"
                       "one that does not exist, is inactive or has no enabled products; 3 every\n"
                       "integration succeeded but --max-days left missed days out (named at error\n"
                       "level);\n"
                       "129 / 130 / 143 stopped by SIGHUP / SIGINT / SIGTERM: the file being written\n"
                       "is discarded, a query under way is interrupted, the integration's history\n"
                       "row says so and no further integration starts.\n"
                       "\n"
                       "  --dry-run           print the integrations, days, folders and file names the\n"
                       "                      run would write, and write nothing (no file, no row)\n"
                       "\n"
                       "Checking before the night:\n"
                       "  --check-config      check the settings and password files, the connect and\n"
                       "                      the role, every privilege the export needs, and each\n"
                       "                      active integration's folder: one line per check,\n"
                       "                      exit 0 when all pass, 1 otherwise; exports nothing\n"
                       "\n"
                       "Keeping the history:\n"
                       "  --prune-history --older-than DAYS\n"
                       "                      remove the history rows older than DAYS days and their\n"
                       "                      files' rows, keeping each integration's last set in each\n"
                       "                      folder and its last successful automatic day; needs a\n"
                       "                      login that may delete them (neither role may)\n"
                       "\n"
                       "Checking the folders:\n"
                       "  --verify            compare each active integration's folder (or the one of\n"
                       "                      --integration) with the last set it published: one\n"
                       "                      line per file, unchanged, changed (its SHA-256 or size\n"
                       "                      differs), missing, or unknown (a file of the\n"
                       "                      integration's names that is not in that set); exit 0\n"
                       "                      when everything matches, 1 otherwise\n"
                       "  --status            per active integration (or --integration): the last day\n"
                       "                      exported, days behind yesterday, the last run's result\n"
                       "                      and cause, whether its folder still matches its sets;\n"
                       "                      exit 0 when every one is current and matching, else 1\n"
                       "                      (for a monitoring agent or systemd's OnFailure=)\n"
                       "  --json              with --status: one JSON document instead of lines\n"
                       "\n"
                       "  --help              this text\n"
                       "  --version           the program's version\n"
                       "\n"
                       "See neogrid-export(1) and orbex.conf(5).\n";

class CliReporter : public RunReporter
{
public:
    explicit CliReporter(bool timings) : m_progress(::isatty(STDERR_FILENO)), m_timings(timings) {}

    void integrationStarted(const IntegrationOutcome &o) override
    {
        m_clock.start();
        if (m_progress)
            ToolOutput::err(ToolOutput::Priority::Info,
                            QStringLiteral("Exporting integration %1 (company %2, layout %3)...")
                                .arg(o.id)
                                .arg(o.company)
                                .arg(o.layout.isEmpty() ? QStringLiteral("-") : o.layout));
    }
    void waitingForFolder(const IntegrationOutcome &o, int seconds) override
    {
        ToolOutput::info(QStringLiteral("integration %1 waits up to %2 s for %3, which another export is writing")
                             .arg(o.id)
                             .arg(seconds)
                             .arg(o.folder));
    }
    void fileStaged(const GeneratedFile &f) override
    {
        // A file's time runs from the end of the one before it.
        if (m_timings)
            ToolOutput::err(ToolOutput::Priority::Info,
                            QStringLiteral("time ") + f.fileName + u' '
                                + QString::number(m_clock.restart() / 1000.0, 'f', 3));
    }
    void fileWritten(const IntegrationOutcome &, const GeneratedFile &f) override
    {
        if (m_progress)
            ToolOutput::err(ToolOutput::Priority::Info, QStringLiteral("  ") + f.fileName);
    }
    void integrationDay(const QDate &day) override
    {
        ToolOutput::out(QStringLiteral("Day %1:").arg(day.toString(Qt::ISODate)));
    }
    void runNotice(Notice level, const QString &text) override
    {
        if (level == Notice::Error)
            ToolOutput::error(text);
        else if (level == Notice::Warning)
            ToolOutput::warning(text);
        else
            ToolOutput::info(text);
    }
    void integrationFinished(const IntegrationOutcome &o) override
    {
        ToolOutput::out(QStringLiteral("Integration %1 (company %2, supplier %3, layout %4) -> %5")
                            .arg(o.id)
                            .arg(o.company)
                            .arg(o.supplier, QString::fromLatin1(exportLayout(o.layout).title), o.folder));
        for (const GeneratedFile &f : o.files)
            ToolOutput::out(QStringLiteral("  ") + f.path + QStringLiteral("  ") + QString::number(f.lines)
                            + QStringLiteral(" lines"));
        // The summary stays on stdout; the cause of a failure goes to stderr
        // too, one line, for a scheduler's mail and the journal's error level.
        const QString who = QStringLiteral("integration %1 (company %2)").arg(o.id).arg(o.company);
        if (!o.succeeded()) {
            ToolOutput::out(QStringLiteral("  ") + o.error);
            ToolOutput::error(who + QStringLiteral(" failed: ") + o.error);
        }
        if (!o.historyError.isEmpty()) {
            ToolOutput::out(QStringLiteral("  history row not written: ") + o.historyError);
            ToolOutput::error(who + QStringLiteral(": history row not written: ") + o.historyError);
        }
    }
    // Unattended runs show no message box; the result line says it all.
    void showInformation(const QString &) override {}
    void showError(const QString &) override {}

private:
    bool m_progress;
    bool m_timings;
    QElapsedTimer m_clock;
};

int usageError(const QString &message)
{
    ToolOutput::error(message);
    ToolOutput::err(ToolOutput::Priority::Info, QStringLiteral("Try 'neogrid-export --help'."));
    return BadUsage;
}

QString signalName(int signal)
{
    return signal == SIGINT ? QStringLiteral("SIGINT")
        : signal == SIGTERM ? QStringLiteral("SIGTERM")
        : signal == SIGHUP  ? QStringLiteral("SIGHUP")
                            : QStringLiteral("a signal");
}

// SIGINT, SIGTERM and SIGHUP (the operator's terminal closing) are taken by a
// thread of their own: the first asks the run to stop, which it does at the
// next row or while waiting for a folder, and interrupts a query under way
// (a long one, or one waiting for a lock) so that the history row is written.
// A run that does not stop within the grace time, or a second signal, ends the
// process at once after removing its staging; the folder locks go with the
// process.
void watchSignals(sigset_t set)
{
    int signal = 0;
    if (sigwait(&set, &signal) != 0)
        return;
    RunInterruption::request(signal);
    QueryInterrupt::interruptAll();
    ToolOutput::warning(QStringLiteral("%1 received; stopping after the current row").arg(signalName(signal)));
    timespec grace{kStopGraceSeconds, 0};
    siginfo_t info;
    sigtimedwait(&set, &info, &grace);
    ExportFile::removeAllStaging();
    ToolOutput::error(QStringLiteral("stopped by %1; the file being written was discarded, "
                                     "no history row was written for it")
                          .arg(signalName(signal)));
    _exit(128 + signal);
}

// The result line of a run a signal stopped (a query it interrupted included).
int stopped(int signal, qsizetype integrations)
{
    ToolOutput::out(
        QStringLiteral("INTERRUPTED: stopped by %1 after %2 integration(s); the file being written was discarded")
            .arg(signalName(signal))
            .arg(integrations));
    return 128 + signal;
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
            .arg(integration)
            .arg(q.fieldByName(QStringLiteral("codigo_empresa")).asString());
    return QStringLiteral("integration %1 was not selected").arg(integration);
}

int printFolders(Connection &c, int integration)
{
    IntegrationFolders found;
    try {
        found = activeIntegrationFolders(c, integration);
    } catch (const std::exception &e) {
        ToolOutput::error(QStringLiteral("the integrations' folders could not be read: ") + errorText(e));
        return BadUsage;
    }
    for (const QString &folder : found.folders)
        ToolOutput::out(folder);
    for (int id : found.withoutFolder)
        ToolOutput::warning(QStringLiteral("integration %1 has no folder; the run refuses it").arg(id));
    for (const auto &[id, folder] : found.relative)
        ToolOutput::warning(QStringLiteral("integration %1: the folder %2 is not an absolute path; the run refuses it")
                                .arg(id)
                                .arg(folder));
    return AllSucceeded;
}

// What the command line asks for.
struct Options
{
    int integration = 0;
    bool verify = false;
    bool status = false;
    bool json = false;
    bool listFolders = false;
    bool timings = false;
    bool checkConfig = false;
    bool dryRun = false;
    int pruneOlderThan = 0;   // days; 0 without --prune-history
    Period period;
    ExportRunSettings settings;   // jobs and max-days here; the rest filled before the run
    QString server, user, password, company;
    LoginSources login;
    // For --check-config, which reports them as failed checks.
    QString passwordError, userError;
};

void addOptions(QCommandLineParser &p)
{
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
    p.addOption({QStringLiteral("daily"), {}});
    p.addOption({QStringLiteral("status"), {}});
    p.addOption({QStringLiteral("json"), {}});
    p.addOption({QStringLiteral("verify"), {}});
    p.addOption({QStringLiteral("list-folders"), {}});
    p.addOption({QStringLiteral("check-config"), {}});
    p.addOption({QStringLiteral("dry-run"), {}});
    p.addOption({QStringLiteral("prune-history"), {}});
    p.addOption({QStringLiteral("older-than"), {}, QStringLiteral("days")});
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, {}});
    p.addOption({QStringLiteral("version"), {}});
}

// The company, stray arguments and the integration; a mistake gives its exit code.
std::optional<int> readSelection(const QCommandLineParser &p, Options &o)
{
    // A company code is digits; anything else would be read as company 0.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (p.isSet(QStringLiteral("company")) && !digits.match(p.value(QStringLiteral("company"))).hasMatch())
        return usageError(QStringLiteral("--company takes a company code of digits only, not '%1'")
                              .arg(p.value(QStringLiteral("company"))));
    if (!p.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first()));
    // An option given twice would count once, in silence.
    for (const QString &name : p.optionNames())
        if (p.values(name).size() > 1)
            return usageError(QStringLiteral("--%1 given twice").arg(name));
    // One thing at a time: a check or a listing takes no period or run options.
    QStringList modes;
    for (const char *mode : {"verify", "list-folders", "status", "check-config", "prune-history"})
        if (p.isSet(QLatin1String(mode)))
            modes << QStringLiteral("--") + QLatin1String(mode);
    if (modes.size() > 1)
        return usageError(QStringLiteral("%1 cannot be combined").arg(modes.join(QStringLiteral(" and "))));
    if (!modes.isEmpty())
        for (const char *runOption :
             {"from", "to", "period", "summary", "max-days", "jobs", "timings", "dry-run", "daily"})
            if (p.isSet(QLatin1String(runOption)))
                return usageError(QStringLiteral("%1 takes no --%2: it exports nothing")
                                      .arg(modes.first(), QLatin1String(runOption)));
    bool ok = false;
    o.integration = p.value(QStringLiteral("integration")).toInt(&ok);
    if (!ok || o.integration < 0)
        return usageError(QStringLiteral("--integration takes a whole number (0 for all)"));
    o.verify = p.isSet(QStringLiteral("verify"));
    o.status = p.isSet(QStringLiteral("status"));
    o.json = p.isSet(QStringLiteral("json"));
    if (o.json && !o.status)
        return usageError(QStringLiteral("--json goes with --status"));
    o.listFolders = p.isSet(QStringLiteral("list-folders"));
    o.checkConfig = p.isSet(QStringLiteral("check-config"));
    o.dryRun = p.isSet(QStringLiteral("dry-run"));
    if (p.isSet(QStringLiteral("prune-history")) != p.isSet(QStringLiteral("older-than")))
        return usageError(QStringLiteral("--prune-history and --older-than DAYS go together"));
    if (p.isSet(QStringLiteral("prune-history"))) {
        static const QRegularExpression days(QStringLiteral("^[0-9]{1,5}$"));
        const QString text = p.value(QStringLiteral("older-than"));
        o.pruneOlderThan = days.match(text).hasMatch() ? text.toInt() : 0;
        if (o.pruneOlderThan < 1)
            return usageError(QStringLiteral("--older-than takes whole days from 1 to 99999, not '%1'").arg(text));
    }
    o.company = p.value(QStringLiteral("company"));
    o.timings = p.isSet(QStringLiteral("timings"));
    o.settings.summary = p.isSet(QStringLiteral("summary"));
    return std::nullopt;
}

// The period (unless only checking or listing), the jobs and the missed days' limit.
std::optional<int> readPeriod(const QCommandLineParser &p, Options &o)
{
    QString error;
    QDate today;
    if (!o.verify && !o.listFolders && !o.status && !o.checkConfig && !o.pruneOlderThan
        && (!runToday(today, error)
            || !resolvePeriod(p.value(QStringLiteral("from")), p.value(QStringLiteral("to")),
                              p.value(QStringLiteral("period")), today, o.period, error)))
        return usageError(error);
    if (!parseJobs(p.value(QStringLiteral("jobs")), &o.settings.jobs, error)
        || !parseMaxDays(p.value(QStringLiteral("max-days")), &o.settings.maxDays, error))
        return usageError(error);
    if (p.isSet(QStringLiteral("max-days")) && !o.period.missed)
        return usageError(QStringLiteral("--max-days applies to --period missed only"));
    o.period.daily = p.isSet(QStringLiteral("daily")) && !o.period.missed;
    return std::nullopt;
}

// The folder lock's wait: the environment's, then the option's.
std::optional<int> readLockWait(const QCommandLineParser &p, Options &o)
{
    int lockWait = 30;
    if (qEnvironmentVariableIsSet("ORBEX_FOLDER_LOCK_WAIT")
        && !FolderLock::parseWaitSeconds(qEnvironmentVariable("ORBEX_FOLDER_LOCK_WAIT"), &lockWait))
        return usageError(QStringLiteral("ORBEX_FOLDER_LOCK_WAIT takes whole seconds from 0 to %1, not '%2'")
                              .arg(FolderLock::kMaxWaitSeconds)
                              .arg(qEnvironmentVariable("ORBEX_FOLDER_LOCK_WAIT")));
    if (p.isSet(QStringLiteral("lock-wait"))
        && !FolderLock::parseWaitSeconds(p.value(QStringLiteral("lock-wait")), &lockWait))
        return usageError(QStringLiteral("--lock-wait takes whole seconds from 0 to %1, not '%2'")
                              .arg(FolderLock::kMaxWaitSeconds)
                              .arg(p.value(QStringLiteral("lock-wait"))));
    o.settings.lockWaitMs = lockWait * 1000;
    return std::nullopt;
}

// The server, the user and the password (environment or file).
std::optional<int> readLogin(const QCommandLineParser &p, Options &o)
{
    o.server =
        p.isSet(QStringLiteral("server")) ? p.value(QStringLiteral("server")) : qEnvironmentVariable("ORBEX_SERVER");
    if (o.server.isEmpty())
        return usageError(QStringLiteral("no database: give --server or set ORBEX_SERVER"));
    o.login.server = o.server;
    o.login.serverSource =
        p.isSet(QStringLiteral("server")) ? QStringLiteral("--server") : QStringLiteral("ORBEX_SERVER");
    const bool userGiven = p.isSet(QStringLiteral("user")) || qEnvironmentVariableIsSet("ORBEX_USER_NAME");
    o.user =
        p.isSet(QStringLiteral("user")) ? p.value(QStringLiteral("user")) : qEnvironmentVariable("ORBEX_USER_NAME");
    o.login.user = o.user;
    o.login.userSource = p.isSet(QStringLiteral("user")) ? QStringLiteral("--user")
        : userGiven                                      ? QStringLiteral("ORBEX_USER_NAME")
                                                         : QString();
    o.userError = userProblem(o.login, userGiven);
    if (!o.userError.isEmpty() && !o.checkConfig)
        return usageError(o.userError);
    o.password = qEnvironmentVariable("ORBEX_PASSWORD");
    if (!qEnvironmentVariableIsEmpty("ORBEX_PASSWORD"))
        o.login.passwordSource = QStringLiteral("ORBEX_PASSWORD");
    if (p.isSet(QStringLiteral("password-file"))) {
        const QString file = p.value(QStringLiteral("password-file"));
        o.login.passwordSource = QStringLiteral("the password file %1").arg(Settings::adminPath(file));
        try {
            o.password = Settings::firstLineOf(file, QStringLiteral("password file"));
        } catch (const std::exception &e) {
            if (!o.checkConfig)
                return usageError(errorText(e));
            o.passwordError = errorText(e);
        }
    }
    return std::nullopt;
}

// Reads the command line; help, version and mistakes give the exit code.
std::optional<int> readOptions(const QCoreApplication &app, Options &o)
{
    QCommandLineParser p;
    addOptions(p);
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
    for (const auto step : {readSelection, readPeriod, readLockWait, readLogin})
        if (const std::optional<int> code = step(p, o))
            return code;
    return std::nullopt;
}

// Opens the session's connection; a failure gives the exit code.
std::optional<int> connect(Connection &c, const Options &o)
{
    c.setDatabase(o.server);
    c.setUserName(o.user);
    c.setPassword(o.password);
    if (!o.company.isEmpty())
        c.setParam(QStringLiteral("DEFAULT COMPANY"), o.company);
    try {
        c.open();
        return std::nullopt;
    } catch (const std::exception &e) {
        if (const int signal = RunInterruption::requested())
            return stopped(signal, 0);
        // Names what to change; the server text is masked (a driver's message
        // may quote it, password and all).
        ToolOutput::error(connectFailure(o.login, errorText(e)));
        return BadUsage;
    }
}

int verifyFolders(Connection &c, int integration)
{
    try {
        const QList<Manifest::VerifiedSet> sets = Manifest::verify(c, integration);
        if (sets.isEmpty() && integration != 0) {
            ToolOutput::error(QStringLiteral("integration %1 does not exist").arg(integration));
            return BadUsage;
        }
        const QStringList lines = Manifest::report(sets);
        for (const QString &line : lines)
            ToolOutput::out(line);
        return lines.last().startsWith(QLatin1String("OK:")) ? AllSucceeded : SomeFailed;
    } catch (const std::exception &e) {
        ToolOutput::error(QStringLiteral("cannot verify: ") + errorText(e));
        return BadUsage;
    }
}

int pruneOldHistory(Connection &c, int days)
{
    try {
        const PruneOutcome pruned = pruneHistory(c, days);
        ToolOutput::out(QStringLiteral("OK: removed %1 history row(s) and %2 file row(s) older than %3 day(s); "
                                       "each integration's last set in each folder and its last successful "
                                       "automatic day are kept")
                            .arg(pruned.historyRows)
                            .arg(pruned.fileRows)
                            .arg(days));
        return AllSucceeded;
    } catch (const std::exception &e) {
        ToolOutput::error(QStringLiteral("cannot prune the history (nothing was removed): ") + oneLine(errorText(e)));
        return SomeFailed;
    }
}

int printStatus(Connection &c, int integration, bool json)
{
    QDate today;
    QString why;
    if (!runToday(today, why))
        return usageError(why);
    try {
        const QList<IntegrationStatus> all = exportStatus(c, integration, today);
        if (all.isEmpty() && integration != 0) {
            ToolOutput::error(QStringLiteral("integration %1 does not exist").arg(integration));
            return BadUsage;
        }
        bool healthy = true;
        for (const IntegrationStatus &s : all)
            healthy = healthy && s.healthy();
        if (json)
            ToolOutput::out(statusJson(all, today));
        else
            for (const QString &line : statusLines(all, today))
                ToolOutput::out(line);
        return healthy ? AllSucceeded : SomeFailed;
    } catch (const std::exception &e) {
        ToolOutput::error(QStringLiteral("cannot read the status: ") + errorText(e));
        return BadUsage;
    }
}

// Nothing on stdout reached its reader: the history rows still hold the outcome.
void reportLostOutput()
{
    if (const QString why = ToolOutput::stdoutFailure(); !why.isEmpty())
        ToolOutput::warning(QStringLiteral("the standard output could not be written (%1); "
                                           "the history rows hold each integration's outcome")
                                .arg(why));
}

// The result line of a finished run, and its exit code.
int finish(const RunOutcome &run, const Period &period)
{
    int failed = 0, unrecorded = 0, files = 0;
    QSet<int> ids;
    for (const IntegrationOutcome &o : run.integrations) {
        failed += o.succeeded() ? 0 : 1;
        unrecorded += o.historyError.isEmpty() ? 0 : 1;
        files += int(o.files.size());
        ids.insert(o.id);
    }
    // A missed or daily run exports an integration once per day: both counts.
    const qsizetype runs = run.integrations.size();
    const QString counted = runs == ids.size()
        ? QStringLiteral("%1 integration(s)").arg(runs)
        : QStringLiteral("%1 integration(s) in %2 run(s)").arg(ids.size()).arg(runs);
    const QString periodText =
        period.from.toString(Qt::ISODate) + QStringLiteral(" to ") + period.to.toString(Qt::ISODate);
    if (failed == 0 && unrecorded == 0) {
        ToolOutput::out(QStringLiteral("OK: %1, %2 file(s), period %3").arg(counted).arg(files).arg(periodText));
        reportLostOutput();
        return AllSucceeded;
    }
    QString summary =
        QStringLiteral("FAILED: %1 of %2 failed")
            .arg(failed)
            .arg(runs == ids.size() ? counted
                                    : QStringLiteral("%1 run(s) of %2 integration(s)").arg(runs).arg(ids.size()));
    if (unrecorded)
        summary += QStringLiteral(", %1 history row(s) not written").arg(unrecorded);
    ToolOutput::out(summary + QStringLiteral(", period ") + periodText);
    reportLostOutput();
    return SomeFailed;
}

// Asked for one integration and got none: says why rather than "OK".
int notSelected(Connection &c, int integration)
{
    QString why;
    try {
        why = whyNotSelected(c, integration);
    } catch (const std::exception &e) {
        why = QStringLiteral("integration %1 was not selected (%2)").arg(integration).arg(errorText(e));
    }
    ToolOutput::error(QStringLiteral("nothing exported: ") + why);
    return BadUsage;
}

// Runs the export of the period and tells its outcome.
int exportPeriod(Connection &c, Options &o)
{
    ExportRunSettings &settings = o.settings;
    settings.server = o.server;
    settings.user = c.userName();
    settings.password = o.password;
    settings.company = o.company;
    settings.integration = o.integration;
    settings.period = o.period;
    if (o.dryRun) {
        try {
            if (printRunPlan(c, settings) == 0 && o.integration != 0)
                return notSelected(c, o.integration);
            return AllSucceeded;
        } catch (const std::exception &e) {
            ToolOutput::error(QStringLiteral("the integrations could not be selected: ") + oneLine(errorText(e)));
            return BadUsage;
        }
    }
    RunOutcome run;
    ExportRunInfo runInfo;
    try {
        const bool timings = o.timings;
        CliReporter reporter(timings);
        run = runExport(
            c, settings, reporter, [timings] { return std::make_unique<CliReporter>(timings); }, runInfo);
        if (runInfo.firstDay.isValid())
            o.period = {runInfo.firstDay, runInfo.lastDay, o.period.missed};
    } catch (const std::exception &e) {
        if (const int signal = RunInterruption::requested())
            return stopped(signal, 0);
        ToolOutput::error(QStringLiteral("the integrations could not be selected: ") + errorText(e));
        return BadUsage;
    }
    if (runInfo.selected == 0 && o.integration != 0 && !RunInterruption::requested())
        return notSelected(c, o.integration);
    if (runInfo.selected == 0 && !RunInterruption::requested())
        ToolOutput::warning(QStringLiteral("no active integration with enabled products; nothing exported"));
    if (const int signal = RunInterruption::requested()) {
        const int status = stopped(signal, run.integrations.size());
        reportLostOutput();
        return status;
    }
    const int status = finish(run, o.period);
    // The days --max-days left out fail the run, so a scheduler shows them.
    return status == AllSucceeded && runInfo.daysLeftOut > 0 ? DaysLeftOut : status;
}

// The stop signals go to one thread of their own (watchSignals).
void watchStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);   // every thread inherits it
    std::thread(watchSignals, stopSignals).detach();
}

// The session object the module's code reaches through Global_Library, for one scope.
class SessionScope
{
public:
    explicit SessionScope(TGlobal_Library &session) { Global_Library = &session; }
    ~SessionScope() { Global_Library = nullptr; }
    SessionScope(const SessionScope &) = delete;
    SessionScope &operator=(const SessionScope &) = delete;
};

}   // namespace

int main(int argc, char **argv)
{
    watchStopSignals();
    ToolOutput::setUp("neogrid-export");

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("neogrid-export"));
    Options o;
    if (const std::optional<int> code = readOptions(app, o))
        return *code;

    // SQLite takes its process-wide settings only before it starts.
    try {
        SqliteDialect::configureProcess();
    } catch (const std::exception &e) {
        ToolOutput::error(QStringLiteral("cannot start: ") + errorText(e));
        return BadUsage;
    }
    installSqliteHostFunctions();
    TGlobal_Library session;
    const SessionScope scope(session);
    Connection &c = session.DBXConnection;
    if (o.checkConfig)
        return checkConfig(c, o.login, o.password, o.company, o.passwordError, o.userError, o.integration);
    if (const std::optional<int> code = connect(c, o))
        return *code;
    if (o.listFolders)
        return printFolders(c, o.integration);
    if (o.verify)
        return verifyFolders(c, o.integration);
    if (o.status)
        return printStatus(c, o.integration, o.json);
    if (o.pruneOlderThan)
        return pruneOldHistory(c, o.pruneOlderThan);
    return exportPeriod(c, o);
}
