#pragma once
#include "data/connection.h"
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh database for one test on the backend chosen by ORBEX_TEST_BACKEND
// (sqlite, the default, or postgresql with the server in ORBEX_TEST_PG).
class TestDb
{
public:
    enum Content { Empty, CompatOnly, ErpSchema };

    // What the backend under test can do, which the tests ask instead of its
    // name: a new backend states its own once, in testdb.cpp.
    struct Capabilities
    {
        // sqlite:DIR: a file per schema (journal modes, file locks and sizes).
        bool fileDatabase;
        // The user name is a login the server checks (roles, grants, URLs).
        bool serverLogins;
        // A text may hold NUL and invalid UTF-8.
        bool anyBytesInText;
        // A computed column takes its first row's type.
        bool typesColumnsByFirstValue;
        // A forward-only read hands rows over as they are made, so rows before
        // a failing one arrive first.
        bool streamsRows;
        // A read in progress holds the session: another statement ends it.
        bool readHoldsSession;
        // The error for a missing sequence says why, after the module's text.
        bool explainsMissingSequence;
        // A server log the test can read (pg_stat_file).
        bool serverLog;
        // The host's functions are called by flat names (schema__name) outside
        // the module's session.
        bool flatFunctionNames;
    };
    static const Capabilities &can();

    static Backend backend();
    static QString backendName();
    // False when the backend cannot run here (PostgreSQL without ORBEX_TEST_PG).
    static bool available();

    explicit TestDb(Content content = ErpSchema);
    ~TestDb();

    // The connection settings as the host would give them.
    QString server() const { return m_server; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // The role password the stand-in database was created with.
    static QString rolePassword() { return QStringLiteral("TESTROLEPASSWORD0123456789ABC"); }
    // A session in this process as the tests run it: no settings file (not
    // the user's) and the stand-in's role password from the environment.
    static void useTestSession();

    // A new open connection (no session preparation).
    std::unique_ptr<Connection> connect() const;
    // The connection that created the database; stays open for the test.
    Connection &admin() { return *m_admin; }
    void exec(const QString &sql);
    // Runs a script file of portable statements (a test's fixture); a file
    // that cannot be read raises as a failing statement does.
    void runScriptFile(const QString &path);
    // The tools' connection options for this database (--server, --user).
    QStringList toolConnection() const;

    // A few statements each backend says its own way.
    // Makes a session read-only (the statement to run on it).
    static QString readOnlySessionSql();
    // Takes the next value of a sequence of schema.name, as a one-row select.
    static QString nextValueSql(const QString &sequence);
    // Removes a sequence of schema.name, as if it had never been created.
    void dropSequence(const QString &sequence);
    // The ERP schemas' indexes, each as "schema.table index", sorted.
    QStringList indexes();
    // Makes a schema for a test's own tables where the backend needs one.
    void createSchema(const QString &schema);
    // Three rows, n = 1 to 3, of `columns` and a column v whose value fails
    // to compute on the row where n equals `badRow` (an SQL expression).
    static QString rowFailingAtSql(const QString &badRow, const QString &columns = QStringLiteral("n"));

private:
    QString m_server, m_user, m_password, m_pgName;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_admin;
};

// What a suite prints when it skips for want of a PostgreSQL server. CTest
// reads this line (tests/CMakeLists.txt) to report such a suite as Skipped.
#define ORBEX_PG_SKIP_TEXT "PostgreSQL not configured (ORBEX_TEST_PG)"

// Skips the test function when the backend is not available.
#define ORBEX_REQUIRE_BACKEND()                                                                                        \
    do {                                                                                                               \
        if (!TestDb::available())                                                                                      \
            QSKIP(ORBEX_PG_SKIP_TEXT);                                                                                 \
    } while (0)
// Skips the test function when no PostgreSQL server is configured, whatever
// the backend (suites that use both at once).
#define ORBEX_REQUIRE_PG()                                                                                             \
    do {                                                                                                               \
        if (qEnvironmentVariableIsEmpty("ORBEX_TEST_PG"))                                                              \
            QSKIP(ORBEX_PG_SKIP_TEXT);                                                                                 \
    } while (0)

// The rows of a query on `connection`, each as its fields' texts joined by
// '/', in the query's order: a table's contents in one comparable value.
QStringList rowsAsText(Connection &connection, const QString &sql);

class QProcess;
// Starts a program of this build. Where the build's programs run through an
// emulator (ORBEX_TEST_EMULATOR, the i386 build under qemu-user) the program
// runs through it too, as the test itself does.
void startBuiltProgram(QProcess &process, const QString &program, const QStringList &arguments);
// Runs a tool of this build on a stand-in database as a scheduled job would:
// the tests' role password, no database password, none of the caller's
// ORBEX_ settings. Returns an empty text, or what went wrong and the output.
QString runBuiltTool(const QString &program, const QStringList &arguments);
