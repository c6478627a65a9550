/*
 * Gives each test a throwaway database on the backend that the environment selects, and starts
 * this build's programs against it. On SQLite the database lives in a temporary folder; on
 * PostgreSQL it is a uniquely named database, created and dropped through short admin connections
 * to the configured server. The constructor opens one connection that exec() and runScriptFile()
 * go on using, while connect() opens further ones with the same settings. The program helpers pass
 * on the emulator, if one is set, and give the tools a controlled environment.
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
QString withDatabase(const QString &server, const QString &db)
{
    QUrl url(server);
    url.setPath(u'/' + db);
    return url.toString();
}
// Connects to the configured server's own database, not the test's, because PostgreSQL cannot drop
// the database a session is connected to.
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

Backend TestDb::backend()
{
    // Case is ignored, and an unset or other value means SQLite.
    return qEnvironmentVariable("ORBEX_TEST_BACKEND").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
        ? Backend::PostgreSQL
        : Backend::SQLite;
}

QString TestDb::backendName()
{
    return backend() == Backend::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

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
        // The process id and the random number keep suites that run side by side apart. The
        // remainder has at most nine digits, so the name stays well under PostgreSQL's 63-byte
        // limit for identifiers.
        m_pgName = QStringLiteral("orbex_t_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QRandomGenerator::global()->generate() % 1000000000u);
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
    if (content == CompatOnly || content == ErpSchema)
        installCompatFunctions(*m_admin);
    if (content == ErpSchema)
        ErpSchema::create(*m_admin, rolePassword());
}

TestDb::~TestDb()
{
    // The test's own session must end before its database is dropped; FORCE ends other sessions
    // that are still connected.
    m_admin.reset();
    if (!m_pgName.isEmpty()) {
        // An exception must not leave a destructor, so a failed drop only warns.
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (const std::exception &e) {
            qWarning("could not drop test database: %s", e.what());
        }
    }
}

std::unique_ptr<Connection> TestDb::connect() const
{
    auto c = std::make_unique<Connection>(QStringLiteral("test"));
    c->setDatabase(m_server);
    c->setUserName(m_user);
    c->setPassword(m_password);
    c->open();
    return c;
}

void TestDb::exec(const QString &sql)
{
    QSqlQuery q(m_admin->db());
    if (!q.exec(m_admin->dialect().translate(sql)))
        throw DbError(QStringLiteral("test exec"), q.lastError().text(), sql);
}

void TestDb::runScriptFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("test script"), QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    for (const QString &stmt : splitSqlScript(QString::fromUtf8(f.readAll())))
        exec(stmt);
}

QStringList rowsAsText(Connection &connection, const QString &sql)
{
    Query q(&connection);
    q.setSql(sql);
    q.open();
    QStringList rows;
    // A row of the fields a and b becomes "a/b"; a query without rows gives an empty list.
    for (; !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << q.field(i).asString();
        rows << fields.join(u'/');
    }
    return rows;
}

void startBuiltProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    // With "qemu-i386 -L /sys" set, program p with argument a starts as: qemu-i386 -L /sys p a.
    QStringList emulator = qEnvironmentVariable("ORBEX_TEST_EMULATOR").split(u' ', Qt::SkipEmptyParts);
    if (emulator.isEmpty()) {
        process.start(program, arguments);
        return;
    }
    const QString runner = emulator.takeFirst();
    process.start(runner, emulator + QStringList{program} + arguments);
}

QString runBuiltTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"ORBEX_SERVER", "ORBEX_USER_NAME", "ORBEX_CONFIG", "ORBEX_FOLDER_LOCK_WAIT"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"), TestDb::rolePassword());
    // Set to empty rather than left alone, so that a password in the caller's environment does not
    // reach the tool.
    env.insert(QStringLiteral("ORBEX_PASSWORD"), QString());
    p.setProcessEnvironment(env);
    startBuiltProgram(p, program, arguments);
    // The exit code means something only after a normal exit, so a timeout and a crash are tested
    // before it.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed (%2): %3%4")
            .arg(program)
            .arg(p.exitCode())
            .arg(QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()));
    return QString();
}

QStringList TestDb::toolConnection() const
{
    QStringList args{QStringLiteral("--server"), server()};
    // On SQLite user() is empty and the option is left out.
    if (!user().isEmpty())
        args << QStringLiteral("--user") << user();
    return args;
}
