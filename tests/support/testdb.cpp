/*
 * Gives each test a throwaway database on SQLite or PostgreSQL, chosen at run time by
 * ORBEX_TEST_BACKEND, and hides the differences in their SQL. The constructor makes a temporary
 * folder or a new database on the server, opens an admin connection that lasts as long as the
 * object, and installs the requested content through it; the destructor closes that connection and
 * then drops what was made. Helpers such as exec() and indexes() work through the admin
 * connection, while connect() opens further sessions on the same database. The free functions at
 * the end read rows as text and run built programs, which reach the database through the arguments
 * from toolConnection().
 */
#include "testdb.h"
#include "data/compat.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/sqlscript.h"
#include "schema/erpschema.h"
#include "schema/sqlite_host_functions.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
QString pgServer()
{
    return qEnvironmentVariable("ORBEX_TEST_PG");
}
QString pgUser()
{
    const QString u = qEnvironmentVariable("ORBEX_TEST_PG_USER");
    return u.isEmpty() ? QStringLiteral("orbex") : u;
}
// Swaps only the path of the URI, so host, port and options stay as given: a path of /postgres
// becomes /orbex_t_12_7.
QString withDatabase(const QString &server, const QString &db)
{
    QUrl url(server);
    url.setPath(u'/' + db);
    return url.toString();
}
// Runs one statement in a short session on the server's own database, since PostgreSQL refuses to
// drop the database a session is connected to. Unlike exec(), it sends the text untranslated.
void adminExec(const QString &sql)
{
    Connection c(QStringLiteral("pgadmin"));
    c.setDatabase(pgServer());
    c.setUserName(pgUser());
    c.open();
    QSqlQuery q(c.db());
    if (!q.exec(sql))
        throw DbError(QStringLiteral("test database"), q.lastError().text(), sql);
}
}

// ORBEX_CONFIG alone counts when it is set, so naming a file that does not exist keeps the
// machine's own settings out, and the password comes from the environment.
void TestDb::useTestSession()
{
    qputenv("ORBEX_CONFIG", QByteArray("/nonexistent/orbex.conf"));
    qputenv("ORBEX_ROLE_PASSWORD", rolePassword().toUtf8());
}

// Lets a test ask for a trait instead of naming a backend. The tables are static, so the returned
// reference stays valid for the whole run.
const TestDb::Capabilities &TestDb::can()
{
    static const Capabilities sqlite{.fileDatabase = true,
                                     .serverLogins = false,
                                     .anyBytesInText = true,
                                     .typesColumnsByFirstValue = true,
                                     .streamsRows = true,
                                     .readHoldsSession = false,
                                     .explainsMissingSequence = false,
                                     .serverLog = false,
                                     .flatFunctionNames = true};
    static const Capabilities postgresql{.fileDatabase = false,
                                         .serverLogins = true,
                                         .anyBytesInText = false,
                                         .typesColumnsByFirstValue = false,
                                         .streamsRows = true,
                                         .readHoldsSession = true,
                                         .explainsMissingSequence = true,
                                         .serverLog = true,
                                         .flatFunctionNames = false};
    switch (backend()) {
    case Backend::SQLite: return sqlite;
    case Backend::PostgreSQL: return postgresql;
    case Backend::Oracle: break;
    }
    // qFatal() ends the program, so no value has to be returned here.
    qFatal("no test database on this backend");
}

// SQLite refuses writes on the connection at once. The PostgreSQL setting is a default for new
// transactions, so one that is already open can still write.
QString TestDb::readOnlySessionSql()
{
    switch (backend()) {
    case Backend::SQLite: return QStringLiteral("pragma query_only = 1");
    case Backend::PostgreSQL: return QStringLiteral("set default_transaction_read_only = on");
    case Backend::Oracle: break;
    }
    qFatal("no test database on this backend");
}

QString TestDb::nextValueSql(const QString &sequence)
{
    switch (backend()) {
    // For "orbex.seq_a" the schema is orbex and the name is seq_a. One statement both raises the
    // stored value and returns it, as nextval() does.
    case Backend::SQLite: {
        // The stand-in's sequences are rows of one table per schema.
        const QString schema = sequence.section(u'.', 0, 0), name = sequence.section(u'.', 1);
        return QStringLiteral("update %1.orbex_sequences set last_value = last_value + 1 "
                              "where sequence_name = '%2' returning last_value")
            .arg(schema, name);
    }
    case Backend::PostgreSQL: return QStringLiteral("select nextval('%1')").arg(sequence);
    case Backend::Oracle: break;
    }
    qFatal("no test database on this backend");
}

// On SQLite, deleting a sequence that is not there changes no row and passes; on PostgreSQL it
// raises a DbError.
void TestDb::dropSequence(const QString &sequence)
{
    switch (backend()) {
    case Backend::SQLite:
        exec(QStringLiteral("delete from %1.orbex_sequences where sequence_name = '%2'")
                 .arg(sequence.section(u'.', 0, 0), sequence.section(u'.', 1)));
        return;
    case Backend::PostgreSQL: exec(QStringLiteral("drop sequence %1").arg(sequence)); return;
    case Backend::Oracle: break;
    }
    qFatal("no test database on this backend");
}

// Both backends give lines of the form "schema.table index", so a test can treat the lists alike.
QStringList TestDb::indexes()
{
    QStringList sql;
    switch (backend()) {
    case Backend::SQLite:
        // Each attached file has its own sqlite_master, hence one query per schema. Indexes that
        // SQLite makes itself for a primary key or unique constraint have no SQL text and are left
        // out.
        for (const QString &schema : ErpSchema::schemas())
            sql << QStringLiteral("select '%1.' || tbl_name || ' ' || name from %1.sqlite_master "
                                  "where type = 'index' and sql is not null")
                       .arg(schema);
        break;
    case Backend::PostgreSQL:
        sql << QStringLiteral("select schemaname || '.' || tablename || ' ' || indexname from pg_indexes "
                              "where schemaname like 'orbex%' and indexname not like '%_pkey'");
        break;
    case Backend::Oracle: qFatal("no test database on this backend");
    }
    QStringList found;
    for (const QString &select : sql)
        found += rowsAsText(*m_admin, select);
    // Neither query asks for an order, so the list is sorted to make it comparable.
    found.sort();
    return found;
}

void TestDb::createSchema(const QString &schema)
{
    switch (backend()) {
    case Backend::SQLite: return;   // every schema is an attached file already
    case Backend::PostgreSQL: exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema)); return;
    case Backend::Oracle: break;
    }
    qFatal("no test database on this backend");
}

// Builds a query over n = 1, 2, 3 that fails on the row where n equals badRow, which may be any
// SQL expression. On PostgreSQL a badRow of 2 gives 1 / (1 - 2) = -1, then a division by zero,
// then 1. The column v differs in type between the backends, so only the failure is common to
// both. A value outside 1 to 3 makes no row fail.
QString TestDb::rowFailingAtSql(const QString &badRow, const QString &columns)
{
    switch (backend()) {
    case Backend::SQLite:
        // SQLite divides by zero into NULL; a date that is none fails.
        return QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 from s where n < 3)\n"
                              "select %1, to_char(case when n = %2 then 'not a date' else '2024-03-01' end, "
                              "'YYYYMMDD') v\n"
                              "  from s")
            .arg(columns, badRow);
    case Backend::PostgreSQL:
        return QStringLiteral("select %1, 1 / (n - (%2)) v from generate_series(1, 3) n").arg(columns, badRow);
    case Backend::Oracle: break;
    }
    qFatal("no test database on this backend");
}

// An unset variable, or any value other than "postgresql" in upper or lower case, means SQLite.
// Oracle is never returned, so its branches in the switches only end the run.
Backend TestDb::backend()
{
    return qEnvironmentVariable("ORBEX_TEST_BACKEND").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
        ? Backend::PostgreSQL
        : Backend::SQLite;
}

QString TestDb::backendName()
{
    return backend() == Backend::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

// For PostgreSQL this tells only that a server is configured; it does not try to connect.
bool TestDb::available()
{
    return backend() == Backend::SQLite || !pgServer().isEmpty();
}

TestDb::TestDb(Content content)
{
    installSqliteHostFunctions();
    if (backend() == Backend::SQLite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = QStringLiteral("sqlite:") + m_dir->path();
    } else {
        // The process id keeps suites that run side by side apart, and the random number does so
        // for several databases in one process. The name has only small letters, digits and
        // underscores, so it needs no quoting in SQL.
        m_pgName = QStringLiteral("orbex_t_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QRandomGenerator::global()->generate() % 1000000000u);
        // The database must exist before the admin connection below can open it.
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
        m_server = withDatabase(pgServer(), m_pgName);
        m_user = pgUser();
    }
    // The admin connection makes the SQLite files; later ones only open them.
    m_admin = std::make_unique<Connection>(QStringLiteral("test"));
    m_admin->setDatabase(m_server);
    m_admin->setUserName(m_user);
    m_admin->setPassword(m_password);
    m_admin->setMayCreateDatabase(true);
    m_admin->open();
    // ErpSchema includes what CompatOnly installs, and the functions go in before the schema.
    if (content == CompatOnly || content == ErpSchema)
        installCompatFunctions(*m_admin);
    if (content == ErpSchema)
        ErpSchema::create(*m_admin, rolePassword());
}

TestDb::~TestDb()
{
    // Closed first, so that this object's own session is gone before the drop, and the SQLite
    // files are closed before their folder is deleted.
    m_admin.reset();
    if (!m_pgName.isEmpty()) {
        try {
            // FORCE ends sessions from connect() that are still open, which would otherwise make
            // the drop fail.
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (const std::exception &e) {
            // An exception leaving a destructor would end the whole run, so a failed drop is only
            // reported.
            qWarning("could not drop test database: %s", e.what());
        }
    }
}

// The caller owns the connection and should let it go before the TestDb, whose end removes the
// database under it. It may not create a database, as that permission is given to the admin
// connection alone.
std::unique_ptr<Connection> TestDb::connect() const
{
    auto c = std::make_unique<Connection>(QStringLiteral("test"));
    c->setDatabase(m_server);
    c->setUserName(m_user);
    c->setPassword(m_password);
    c->open();
    return c;
}

// The statement passes through the dialect's translate() before it runs, but the error carries the
// text as the caller wrote it.
void TestDb::exec(const QString &sql)
{
    QSqlQuery q(m_admin->db());
    if (!q.exec(m_admin->dialect().translate(sql)))
        throw DbError(QStringLiteral("test exec"), q.lastError().text(), sql);
}

// Runs the statements in file order and stops at the first that fails. No transaction is opened
// here, so this function does not undo the earlier ones.
void TestDb::runScriptFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("test script"), QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    for (const QString &stmt : splitSqlScript(QString::fromUtf8(f.readAll())))
        exec(stmt);
}

// Each row becomes one string, so fields 1 and AB give "1/AB"; a query without rows gives an empty
// list.
QStringList rowsAsText(Connection &connection, const QString &sql)
{
    Query q(&connection);
    q.setSql(sql);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << q.field(i).asString();
        rows << fields.join(u'/');
    }
    return rows;
}

// Only starts the process; waiting is left to the caller. With ORBEX_TEST_EMULATOR set to "emu -L
// /lib", the program "tool" with argument "x" is started as: emu -L /lib tool x. The variable is
// split at blanks, so none of its parts can contain one.
void startBuiltProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    QStringList emulator = qEnvironmentVariable("ORBEX_TEST_EMULATOR").split(u' ', Qt::SkipEmptyParts);
    if (emulator.isEmpty()) {
        process.start(program, arguments);
        return;
    }
    const QString runner = emulator.takeFirst();
    process.start(runner, emulator + QStringList{program} + arguments);
}

// Returns an empty string on success, otherwise a message with the exit code and all the output,
// so a test can compare the result with an empty string and show the cause.
QString runBuiltTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taken out so that the arguments, and not the caller's environment, decide which server and
    // user the program works with.
    for (const char *name : {"ORBEX_SERVER", "ORBEX_USER_NAME", "ORBEX_CONFIG", "ORBEX_FOLDER_LOCK_WAIT"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"), TestDb::rolePassword());
    env.insert(QStringLiteral("ORBEX_PASSWORD"), QString());
    p.setProcessEnvironment(env);
    startBuiltProgram(p, program, arguments);
    // Waits up to five minutes. The wait is checked first, as the exit status and code mean
    // nothing until the process has ended; it also fails when the program could not be started.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed (%2): %3%4")
            .arg(program)
            .arg(p.exitCode())
            .arg(QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()));
    return QString();
}

// Made to be put among the arguments of runBuiltTool(); --user is left out when there is no user
// name, rather than passed with an empty value.
QStringList TestDb::toolConnection() const
{
    QStringList args{QStringLiteral("--server"), server()};
    if (!user().isEmpty())
        args << QStringLiteral("--user") << user();
    return args;
}
