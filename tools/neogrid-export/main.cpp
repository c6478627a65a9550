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
#include "options.h"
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

// The exit codes a scheduler sees. DaysLeftOut is given just when everything that did run
// succeeded, so a failure outranks it. A run stopped by a signal uses none of these but 128 plus
// the signal's number.
enum Exit { AllSucceeded = 0, SomeFailed = 1, BadUsage = 2, DaysLeftOut = 3 };

// How long a stopped run may take to finish the row it is on and write its
// history row before the process gives up on it.
constexpr int kStopGraceSeconds = 5;

// Writes a run's progress and outcome to the console. Results go through ToolOutput::out, while
// progress and timings go through ToolOutput::err, progress just when stderr is a terminal.
// exportPeriod hands runExport one reporter and a factory for more; the clock is a member, so the
// reporters do not disturb one another's timings.
class CliReporter : public RunReporter
{
public:
    explicit CliReporter(bool timings) : m_progress(::isatty(STDERR_FILENO)), m_timings(timings) {}

    void integrationStarted(const IntegrationOutcome &o) override
    {
        // Started whatever the flags say, because restart() in fileStaged needs a clock that is
        // already running. The first file's time therefore counts from the start of its
        // integration.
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
        // The title comes from the layout table, while integrationStarted prints the raw layout
        // code.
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
        // Independent of the export's own result: files may be written while their history row
        // fails, or both may fail, and then both causes are printed.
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

// Reports a command-line mistake and returns BadUsage, so that a reader of options can report and
// leave in one statement.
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
    // sigwait takes the signal in ordinary thread code, not in a handler, so the steps below may
    // allocate, lock and print. It relies on the signals being blocked in the other threads too,
    // which watchStopSignals sets up.
    if (sigwait(&set, &signal) != 0)
        return;
    // The request is recorded before the queries are interrupted. An interrupted query throws like
    // a failed one, and the code that catches it asks RunInterruption::requested() to tell a stop
    // from a database error; in the other order it could find no signal yet.
    RunInterruption::request(signal);
    QueryInterrupt::interruptAll();
    ToolOutput::warning(QStringLiteral("%1 received; stopping after the current row").arg(signalName(signal)));
    timespec grace{kStopGraceSeconds, 0};
    siginfo_t info;
    // Returns on a second signal or when the grace time is over; the result is not looked at,
    // since both lead to the forced end below. A run that stops in time returns from main, and the
    // process ends while this thread is still waiting here.
    sigtimedwait(&set, &info, &grace);
    ExportFile::removeAllStaging();
    ToolOutput::error(QStringLiteral("stopped by %1; the file being written was discarded, "
                                     "no history row was written for it")
                          .arg(signalName(signal)));
    // _exit runs no destructors and no exit handlers, which might wait for the very thread that is
    // stuck. Cleanup that must happen therefore has to stand above this line, as the removal of
    // the staging does. SIGTERM, number 15, gives 143.
    _exit(128 + signal);
}

// The result line of a run a signal stopped (a query it interrupted included).
int stopped(int signal, qsizetype integrations)
{
    ToolOutput::out(
        QStringLiteral("INTERRUPTED: stopped by %1 after %2 integration(s); the file being written was discarded")
            .arg(signalName(signal))
            .arg(integrations));
    // The shell's convention for a process ended by a signal, the same as in watchSignals: SIGINT,
    // number 2, gives 130.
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
    // The causes are tested from the broadest to the narrowest and the first one found is
    // reported, so an inactive integration without products is called inactive. Without a row
    // there are no fields to read, hence this test leads.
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
    // Reached when the row shows none of the known causes, for example because the data changed
    // after the selection.
    return QStringLiteral("integration %1 was not selected").arg(integration);
}

// Prints the usable folders as bare lines and warns about the refused ones, which do not change
// the exit code. The whole list is read before the first line is printed, so a failed read gives
// an error and no partial list.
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
    // 0 stands for all integrations.
    int integration = 0;
    // At most one of verify, status, listFolders, checkConfig and a non-zero pruneOlderThan is
    // set, because readSelection refuses two modes together. With none of them set, main goes on
    // to the export.
    bool verify = false;
    bool status = false;
    bool json = false;
    bool listFolders = false;
    bool timings = false;
    bool checkConfig = false;
    bool dryRun = false;
    int pruneOlderThan = 0;   // days; 0 without --prune-history
    // Keeps its default in the modes that export nothing, as readPeriod resolves no period for
    // them.
    Period period;
    ExportRunSettings settings;   // jobs and max-days here; the rest filled before the run
    QString server, user, password, company;
    // Origins of the server, user and password above, kept for the message of a refused login.
    LoginSources login;
    // For --check-config, which reports them as failed checks.
    QString passwordError, userError;
};

// The company, stray arguments and the integration; a mistake gives its exit code.
std::optional<int> readSelection(const QCommandLineParser &p, Options &o)
{
    // A company code is digits; anything else would be read as company 0.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    // The pattern wants one to nine digits, so an empty value is refused as well, and the largest
    // code, 999999999, still fits a 32-bit integer.
    if (p.isSet(optionName(Opt::Company)) && !digits.match(p.value(optionName(Opt::Company))).hasMatch())
        return usageError(QStringLiteral("--company takes a company code of digits only, not '%1'")
                              .arg(p.value(optionName(Opt::Company))));
    if (!p.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first()));
    // An option given twice would count once, in silence.
    for (const QString &name : p.optionNames())
        if (p.values(name).size() > 1)
            return usageError(QStringLiteral("--%1 given twice").arg(name));
    // One thing at a time: a check or a listing takes no period or run options.
    QStringList modes;
    // The flags are collected rather than counted, so that the message can name them: --verify
    // with --status gives "--verify and --status cannot be combined".
    for (Opt mode : {Opt::Verify, Opt::ListFolders, Opt::Status, Opt::CheckConfig, Opt::PruneHistory})
        if (p.isSet(optionName(mode)))
            modes << flag(mode);
    if (modes.size() > 1)
        return usageError(QStringLiteral("%1 cannot be combined").arg(modes.join(QStringLiteral(" and "))));
    // --dry-run counts as a run option because it plans an export, so it is refused beside a mode.
    // By this point modes holds one entry at most, which makes modes.first() the mode that was
    // asked for.
    if (!modes.isEmpty())
        for (Opt runOption : {Opt::From, Opt::To, Opt::Period, Opt::Summary, Opt::MaxDays, Opt::Jobs, Opt::Timings,
                              Opt::DryRun, Opt::Daily})
            if (p.isSet(optionName(runOption)))
                return usageError(
                    QStringLiteral("%1 takes no %2: it exports nothing").arg(modes.first(), flag(runOption)));
    bool ok = false;
    // toInt gives 0 on failure, and 0 means all integrations. Without the test of ok, a typing
    // mistake such as 12x would widen the run from one integration to all of them.
    o.integration = p.value(optionName(Opt::Integration)).toInt(&ok);
    if (!ok || o.integration < 0)
        return usageError(QStringLiteral("--integration takes a whole number (0 for all)"));
    o.verify = p.isSet(optionName(Opt::Verify));
    o.status = p.isSet(optionName(Opt::Status));
    o.json = p.isSet(optionName(Opt::Json));
    if (o.json && !o.status)
        return usageError(QStringLiteral("--json goes with --status"));
    o.listFolders = p.isSet(optionName(Opt::ListFolders));
    o.checkConfig = p.isSet(optionName(Opt::CheckConfig));
    o.dryRun = p.isSet(optionName(Opt::DryRun));
    // Unequal means that one of the pair was given without the other.
    if (p.isSet(optionName(Opt::PruneHistory)) != p.isSet(optionName(Opt::OlderThan)))
        return usageError(QStringLiteral("--prune-history and --older-than DAYS go together"));
    if (p.isSet(optionName(Opt::PruneHistory))) {
        static const QRegularExpression days(QStringLiteral("^[0-9]{1,5}$"));
        const QString text = p.value(optionName(Opt::OlderThan));
        // Text that is not one to five digits becomes 0 and meets the same refusal as a typed 0. A
        // value of 0 must not get past here: main reads it as "no pruning asked for" and would
        // start an export instead.
        o.pruneOlderThan = days.match(text).hasMatch() ? text.toInt() : 0;
        if (o.pruneOlderThan < 1)
            return usageError(QStringLiteral("--older-than takes whole days from 1 to 99999, not '%1'").arg(text));
    }
    o.company = p.value(optionName(Opt::Company));
    o.timings = p.isSet(optionName(Opt::Timings));
    o.settings.summary = p.isSet(optionName(Opt::Summary));
    return std::nullopt;
}

// The period (unless only checking or listing), the jobs and the missed days' limit.
std::optional<int> readPeriod(const QCommandLineParser &p, Options &o)
{
    QString error;
    QDate today;
    // The order inside the condition matters. A mode that exports nothing skips both calls, and
    // resolvePeriod runs just when runToday has supplied the day it counts from. Whichever of the
    // two fails leaves its reason in error.
    if (!o.verify && !o.listFolders && !o.status && !o.checkConfig && !o.pruneOlderThan
        && (!runToday(today, error)
            || !resolvePeriod(p.value(optionName(Opt::From)), p.value(optionName(Opt::To)),
                              p.value(optionName(Opt::Period)), today, o.period, error)))
        return usageError(error);
    if (!parseJobs(p.value(optionName(Opt::Jobs)), &o.settings.jobs, error)
        || !parseMaxDays(p.value(optionName(Opt::MaxDays)), &o.settings.maxDays, error))
        return usageError(error);
    // Cannot be tested in readSelection, because missed is not known until resolvePeriod has read
    // the period.
    if (p.isSet(optionName(Opt::MaxDays)) && !o.period.missed)
        return usageError(QStringLiteral("--max-days applies to --period missed only"));
    // A missed run already exports day by day, so --daily adds nothing to it. After this line
    // daily and missed are not both set.
    o.period.daily = p.isSet(optionName(Opt::Daily)) && !o.period.missed;
    return std::nullopt;
}

// The folder lock's wait: the environment's, then the option's.
std::optional<int> readLockWait(const QCommandLineParser &p, Options &o)
{
    // The wait in seconds when neither the variable nor the option is given. Both parse into this
    // one variable, the option last, so the option wins. A malformed variable is still refused
    // when the option is given, because it is read first.
    int lockWait = 30;
    if (qEnvironmentVariableIsSet("ORBEX_FOLDER_LOCK_WAIT")
        && !FolderLock::parseWaitSeconds(qEnvironmentVariable("ORBEX_FOLDER_LOCK_WAIT"), &lockWait))
        return usageError(QStringLiteral("ORBEX_FOLDER_LOCK_WAIT takes whole seconds from 0 to %1, not '%2'")
                              .arg(FolderLock::kMaxWaitSeconds)
                              .arg(qEnvironmentVariable("ORBEX_FOLDER_LOCK_WAIT")));
    if (p.isSet(optionName(Opt::LockWait))
        && !FolderLock::parseWaitSeconds(p.value(optionName(Opt::LockWait)), &lockWait))
        return usageError(QStringLiteral("--lock-wait takes whole seconds from 0 to %1, not '%2'")
                              .arg(FolderLock::kMaxWaitSeconds)
                              .arg(p.value(optionName(Opt::LockWait))));
    // The setting is in milliseconds: the default of 30 becomes 30000.
    o.settings.lockWaitMs = lockWait * 1000;
    return std::nullopt;
}

// The server, the user and the password (environment or file).
std::optional<int> readLogin(const QCommandLineParser &p, Options &o)
{
    // An option that is present wins even when its value is empty. --server with an empty value
    // does not fall back on the variable but ends in the error below.
    o.server =
        p.isSet(optionName(Opt::Server)) ? p.value(optionName(Opt::Server)) : qEnvironmentVariable("ORBEX_SERVER");
    if (o.server.isEmpty())
        return usageError(QStringLiteral("no database: give --server or set ORBEX_SERVER"));
    o.login.server = o.server;
    o.login.serverSource = p.isSet(optionName(Opt::Server)) ? flag(Opt::Server) : QStringLiteral("ORBEX_SERVER");
    // Tests whether the variable is set, not whether it has text. A variable set to nothing counts
    // as a given name, which userProblem then refuses; counted as absent, it could pass unnoticed.
    const bool userGiven = p.isSet(optionName(Opt::User)) || qEnvironmentVariableIsSet("ORBEX_USER_NAME");
    o.user = p.isSet(optionName(Opt::User)) ? p.value(optionName(Opt::User)) : qEnvironmentVariable("ORBEX_USER_NAME");
    o.login.user = o.user;
    o.login.userSource = p.isSet(optionName(Opt::User)) ? flag(Opt::User)
        : userGiven                                     ? QStringLiteral("ORBEX_USER_NAME")
                                                        : QString();
    // userProblem reads the server, the user and the user's source from login, so these must be
    // filled before the call.
    o.userError = userProblem(o.login, userGiven);
    if (!o.userError.isEmpty() && !o.checkConfig)
        return usageError(o.userError);
    o.password = qEnvironmentVariable("ORBEX_PASSWORD");
    if (!qEnvironmentVariableIsEmpty("ORBEX_PASSWORD"))
        o.login.passwordSource = QStringLiteral("ORBEX_PASSWORD");
    // The password file wins over ORBEX_PASSWORD, for the value and for the source named in
    // messages.
    if (p.isSet(optionName(Opt::PasswordFile))) {
        const QString file = p.value(optionName(Opt::PasswordFile));
        // Set before the file is read, so that the source names the file even when reading it
        // throws and --check-config goes on.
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
    // parse() is used rather than process(), which would print and end the program on its own.
    // Here the exit code travels back to main.
    QCommandLineParser p;
    addOptions(p);
    if (!p.parse(app.arguments()))
        return usageError(p.errorText());
    // Help and version are answered before the readers below run, so they work with no server
    // configured and beside options that the readers would refuse.
    if (p.isSet(optionName(Opt::Help))) {
        std::fputs(helpText().toUtf8().constData(), stdout);
        return AllSucceeded;
    }
    if (p.isSet(optionName(Opt::Version))) {
        std::puts("neogrid-export " ORBEX_VERSION);
        return AllSucceeded;
    }
    // The order is needed: readPeriod and readLogin look at the mode flags that readSelection
    // stores in o. The first mistake ends the loop, so one command line gives one usage message.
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
    // Set before open(), and left alone when no company was given, so that an empty text is not
    // passed on as a company.
    if (!o.company.isEmpty())
        c.setParam(QStringLiteral("DEFAULT COMPANY"), o.company);
    try {
        c.open();
        return std::nullopt;
    } catch (const std::exception &e) {
        // An interrupted open throws just as a refused one does. The recorded signal tells them
        // apart, so a stop during the connect ends with 128 plus the signal and does not blame the
        // login.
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
        // An empty answer for a given number means that the integration is unknown. For 0 there is
        // no such number to report.
        if (sets.isEmpty() && integration != 0) {
            ToolOutput::error(QStringLiteral("integration %1 does not exist").arg(integration));
            return BadUsage;
        }
        const QStringList lines = Manifest::report(sets);
        for (const QString &line : lines)
            ToolOutput::out(line);
        // The exit code is taken from the report's last line, so its "OK:" prefix is an agreement
        // with Manifest::report. Changing that wording there alone would turn a good check into
        // SomeFailed.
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
        ToolOutput::error(QStringLiteral("cannot prune the history (nothing was removed): ")
                          + ToolOutput::oneLine(errorText(e)));
        // Here a database error gives SomeFailed, while the modes that list, verify or show the
        // status give BadUsage for theirs.
        return SomeFailed;
    }
}

int printStatus(Connection &c, int integration, bool json)
{
    QDate today;
    QString why;
    // readPeriod does not fetch the day for --status, so it is worked out here.
    if (!runToday(today, why))
        return usageError(why);
    try {
        const QList<IntegrationStatus> all = exportStatus(c, integration, today);
        if (all.isEmpty() && integration != 0) {
            ToolOutput::error(QStringLiteral("integration %1 does not exist").arg(integration));
            return BadUsage;
        }
        // A single unhealthy integration makes the exit code 1 in both output forms, so a monitor
        // need not read the text. An empty list, possible here just for integration 0, counts as
        // healthy.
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
    // Callers use this after printing their result line, so that a failure to write that line is
    // noticed too. It warns and leaves the exit code as it is.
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
        // The counts are independent, so one outcome can add to both failed and unrecorded.
        failed += o.succeeded() ? 0 : 1;
        unrecorded += o.historyError.isEmpty() ? 0 : 1;
        files += int(o.files.size());
        ids.insert(o.id);
    }
    // A missed or daily run exports an integration once per day: both counts.
    const qsizetype runs = run.integrations.size();
    // Two integrations over three days give six outcomes but two ids, printed as "2 integration(s)
    // in 6 run(s)". When the numbers agree, the short form is enough.
    const QString counted = runs == ids.size()
        ? QStringLiteral("%1 integration(s)").arg(runs)
        : QStringLiteral("%1 integration(s) in %2 run(s)").arg(ids.size()).arg(runs);
    const QString periodText =
        period.from.toString(Qt::ISODate) + QStringLiteral(" to ") + period.to.toString(Qt::ISODate);
    // A history row that could not be written fails the run even when the files are in place.
    // Three good exports with one such row read "FAILED: 0 of 3 integration(s) failed, 1 history
    // row(s) not written".
    if (failed == 0 && unrecorded == 0) {
        ToolOutput::out(QStringLiteral("OK: %1, %2 file(s), period %3").arg(counted).arg(files).arg(periodText));
        reportLostOutput();
        return AllSucceeded;
    }
    // The failures are counted in runs, so the total beside them must be in runs as well: one bad
    // day among the six above gives "1 of 6 run(s) of 2 integration(s) failed".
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
    // The reason is extra information. When the query for it fails, that error takes its place in
    // the message, and the exit code is BadUsage in both cases.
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
    // A reference into o, so the jobs, the day limit, the lock wait and the summary flag read from
    // the command line stay in place while the rest is filled in here.
    ExportRunSettings &settings = o.settings;
    settings.server = o.server;
    // The name as the open connection holds it, not o.user, which is empty when no account was
    // given.
    settings.user = c.userName();
    settings.password = o.password;
    settings.company = o.company;
    settings.integration = o.integration;
    settings.period = o.period;
    if (o.dryRun) {
        try {
            // Finding no exports is an error just when one integration was named; a plan for all
            // integrations may be empty.
            if (printRunPlan(c, settings) == 0 && o.integration != 0)
                return notSelected(c, o.integration);
            return AllSucceeded;
        } catch (const std::exception &e) {
            ToolOutput::error(QStringLiteral("the integrations could not be selected: ")
                              + ToolOutput::oneLine(errorText(e)));
            return BadUsage;
        }
    }
    RunOutcome run;
    ExportRunInfo runInfo;
    try {
        const bool timings = o.timings;
        CliReporter reporter(timings);
        // The factory captures a copy of the flag and nothing else, so the reporters it makes
        // share no state with the one above.
        run = runExport(
            c, settings, reporter, [timings] { return std::make_unique<CliReporter>(timings); }, runInfo);
        // The result line shows the days the run reports back. Without a valid first day, the
        // period from the command line stays.
        if (runInfo.firstDay.isValid())
            o.period = {runInfo.firstDay, runInfo.lastDay, o.period.missed};
    } catch (const std::exception &e) {
        if (const int signal = RunInterruption::requested())
            return stopped(signal, 0);
        ToolOutput::error(QStringLiteral("the integrations could not be selected: ") + errorText(e));
        return BadUsage;
    }
    // A signal can stop the run before anything is selected. Both tests therefore let a stopped
    // run pass, so that it ends as INTERRUPTED and not with a misleading reason.
    if (runInfo.selected == 0 && o.integration != 0 && !RunInterruption::requested())
        return notSelected(c, o.integration);
    // For all integrations an empty selection is a warning and no failure: finish still prints
    // "OK: 0 integration(s), 0 file(s)" and gives 0.
    if (runInfo.selected == 0 && !RunInterruption::requested())
        ToolOutput::warning(QStringLiteral("no active integration with enabled products; nothing exported"));
    // Tested before finish, so a stopped run gives the signal's code even when the exports done so
    // far succeeded.
    if (const int signal = RunInterruption::requested()) {
        const int status = stopped(signal, run.integrations.size());
        reportLostOutput();
        return status;
    }
    // If --max-days 7 leaves out three of ten missed days, the exit code is 3 when the seven
    // exported days succeed and 1 when one of them fails.
    const int status = finish(run, o.period);
    // The days --max-days left out fail the run, so a scheduler shows them.
    return status == AllSucceeded && runInfo.daysLeftOut > 0 ? DaysLeftOut : status;
}

// The stop signals go to one thread of their own (watchSignals).
void watchStopSignals()
{
    // A blocked signal stays pending until watchSignals takes it. A thread that did not block them
    // could receive one with its default action, which would end the process at once and leave the
    // staging behind.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);   // every thread inherits it
    // Detached because it may wait for as long as the process lives and is not joined. The set is
    // copied into the thread, so it does not depend on this function's local variable.
    std::thread(watchSignals, stopSignals).detach();
}

// The session object the module's code reaches through Global_Library, for one scope.
class SessionScope
{
public:
    // Stores a bare pointer, so the session must outlive the scope. Scopes do not nest, since the
    // destructor sets the pointer to null and does not restore an earlier one.
    explicit SessionScope(TGlobal_Library &session) { Global_Library = &session; }
    ~SessionScope() { Global_Library = nullptr; }
    SessionScope(const SessionScope &) = delete;
    SessionScope &operator=(const SessionScope &) = delete;
};

}   // namespace

int main(int argc, char **argv)
{
    // Comes before the application object and the database code, so that threads started by them
    // inherit the blocked signals.
    watchStopSignals();
    ToolOutput::setUp("neogrid-export");

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("neogrid-export"));
    Options o;
    // Help, version and usage mistakes leave here, before a session exists or a database is
    // touched.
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
    // Declared after session and so destroyed before it, which clears Global_Library while the
    // session still exists.
    const SessionScope scope(session);
    Connection &c = session.DBXConnection;
    // Stands before connect, because a refused login has to appear as a failed check and not end
    // the program. checkConfig therefore gets the connection unopened, together with the errors
    // that readLogin kept.
    if (o.checkConfig)
        return checkConfig(c, o.login, o.password, o.company, o.passwordError, o.userError, o.integration);
    if (const std::optional<int> code = connect(c, o))
        return *code;
    // From here on the connection is open. At most one mode is set, so the order of these tests
    // does not matter.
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
