/*
 * Drives the module's session inside the test process: a connection text goes in through
 * Module::dbSync, and the outcome is read back with SQL on the same session, through the helper
 * routines, or from the log of a recording wrapper around the backend. Each test starts the module
 * on a new test database, and cleanup ends the module before the database goes. The tests share
 * Global_Library and the process environment, so init sets the role password again each time, and
 * a test that needs another one changes it before connecting.
 */
#include "data/dberror.h"
#include "data/query.h"
#include "host/hostcalls.h"
#include "session/dbhelpers.h"
#include "session/global_library.h"
#include "data/hostdatabase.h"
#include "session/settings.h"
#include "testdb.h"
#include <QUrl>
#include <QtTest>

namespace {

// Puts itself in front of the backend's statements: records which session
// statements were prepared, in order, and can make one of them fail.
class RecordingHost : public HostDatabase
{
public:
    // Keeps a reference only, so the wrapped object must outlive this one.
    explicit RecordingHost(const HostDatabase &real) : m_real(real) {}
    // Mutable because the overrides that write to it are const.
    mutable QStringList log;
    // The start of the log entry to break: "company" matches "company 7". Empty breaks nothing.
    QString failAt;

    Backend backend() const override { return m_real.backend(); }
    void enableRole(Query &q, const QString &password) const override
    {
        // Logged before the call, so the step is on record even when a wrong password makes
        // enableRole throw. It does not go through note, so failAt has no effect on it.
        log << QStringLiteral("role");
        m_real.enableRole(q, password);
    }
    void prepareSetNlsParameters(Query &q) const override
    {
        // The real statement is prepared first, because note may replace its SQL; the other way
        // round the failing text would be overwritten.
        m_real.prepareSetNlsParameters(q);
        note(q, QStringLiteral("nls"));
    }
    void prepareSetCompany(Query &q, double company) const override
    {
        m_real.prepareSetCompany(q, company);
        // Reads back the parameter as bound, not the argument, so the log shows what the statement
        // will send. Company 7 gives "company 7"; bound with another type it gives "company 7 (not
        // float)" and the comparison in the test fails.
        const Param &p = q.paramByName(QStringLiteral("empresa"));
        note(q,
             QStringLiteral("company %1%2")
                 .arg(p.value().toDouble())
                 .arg(p.type() == ParamType::Float ? "" : " (not float)"));
    }
    // This and the next three pass straight through unlogged, so reading the company back in a
    // test adds nothing to the recorded order.
    void prepareGetCompany(Query &q) const override { m_real.prepareGetCompany(q); }
    void prepareNextValue(Query &q, const QString &s) const override { m_real.prepareNextValue(q, s); }
    void prepareServerTime(Query &q) const override { m_real.prepareServerTime(q); }
    void prepareRestrictionFlags(Query &q) const override { m_real.prepareRestrictionFlags(q); }

private:
    void note(Query &q, const QString &entry) const
    {
        // The entry is added before the SQL is swapped, so a step made to fail is the last one in
        // the log.
        log << entry;
        // Only the text is replaced here; the error comes when the caller runs the statement, and
        // it names no_such_procedure.
        if (!failAt.isEmpty() && entry.startsWith(failAt))
            q.setSql(QStringLiteral("select no_such_procedure() from dual"));
    }
    const HostDatabase &m_real;
};

const char kRoleError[] = "ORA-01979";

}   // namespace

// The session object with its after-connect preparation, the host calls
// DBSyncXE / SetEmpresa that drive it, and the helper routines, on a
// stand-in ERP database.
class TestSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

    QByteArray connectionText(const QString &company = QString()) const
    {
        QString text = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n")
                           .arg(m_db->server(), m_db->user(), m_db->password());
        // Tests for null, not for empty: the default argument leaves the line out, while an empty
        // but non-null text would still write "DEFAULT COMPANY=".
        if (!company.isNull())
            text += QStringLiteral("DEFAULT COMPANY=%1\r\n").arg(company);
        return text.toLocal8Bit();
    }

    Connection &session() { return Global_Library->DBXConnection; }

    // One value read on the module's session.
    QVariant sessionValue(const QString &expression)
    {
        // Runs on the connection under test, since role and company belong to that session and
        // another connection would not show them. The expression is pasted into the SQL as it is,
        // so pass constants only.
        Query q(&session());
        q.setSql(QStringLiteral("select %1 V from dual").arg(expression));
        q.open();
        return q.field(0).value();
    }

    // The temporary byte array lives until the call returns, so the pointer stays valid throughout
    // dbSync. Within this class the name hides QObject::connect.
    void connect(const QString &company = QStringLiteral("7")) { Module::dbSync(connectionText(company).constData()); }

private slots:
    void initTestCase() { qputenv("ORBEX_CONFIG", QByteArray("/nonexistent/orbex.conf")); }

    void init()
    {
        ORBEX_REQUIRE_BACKEND();
        // Set before each test because some tests replace or unset it, and the environment
        // outlives them.
        qputenv("ORBEX_ROLE_PASSWORD", TestDb::rolePassword().toUtf8());
        m_db = std::make_unique<TestDb>();
        // Has to run before a test touches Global_Library, be it through session() or
        // setHostDatabase().
        Module::startUp(nullptr);
    }

    void cleanup()
    {
        // Ends the module's session first, while the database it is connected to still exists.
        Module::libExit();
        m_db.reset();
    }

    void afterConnectPreparesTheSession()
    {
        RecordingHost host(HostDatabase::forBackend(TestDb::backend()));
        // Must come before connect(), since the steps to be recorded run as part of connecting.
        Global_Library->setHostDatabase(&host);
        connect();
        QCOMPARE(host.log, QStringList({"role", "nls", "company 7"}));
        QVERIFY(session().isOpen());
        // The log shows only that the steps were prepared; these reads show that they took effect
        // in the database.
        QCOMPARE(sessionValue(QStringLiteral("orbex.role_enabled()")).toInt(), 1);
        QCOMPARE(sessionValue(QStringLiteral("orbex.nls_parameters_set()")).toInt(), 1);
        QCOMPARE(GetEmpresa(*Global_Library), QVariant::fromValue<qint32>(7));
    }

    // Mended: a hot standby (every transaction read-only) refused the connect,
    // for the role check wrote its challenge; now the session is prepared
    // and the export takes its read-only path.
    void readOnlyDatabasePreparesTheSession()
    {
        if (!TestDb::can().serverLogins)
            QSKIP("a database setting of a server's");
        // The server is a URL whose path is the database name after a slash, so mid(1) turns
        // "/name" into "name". The setting applies to sessions opened later, so it has to be made
        // before connect().
        m_db->exec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on")
                       .arg(QUrl(m_db->server()).path().mid(1)));
        connect();
        QCOMPARE(sessionValue(QStringLiteral("orbex.role_enabled()")).toInt(), 1);
        QCOMPARE(GetEmpresa(*Global_Library), QVariant::fromValue<qint32>(7));
        // Confirms that the session really is read-only; otherwise the checks above would also
        // pass on a writable one.
        QVERIFY(session().dialect().isReadOnlySession(session().db()));
    }

    void failingStatementStopsTheRest_data()
    {
        QTest::addColumn<QString>("rolePassword");
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QStringList>("prepared");
        QTest::addColumn<QString>("error");

        // No step is broken in this row: the wrong password fails by itself, so the list ends at
        // "role". In the other rows the last entry is the step named by failAt.
        QTest::newRow("wrong role password") << "WRONGROLEPASSWORD"
                                             << "" << QStringList{"role"} << kRoleError;
        QTest::newRow("language procedure fails")
            << TestDb::rolePassword() << "nls" << QStringList{"role", "nls"} << "no_such_procedure";
        QTest::newRow("company rejected")
            << TestDb::rolePassword() << "company" << QStringList{"role", "nls", "company 7"} << "no_such_procedure";
    }

    void failingStatementStopsTheRest()
    {
        QFETCH(QString, rolePassword);
        QFETCH(QString, failAt);
        QFETCH(QStringList, prepared);
        QFETCH(QString, error);

        qputenv("ORBEX_ROLE_PASSWORD", rolePassword.toUtf8());
        RecordingHost host(HostDatabase::forBackend(TestDb::backend()));
        host.failAt = failAt;
        Global_Library->setHostDatabase(&host);
        try {
            connect();
            // QFAIL records the failure and returns from the function; it throws nothing, so the
            // handler below does not see it.
            QFAIL("connected");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(error, Qt::CaseInsensitive), qPrintable(e.message()));
            // An error can carry the password in its message, in its SQL or in what(), so all
            // three are searched.
            for (const QString &text : {e.message(), e.sql(), QString::fromUtf8(e.what())})
                QVERIFY(!text.contains(rolePassword));
        }
        // The whole list is compared, so a step prepared after the failing one would show up as an
        // extra entry.
        QCOMPARE(host.log, prepared);
        // A session that is only partly prepared must not stay open, or later calls would work
        // without the role or the company.
        QVERIFY(!session().isOpen());
    }

    void missingRolePasswordNamesTheSetting()
    {
        // Removed after startUp has already run, so the test also relies on the password being
        // looked up at connect time.
        qunsetenv("ORBEX_ROLE_PASSWORD");
        try {
            connect();
            QFAIL("connected");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), Settings::missingRolePasswordMessage());
            QVERIFY(e.message().contains(QLatin1String("ORBEX_ROLE_PASSWORD")));
        }
        QVERIFY(!session().isOpen());
    }

    // Mended: the role password never reaches the PostgreSQL server's log,
    // even when it logs every statement with its values, for a right and a
    // wrong password.
    void rolePasswordNotInServerLog()
    {
        if (!TestDb::can().serverLog)
            QSKIP("no server log on this backend");
        Query q(&m_db->admin());
        // With true as its second argument pg_stat_file gives nulls for a missing file instead of
        // an error, which the null check below turns into a skip.
        q.setSql(QStringLiteral("select (pg_stat_file('server.log', true)).size as LOGSIZE from dual"));
        q.open();
        if (q.fieldByName(QStringLiteral("LOGSIZE")).isNull())
            QSKIP("the server's log is not server.log in its data folder (scripts/pg.sh puts it there)");
        // Marks where this test's part of the log begins. If the log holds 5000 bytes now and 9000
        // at the end, the later query reads the 4000 bytes from offset 5000.
        const qint64 from = q.fieldByName(QStringLiteral("LOGSIZE")).asFloat();
        q.close();

        const QString db = QUrl(m_db->server()).path().mid(1);
        // Makes the server log statements and their values in full, -1 meaning no cut-off; with
        // less logging, a missing password would prove nothing. New sessions pick the settings up,
        // so they come before connect().
        for (const char *setting :
             {"log_statement = 'all'", "log_min_duration_statement = 0", "log_min_error_statement = 'debug5'",
              "log_parameter_max_length = -1", "log_parameter_max_length_on_error = -1"})
            m_db->exec(QStringLiteral("ALTER DATABASE %1 SET %2").arg(db, QLatin1String(setting)));

        const QString wrong = QStringLiteral("WRONGROLEPASSWORD0123456789XY");
        connect();
        QCOMPARE(sessionValue(QStringLiteral("orbex.role_enabled()")).toInt(), 1);
        // Restarts the module so that the second connect begins from a fresh start, this time with
        // the wrong password.
        Module::libExit();
        Module::startUp(nullptr);
        qputenv("ORBEX_ROLE_PASSWORD", wrong.toUtf8());
        QVERIFY_THROWS_EXCEPTION(DbError, connect());

        q.setSql(QStringLiteral(
            "select pg_read_file('server.log', :from, (pg_stat_file('server.log')).size - :from) as LOG from dual"));
        q.paramByName(QStringLiteral("from")).setAsInteger(from);
        q.open();
        // Two mentions of enable_role are required, one for each connect, and the error text as
        // well; without that check an empty extract would pass the search for passwords.
        const QString log = q.fieldByName(QStringLiteral("LOG")).asString();
        // The statements were logged, the failed one with its error.
        QVERIFY2(log.count(QLatin1String("enable_role")) >= 2 && log.contains(QLatin1String("ORA-01979")),
                 qPrintable(log.right(4000)));
        // The search ignores case, so a password logged in upper or lower case is found too.
        for (const QString &password : {TestDb::rolePassword(), wrong})
            QVERIFY2(!log.contains(password, Qt::CaseInsensitive), "the server's log holds the role password");
    }

    void setEmpresaLastsUntilReconnect()
    {
        connect(QStringLiteral("7"));
        // Changes the company of the open session only; the default of 7 from the connection text
        // stays as it was.
        Module::setEmpresa(12);
        QCOMPARE(GetEmpresa(*Global_Library), QVariant::fromValue<qint32>(12));
        session().close();
        // Opening again repeats the after-connect preparation, which sets the default company, so
        // 12 gives way to 7.
        session().open();
        QCOMPARE(GetEmpresa(*Global_Library), QVariant::fromValue<qint32>(7));
    }

    void missingDefaultCompanySetsZero()
    {
        RecordingHost host(HostDatabase::forBackend(TestDb::backend()));
        Global_Library->setHostDatabase(&host);
        // A null text leaves the DEFAULT COMPANY line out altogether.
        connect(QString());
        QCOMPARE(host.log.last(), QStringLiteral("company 0"));
        // The company was set (to 0), not left unset.
        const QVariant company = sessionValue(QStringLiteral("orbex.pkg_orbex_get_empresa()"));
        // Checked apart from the number, because toInt() on a null value gives 0 as well.
        QVERIFY(!company.isNull());
        QCOMPARE(company.toInt(), 0);
    }

    void callsBeforeDbSyncRaiseTheConnectionError()
    {
        // Taken from opening the unconfigured session directly, so the host calls are held to the
        // same text without the test spelling it out.
        QString connectionError;
        try {
            session().open();
        } catch (const DbError &e) {
            connectionError = e.message();
        }
        // An empty text would equal what raised() returns when nothing is thrown, and the
        // comparisons below would pass without any error.
        QVERIFY(!connectionError.isEmpty());

        auto raised = [](auto &&call) {
            try {
                call();
            } catch (const std::exception &e) {
                return errorText(e);
            }
            // Reached only when the call threw nothing.
            return QString();
        };
        QCOMPARE(raised([] { Module::setEmpresa(12); }), connectionError);
        QCOMPARE(raised([] { GetEmpresa(*Global_Library); }), connectionError);
        QCOMPARE(raised([] { EntidadeAtiva(*Global_Library, 1); }), connectionError);
        // Mended: its own message says what failed, not that the sequence is missing.
        QCOMPARE(raised([] { ProximoSequencial(*Global_Library, QStringLiteral("orbex_ven.sq_historico_neogrid")); }),
                 QStringLiteral("Não foi possível obter o próximo valor da sequence orbex_ven.sq_historico_neogrid: %1")
                     .arg(connectionError));
    }

    void proximoSequencial()
    {
        connect();
        QCOMPARE(ProximoSequencial(*Global_Library, QStringLiteral("  orbex_ven.sq_integracao_neogrid \t")), 1.0);
        // The same sequence without the blanks goes on to 2, so the padded name above was trimmed
        // and reached the same one. The sequence below is another and starts at 1.
        QCOMPARE(ProximoSequencial(*Global_Library, QStringLiteral("orbex_ven.sq_integracao_neogrid")), 2.0);
        // Names as the screens write them, in any case.
        QCOMPARE(ProximoSequencial(*Global_Library, QStringLiteral("orbex_ven.SQ_INTEGRACAO_NEOGRID_FILIAIS")), 1.0);
    }

    // Mended: the message stays, and the database's own text follows it.
    void proximoSequencialFailureKeepsTheCause_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cause");   // in parentheses after the message; empty: nothing follows
        // The SQLite stand-in finds no row and has nothing to add; PostgreSQL says why.
        QTest::newRow("missing sequence")
            << " orbex_ven.sq_nao_existe " << QStringLiteral("Sequence orbex_ven.sq_nao_existe não existe!")
            << (TestDb::can().explainsMissingSequence ? QStringLiteral("\"orbex_ven.sq_nao_existe\" does not exist")
                                                      : QString());
        // Blanks and a semicolon do not belong in a sequence name; the cause expected here is
        // about the name itself, not about a sequence that was looked for.
        QTest::newRow("not a name") << "orbex_ven.sq_x; drop table t"
                                    << QStringLiteral("Sequence orbex_ven.sq_x; drop table t não existe!")
                                    << QStringLiteral("Invalid sequence name");
    }

    void proximoSequencialFailureKeepsTheCause()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, cause);
        connect();
        try {
            ProximoSequencial(*Global_Library, name);
            QFAIL("no error");
        } catch (const DbError &) {
            // This handler stands before the one for runtime_error so that a DbError is reported
            // as the wrong kind, whatever its base class.
            QFAIL("a general error is raised, not the database's");
        } catch (const std::runtime_error &e) {
            const QString what = QString::fromUtf8(e.what());
            // With no cause the texts must be equal, so that even an empty pair of parentheses
            // after the message would fail.
            if (cause.isEmpty()) {
                QCOMPARE(what, message);
            } else {
                // The shape is the message, a blank, and the cause in parentheses. The cause need
                // only be contained, as the database may put more words around it.
                QVERIFY2(what.startsWith(message + QStringLiteral(" (")) && what.endsWith(u')') && what.contains(cause),
                         qPrintable(what));
            }
        }
    }

    void buscaValorCampo_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<double>("key");
        QTest::addColumn<QVariant>("result");

        QTest::newRow("text column") << "RAZAO_SOCIAL"
                                     << "" << 10.0 << QVariant(QStringLiteral("Acme Ltda"));
        // Values are compared as text, so the number 501 is expected as "501".
        QTest::newRow("number column") << "ID_ENTIDADE"
                                       << "" << 10.0 << QVariant(QStringLiteral("501"));
        QTest::newRow("null column") << "NOME_FANTASIA"
                                     << "" << 10.0 << QVariant(QString());
        QTest::newRow("condition holds") << "RAZAO_SOCIAL"
                                         << "ID_ENTIDADE = 501 OR 1 = 0" << 10.0
                                         << QVariant(QStringLiteral("Acme Ltda"));
        // In parentheses: the OR stays inside the extra condition.
        QTest::newRow("condition fails") << "RAZAO_SOCIAL"
                                         << "ID_ENTIDADE = 0 OR 1 = 0" << 10.0 << QVariant();
        // The test inserts keys 10 and 11 only, so 99 finds no row and the result is null.
        QTest::newRow("missing key") << "RAZAO_SOCIAL"
                                     << "" << 99.0 << QVariant();
    }

    void buscaValorCampo()
    {
        QFETCH(QString, column);
        QFETCH(QString, condition);
        QFETCH(double, key);
        QFETCH(QVariant, result);
        m_db->exec(QStringLiteral("insert into orbex_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) "
                                  "values (10, 501, 'Acme Ltda')"));
        // A second row, so that the key has to select the right one and not just the only one.
        m_db->exec(QStringLiteral("insert into orbex_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) "
                                  "values (11, 502, 'Outra')"));
        connect();
        const QVariant value = BuscaValorCampo(*Global_Library, QStringLiteral("ORBEX_MAT.FORNECEDOR"), column,
                                               QStringLiteral("CODIGO_FORNECEDOR"), condition, QVariant(key));
        // Nullness is compared first, because toString() gives an empty text for a null value and
        // would hide the difference.
        QCOMPARE(value.isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(value.toString(), result.toString());
    }

    void buscaValorCampoFailures()
    {
        connect();
        // Names are program constants; anything else is refused before it reaches the text.
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            BuscaValorCampo(*Global_Library, QStringLiteral("orbex_mat.fornecedor f, orbex.role_password"),
                            QStringLiteral("razao_social"), QStringLiteral("codigo_fornecedor"), QString(), 1.0));
        // The database's error, unchanged.
        try {
            // This name is well formed, so it gets past the check on names and fails in the
            // database, whose message mentions the table.
            BuscaValorCampo(*Global_Library, QStringLiteral("orbex_mat.nao_existe"), QStringLiteral("x"),
                            QStringLiteral("y"), QString(), 1.0);
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String("nao_existe")), qPrintable(e.message()));
        }
    }

    void entidadeAtiva_data()
    {
        QTest::addColumn<double>("id");
        QTest::addColumn<int>("active");
        QTest::newRow("active") << 501.0 << 1;
        QTest::newRow("inactive") << 502.0 << 0;
        // A null flag and an id without a row both count as inactive; neither raises an error. The
        // test inserts 501 to 503, so 999 is not there.
        QTest::newRow("null flag") << 503.0 << 0;
        QTest::newRow("no row") << 999.0 << 0;
    }

    void entidadeAtiva()
    {
        QFETCH(double, id);
        QFETCH(int, active);
        m_db->exec(QStringLiteral("insert into orbex_ven.entidade (id_entidade, ativa) values (501, 1)"));
        m_db->exec(QStringLiteral("insert into orbex_ven.entidade (id_entidade, ativa) values (502, 0)"));
        m_db->exec(QStringLiteral("insert into orbex_ven.entidade (id_entidade, ativa) values (503, null)"));
        connect();
        QCOMPARE(EntidadeAtiva(*Global_Library, id), active);
    }

    void dataHoraServidor()
    {
        connect();
        const QDateTime clock(QDate(2026, 12, 14), QTime(23, 59, 58));
        // Gives the session a fixed time, so the result can be compared exactly; the machine's own
        // clock would move on between the two readings.
        session().setServerClock(clock);
        QCOMPARE(DataHoraServidor(*Global_Library), clock);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
