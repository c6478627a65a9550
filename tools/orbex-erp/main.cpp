// orbex-erp: creates the ERP database the module works on, empty or with demo data.
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/compat.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "schema/backends/erpbackend.h"
#include "schema/demodata.h"
#include "schema/erpschema.h"
#include "schema/sqlite_host_functions.h"
#include "session/settings.h"
#include "tooloutput.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <optional>
#include <cstdio>

namespace {

// Thrown to end createDatabase() with a chosen exit status. It does not derive from
// std::exception, so it needs the handler of its own there, and that handler prints the message as
// it is: any server text in it must already be masked.
struct Failure
{
    QString message;
    int code;
};

// The database password never goes on the command line, where other users see it.
QString databasePassword()
{
    // An unset variable gives an empty string, which is passed on as it is; there is no prompt.
    return qEnvironmentVariable("ORBEX_PASSWORD");
}

// Database, user and password are set before find() and before either way of opening, since both
// work on c. A null backend means a plain open().
void openConnection(Connection &c, const QString &server, const QString &user)
{
    c.setDatabase(server);
    c.setUserName(user);
    c.setPassword(databasePassword());
    if (const ErpBackend *backend = ErpBackend::find(c))
        backend->openCreating(c, databasePassword());
    else
        c.open();
}

// The target may be replaced: it is empty, or --force says so.
void checkReplaceable(Connection &c, bool force)
{
    // Runs before the bulk load, the transaction and the drop, so a refusal leaves the database
    // untouched. Its code 3 becomes the exit status, apart from 1 for other errors and 2 for a
    // missing role password.
    if (!ErpSchema::isEmpty(c) && !force)
        throw Failure{QStringLiteral("The database \"%1\" already holds ERP tables; nothing was changed "
                                     "(use --force to drop and recreate them)")
                          .arg(ToolOutput::maskedServer(c.database())),
                      3};
}

QString defaultOutput(const Connection &c)
{
    // Beside the database: inside its folder, else in the working folder.
    const ErpBackend *backend = ErpBackend::find(c);
    // Empty both when no backend is found and when the backend names no folder; either way the
    // working folder is used. A folder /srv/erp gives /srv/erp/integracoes.
    const QString folder = backend ? backend->databaseFolder(c) : QString();
    if (!folder.isEmpty())
        return QDir(folder).absoluteFilePath(QStringLiteral("integracoes"));
    return QDir::current().absoluteFilePath(QStringLiteral("orbex-integracoes"));
}

// Filled by parseOptions() and only read after that.
struct Options
{
    QString command;   // create or demo
    // An empty output means --output was not given; the default is chosen once the connection is
    // open, because it depends on the backend.
    QString server, user, output;
    bool force = false;
    int scale = 1;
    quint32 seed = 1;
};

// The command, the server and the numbers; a mistake is printed, with its exit code.
std::optional<int> checkValues(Options &o, const QString &scale, const QString &seed)
{
    // parseOptions() leaves the command empty when there are no or several arguments, so those
    // cases end here too.
    if (o.command != QLatin1String("create") && o.command != QLatin1String("demo")) {
        ToolOutput::error(QStringLiteral("give one command, create or demo (see --help)"));
        return 1;
    }
    // The handler in createDatabase() relies on this as well: it replaces the server text in error
    // messages, and an empty search text would match between all characters.
    if (o.server.isEmpty()) {
        ToolOutput::error(QStringLiteral("--server is required"));
        return 1;
    }
    bool ok = true;
    // toInt() also fails on overflow, so 2147483648 is refused like "abc", while 0 and -5 parse
    // and are caught by the range check.
    o.scale = scale.toInt(&ok);
    if (!ok || o.scale < 1) {
        ToolOutput::error(QStringLiteral("--scale must be a whole number of 1 or more"));
        return 1;
    }
    // toUInt() sets ok anew and refuses -1 and 4294967296. 0 is a valid seed, so there is no range
    // check as for the scale.
    o.seed = seed.toUInt(&ok);
    if (!ok) {
        ToolOutput::error(QStringLiteral("--seed must be a whole number from 0 to 4294967295"));
        return 1;
    }
    // No value means carry on. 0 could not say that, being an exit status itself.
    return std::nullopt;
}

// Reads the command line into o; on a mistake prints it and returns the exit code.
std::optional<int> parseOptions(const QCoreApplication &app, Options &o)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates the ERP database of the NeoGrid/Mtrix export module.\n\n"
                       "  create   an empty ERP database (host stand-in and the module's tables)\n"
                       "  demo     the same, filled with deterministic demo data\n\n"
                       "The application role password comes from ORBEX_ROLE_PASSWORD or the settings file\n"
                       "(ORBEX_CONFIG, /etc/orbex/orbex.conf or ~/.config/orbex/orbex.conf; see orbex.conf(5));\n"
                       "a database password, if the server needs one, from ORBEX_PASSWORD."));
    // The help and version options are kept because parse(), unlike process(), does not act on
    // them; they are tested by hand further down.
    const QCommandLineOption helpOpt = parser.addHelpOption();
    const QCommandLineOption versionOpt = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create or demo"));
    const QCommandLineOption serverOpt(QStringLiteral("server"),
                                       QStringLiteral("sqlite:FOLDER or postgresql://host:port/dbname"),
                                       QStringLiteral("uri"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("name"));
    const QCommandLineOption forceOpt(QStringLiteral("force"),
                                      QStringLiteral("Drop the ERP tables of a non-empty database first."));
    const QCommandLineOption scaleOpt(QStringLiteral("scale"),
                                      QStringLiteral("Demo volume multiplier (default 1; 400 gives about a million "
                                                     "invoice items)."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Demo random seed (default 1)."),
                                     QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption outputOpt(QStringLiteral("output"),
                                       QStringLiteral("Folder for the demo integrations' folders (default: beside "
                                                      "the database)."),
                                       QStringLiteral("dir"));
    parser.addOptions({serverOpt, userOpt, forceOpt, scaleOpt, seedOpt, outputOpt});
    // Qt's own error line would print the option as given, control characters and all.
    if (!parser.parse(app.arguments())) {
        ToolOutput::error(parser.errorText());
        return 1;
    }
    // showHelp() and showVersion() end the process, so both work without a command or --server,
    // which are checked only afterwards.
    if (parser.isSet(helpOpt))
        parser.showHelp(0);
    if (parser.isSet(versionOpt))
        parser.showVersion();

    const QStringList args = parser.positionalArguments();
    // Anything but one command fails the command's check.
    o.command = args.size() == 1 ? args.first() : QString();
    o.server = parser.value(serverOpt);
    o.user = parser.value(userOpt);
    o.force = parser.isSet(forceOpt);
    // Made absolute against the working folder at once. isSet() decides and not the value, so
    // --output "" means the working folder and not the default.
    if (parser.isSet(outputOpt))
        o.output = QDir(parser.value(outputOpt)).absolutePath();
    // Both options have the default "1", so there is a number to parse even when neither was
    // given.
    return checkValues(o, parser.value(scaleOpt), parser.value(seedOpt));
}

// Checked before anything is touched; empty when it cannot be read (printed).
QString readRolePassword()
{
    // A missing password and an exception from the settings end alike: the cause is printed here
    // and an empty string returned, so main() only has to set the exit status.
    try {
        QString password = Settings::rolePassword();
        if (password.isEmpty())
            ToolOutput::error(Settings::missingRolePasswordMessage());
        return password;
    } catch (const std::exception &e) {
        ToolOutput::error(errorText(e));
        return {};
    }
}

// Used for demo only. The time is shown in seconds with one decimal: 12345 ms is printed as 12.3.
void printDemoSummary(const Options &o, const DemoData::Summary &s, const QString &output, qint64 ms)
{
    ToolOutput::out(QStringLiteral("Demo ERP database %1 (scale %2, seed %3) in %4 s:")
                        .arg(ToolOutput::maskedServer(o.server))
                        .arg(o.scale)
                        .arg(o.seed)
                        .arg(double(ms) / 1000.0, 0, 'f', 1));
    ToolOutput::out(QStringLiteral("  invoices %1 to %2: %3 outgoing, %4 returns, %5 invoice items, %6 customers")
                        .arg(s.firstDay.toString(Qt::ISODate), s.lastDay.toString(Qt::ISODate))
                        .arg(s.invoices)
                        .arg(s.returns)
                        .arg(s.invoiceItems)
                        .arg(s.customers));
    ToolOutput::out(QStringLiteral("  integration folders under %1").arg(QDir::toNativeSeparators(output)));
}

// What a build makes in `c`: the stand-in, and for demo its data.
DemoData::Summary build(Connection &c, const Options &o, const QString &rolePassword, const QString &output)
{
    // The order matters: generate() fills the tables that create() has made, so it comes last.
    installCompatFunctions(c);
    ErpSchema::create(c, rolePassword);
    // For create the summary is an empty one, which createDatabase() does not print.
    return o.command == QLatin1String("demo") ? DemoData::generate(c, o.scale, o.seed, output) : DemoData::Summary{};
}

// Only a complete build takes the target's place: it runs in one
// transaction, so a build stopped half way (SIGTERM at a million items)
// leaves the database as it was.
int createDatabase(const Options &o, const QString &rolePassword)
{
    try {
        Connection target(QStringLiteral("orbex-erp"));
        openConnection(target, o.server, o.user);
        checkReplaceable(target, o.force);
        const QString output = o.output.isEmpty() ? defaultOutput(target) : o.output;
        // Asked once and kept, so that the hold taken below and the endHold() calls always go
        // together. When false, no transaction is held and neither call is made.
        const bool atomic = ErpBackend::of(target).buildsInOneTransaction();
        QElapsedTimer timer;
        // Started after the connection is open, so the time printed covers the build and not the
        // connect.
        timer.start();
        DemoData::Summary s;
        if (atomic) {
            ErpBackend::of(target).beginBulkLoad(target);
            target.holdTransaction();
        }
        try {
            // Tables found here mean --force was given, as checkReplaceable() has thrown
            // otherwise. With a held transaction the drop lies inside it, so a build that fails
            // later brings the old tables back too.
            if (!ErpSchema::isEmpty(target))
                ErpSchema::drop(target);
            s = build(target, o, rolePassword, output);
            // Still inside the inner try: should ending the hold throw, the handler below runs as
            // for a failed build.
            if (atomic)
                target.endHold(true);
        } catch (...) {
            // Catches everything, so the hold is given up whatever was thrown. The bare throw
            // keeps the exception's type, by which the outer handlers choose message and exit
            // status.
            if (atomic)
                target.endHold(false);
            throw;
        }
        if (o.command == QLatin1String("create")) {
            ToolOutput::out(QStringLiteral("Created the ERP database %1").arg(ToolOutput::maskedServer(o.server)));
            return 0;
        }
        printDemoSummary(o, s, output, timer.elapsed());
        return 0;
    } catch (const Failure &f) {
        ToolOutput::error(f.message);
        return f.code;
    } catch (const std::exception &e) {
        // A driver's message may quote the server text, password and all.
        ToolOutput::error(ToolOutput::oneLine(errorText(e)).replace(o.server, ToolOutput::maskedServer(o.server)));
        return 1;
    }
}

}   // namespace

// Exit status: 0 when done, 1 for a wrong command line, a failed start or a database error, 2
// without a role password, 3 when the database holds tables and --force is absent.
int main(int argc, char **argv)
{
    ToolOutput::setUp("orbex-erp");
    QCoreApplication app(argc, argv);
    // SQLite takes its process-wide settings only before it starts.
    try {
        SqliteDialect::configureProcess();
    } catch (const std::exception &e) {
        ToolOutput::error(QStringLiteral("cannot start: ") + errorText(e));
        return 1;
    }
    installSqliteHostFunctions();
    // Name and version are set before parseOptions(), whose --version prints them.
    QCoreApplication::setApplicationName(QStringLiteral("orbex-erp"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEX_VERSION));

    Options o;
    if (const std::optional<int> mistake = parseOptions(app, o))
        return *mistake;
    // Read before a connection exists, so a missing password cannot leave a new, half-made
    // database behind.
    const QString rolePassword = readRolePassword();
    if (rolePassword.isEmpty())
        return 2;
    return createDatabase(o, rolePassword);
}
