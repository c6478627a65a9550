// orbex-erp: creates the ERP database the module works on, empty or with demo data.
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/compat.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "schema/demodata.h"
#include "schema/erpschema.h"
#include "schema/sqlite_host_functions.h"
#include "session/settings.h"
#include "tooloutput.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <cstdio>

namespace {

struct Failure
{
    QString message;
    int code;
};

// The database password never goes on the command line, where other users see it.
QString databasePassword() { return qEnvironmentVariable("ORBEX_PASSWORD"); }

void openConnection(Connection &c, const QString &server, const QString &user)
{
    c.setDatabase(server);
    c.setUserName(user);
    c.setPassword(databasePassword());
    if (c.backend() == Backend::SQLite) {
        const QString folder = SqliteDialect::folderOf(server);
        if (folder.isEmpty() || !QDir().mkpath(folder))
            throw Failure{QStringLiteral("Cannot create the database folder \"%1\"").arg(folder), 1};
        // The one place that makes the database files.
        c.setMayCreateDatabase(true);
        c.open();
        return;
    }
    try {
        c.open();
        return;
    } catch (const DbError &e) {
        if (c.backend() != Backend::PostgreSQL || !e.message().contains(QLatin1String("does not exist")))
            throw;
    }
    // A PostgreSQL database that does not exist yet is created first.
    QUrl url(server);
    const QString name = url.path().mid(1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw Failure{QStringLiteral("Database name \"%1\" must be letters, digits and underscores").arg(name), 1};
    url.setPath(QStringLiteral("/postgres"));
    {
        Connection admin(QStringLiteral("orbex-erp-admin"));
        admin.setDatabase(url.toString());
        admin.setUserName(user);
        admin.setPassword(databasePassword());
        admin.open();
        QSqlQuery q(admin.db());
        if (!q.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
            throw DbError(QStringLiteral("create database"), q.lastError().text());
    }
    c.open();
}

void prepareEmptyDatabase(Connection &c, bool force, const QString &rolePassword)
{
    if (!ErpSchema::isEmpty(c)) {
        if (!force)
            throw Failure{QStringLiteral("The database \"%1\" already holds ERP tables; nothing was changed "
                                         "(use --force to drop and recreate them)").arg(ToolOutput::maskedServer(c.database())), 3};
        ErpSchema::drop(c);
    }
    installCompatFunctions(c);
    ErpSchema::create(c, rolePassword);
}

QString defaultOutput(const QString &server)
{
    // Beside the database: inside the SQLite folder, else in the working folder.
    if (server.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return QDir(SqliteDialect::folderOf(server)).absoluteFilePath(QStringLiteral("integracoes"));
    return QDir::current().absoluteFilePath(QStringLiteral("orbex-integracoes"));
}

} // namespace

int main(int argc, char **argv)
{
    ToolOutput::setUp("orbex-erp");
    QCoreApplication app(argc, argv);
    installSqliteHostFunctions();
    QCoreApplication::setApplicationName(QStringLiteral("orbex-erp"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the ERP database of the NeoGrid/Mtrix export module.\n\n"
        "  create   an empty ERP database (host stand-in and the module's tables)\n"
        "  demo     the same, filled with deterministic demo data\n\n"
        "The application role password comes from ORBEX_ROLE_PASSWORD or the settings file\n"
        "(ORBEX_CONFIG, /etc/orbex/orbex.conf or ~/.config/orbex/orbex.conf; see orbex.conf(5));\n"
        "a database password, if the server needs one, from ORBEX_PASSWORD."));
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
    if (parser.isSet(helpOpt))
        parser.showHelp(0);
    if (parser.isSet(versionOpt))
        parser.showVersion();

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (args.size() != 1 || (command != QLatin1String("create") && command != QLatin1String("demo"))) {
        ToolOutput::error(QStringLiteral("give one command, create or demo (see --help)"));
        return 1;
    }
    const QString server = parser.value(serverOpt);
    if (server.isEmpty()) {
        ToolOutput::error(QStringLiteral("--server is required"));
        return 1;
    }
    bool ok = true;
    const int scale = parser.value(scaleOpt).toInt(&ok);
    if (!ok || scale < 1) {
        ToolOutput::error(QStringLiteral("--scale must be a whole number of 1 or more"));
        return 1;
    }
    const quint32 seed = parser.value(seedOpt).toUInt(&ok);
    if (!ok) {
        ToolOutput::error(QStringLiteral("--seed must be a whole number from 0 to 4294967295"));
        return 1;
    }

    // Checked before anything is touched.
    QString rolePassword;
    try {
        rolePassword = Settings::rolePassword();
    } catch (const std::exception &e) {
        ToolOutput::error(errorText(e));
        return 2;
    }
    if (rolePassword.isEmpty()) {
        ToolOutput::error(Settings::missingRolePasswordMessage());
        return 2;
    }

    try {
        Connection c(QStringLiteral("orbex-erp"));
        openConnection(c, server, parser.value(userOpt));
        QElapsedTimer timer;
        timer.start();
        prepareEmptyDatabase(c, parser.isSet(forceOpt), rolePassword);
        if (command == QLatin1String("create")) {
            ToolOutput::out(QStringLiteral("Created the ERP database %1").arg(ToolOutput::maskedServer(server)));
            return 0;
        }
        const QString output = parser.isSet(outputOpt) ? QDir(parser.value(outputOpt)).absolutePath()
                                                       : defaultOutput(server);
        const DemoData::Summary s = DemoData::generate(c, scale, seed, output);
        ToolOutput::out(QStringLiteral("Demo ERP database %1 (scale %2, seed %3) in %4 s:")
                            .arg(ToolOutput::maskedServer(server)).arg(scale).arg(seed)
                            .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
        ToolOutput::out(QStringLiteral("  invoices %1 to %2: %3 outgoing, %4 returns, %5 invoice items, %6 customers")
                            .arg(s.firstDay.toString(Qt::ISODate), s.lastDay.toString(Qt::ISODate))
                            .arg(s.invoices).arg(s.returns).arg(s.invoiceItems).arg(s.customers));
        ToolOutput::out(QStringLiteral("  integration folders under %1").arg(QDir::toNativeSeparators(output)));
        return 0;
    } catch (const Failure &f) {
        ToolOutput::error(f.message);
        return f.code;
    } catch (const std::exception &e) {
        // A driver's message may quote the server text, password and all.
        ToolOutput::error(errorText(e).replace(server, ToolOutput::maskedServer(server)));
        return 1;
    }
}
