// The host database stand-in: its functions and procedures as the module calls
// them (through the dataset layer, with bound parameters), and the guard of
// ErpSchema::create. Runs on the backend chosen by ORBEX_TEST_BACKEND.
#include "data/dberror.h"
#include "data/query.h"
#include "schema/erpschema.h"
#include "data/hostdatabase.h"
#include "testdb.h"
#include <QSqlQuery>
#include <QtTest>

namespace {

// The first column of the statement's first row.
QVariant scalar(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    // The connection matters to the caller: company, role and challenge belong to a session, so
    // related calls must pass the same one. A DbError is not caught here, and the tests for
    // refusals rely on that.
    Query q(&c);
    q.setSql(sql);
    // The keys are parameter names without the colon: "t" fills :t.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.open();
    return q.field(0).value();
}

// Numbers come back as int, double or decimal text depending on the backend.
QString text(const QVariant &v)
{
    // A visible mark keeps null apart from an empty string, so an expected value can ask for one
    // and not the other.
    if (v.isNull())
        return QStringLiteral("<null>");
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that is already text stays as it is, even if it looks like a number: "0042" would
    // otherwise become "42" and lose the zeros that soNumero checks.
    return ok && v.typeId() != QMetaType::QString ? QString::number(d) : v.toString();
}

// For results known to be numeric. Going through text and double gives one spelling for all
// backends: 5, 5.0 and "5.00" become "5", and "-3.50" becomes "-3.5". Text that is no number would
// read as "0", and QString::number keeps six significant digits, so expected values must stay
// short.
QString number(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("<null>") : QString::number(v.toString().toDouble());
}

}   // namespace

// The slots share the database seeded in initTestCase but mostly open their own connections,
// because much of what they check is session state. The two that change function ownership or drop
// the schema build a separate TestDb, so the shared one stays usable.
class TestErpStandIn : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDb> m_db;

    // A connection whose session user is the test's user: on PostgreSQL the
    // login user, on SQLite any name.
    std::unique_ptr<Connection> connectAs() const
    {
        // The caller owns the connection, and it closes with the returned pointer. Server, user
        // and password are set before open(), which needs them to log in.
        auto c = std::make_unique<Connection>(QStringLiteral("user"));
        c->setDatabase(m_db->server());
        // Without server logins there is no account to match, so a fixed name serves as the
        // session user.
        c->setUserName(TestDb::can().serverLogins ? m_db->user() : QStringLiteral("ana"));
        c->setPassword(m_db->password());
        c->open();
        return c;
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        m_db = std::make_unique<TestDb>();
        // Material 1 has two dates in warehouse 10 and one in warehouse 20, and material 2 has one
        // row. The expected values in stock_data are derived from these rows, so the two must
        // change together.
        m_db->exec(QStringLiteral(
            "INSERT INTO orbex_mat.saldo_estoque (codigo_material, codigo_almoxarifado, data_saldo, quantidade) "
            "VALUES (1, 10, '2024-01-31', 5), (1, 10, '2024-02-29', -3.5), (1, 20, '2024-01-15', 7), "
            "(2, 10, '2024-01-10', 9)"));
        // The name is taken from an open connection rather than assumed, because it depends on the
        // backend.
        const QString user = connectAs()->userName().toUpper();
        // %1 occurs twice and one arg() fills both. The name is stored here in lower case, while
        // restrictions() stores it in upper case; an exact comparison with a single spelling could
        // not find both.
        m_db->exec(QStringLiteral("INSERT INTO orbex.usuario_empresa (usuario, codigo_empresa) VALUES "
                                  "('%1', 1), ('OUTRO', 2), ('PUBLIC', 3), ('%1', 100)")
                       .arg(user.toLower()));
        // Company 4 has no grant and company 2 is granted to somebody else, so permittedCompanies
        // has rows that must be filtered out.
        m_db->exec(QStringLiteral("INSERT INTO orbex_fis.empresa (codigo_empresa) VALUES (1), (2), (3), (4), (100)"));
    }

    // The input column is a QVariant, not a QString, so that a row can pass a real null.
    void soNumero_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cnpj with punctuation")
            << QVariant(QStringLiteral("12.345.678/0001-95")) << QStringLiteral("12345678000195");
        QTest::newRow("postal code") << QVariant(QStringLiteral(" 01310-100 ")) << QStringLiteral("01310100");
        QTest::newRow("digits only") << QVariant(QStringLiteral("0042")) << QStringLiteral("0042");
        // Text without digits has to give null, not an empty string.
        QTest::newRow("no digits is null") << QVariant(QStringLiteral("abc")) << QStringLiteral("<null>");
        // A QVariant built from a type alone is null but still knows its type, so the parameter is
        // bound as a null string.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << QStringLiteral("<null>");
    }
    void soNumero()
    {
        QFETCH(QVariant, input);
        QFETCH(QString, expected);
        // text() is used rather than number(), since leading zeros are part of the expected
        // result.
        QCOMPARE(text(scalar(m_db->admin(), QStringLiteral("select orbex.so_numero(:t) from dual"),
                             {{QStringLiteral("t"), input}})),
                 expected);
    }

    // The rule pinned here is that the latest balance on or before the day counts. In warehouse
    // 10, 28 February still gives the 5 of 31 January, while 29 February gives -3.5 because the
    // day itself is included. With no earlier row the answer is 0, not null.
    void stock_data()
    {
        QTest::addColumn<int>("material");
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("before the first balance") << 1 << 10 << QDate(2024, 1, 30) << QStringLiteral("0");
        QTest::newRow("on a balance date") << 1 << 10 << QDate(2024, 1, 31) << QStringLiteral("5");
        QTest::newRow("between two balances") << 1 << 10 << QDate(2024, 2, 28) << QStringLiteral("5");
        QTest::newRow("negative balance") << 1 << 10 << QDate(2024, 2, 29) << QStringLiteral("-3.5");
        QTest::newRow("after the last balance") << 1 << 10 << QDate(2025, 1, 1) << QStringLiteral("-3.5");
        QTest::newRow("other warehouse") << 1 << 20 << QDate(2024, 3, 1) << QStringLiteral("7");
        QTest::newRow("other material") << 2 << 10 << QDate(2024, 3, 1) << QStringLiteral("9");
        QTest::newRow("no balance at all") << 3 << 10 << QDate(2024, 3, 1) << QStringLiteral("0");
    }
    void stock()
    {
        QFETCH(int, material);
        QFETCH(int, warehouse);
        QFETCH(QDate, day);
        QFETCH(QString, expected);
        const QVariant v =
            scalar(m_db->admin(), QStringLiteral("select orbex_mat.estoque_atual_almoxarifado(:m, :a, :d) q from dual"),
                   {{QStringLiteral("m"), material}, {QStringLiteral("a"), warehouse}, {QStringLiteral("d"), day}});
        // number() evens out the backends, which may return the quantity as an integer, a double
        // or decimal text.
        QCOMPARE(number(v), expected);
    }

    // Company, language parameters and role belong to one connection.
    void sessionStatePerConnection()
    {
        auto first = m_db->connect();
        auto second = m_db->connect();
        const QString set = QStringLiteral("select orbex.pkg_orbex_set_empresa(:empresa) from dual");
        const QString get = QStringLiteral("select orbex.pkg_orbex_get_empresa() empresa from dual");
        // The call is made for its effect and the result is ignored. Both companies are set before
        // either is read: if the setting were shared, the first connection would read 123 instead
        // of 7.
        scalar(*first, set, {{QStringLiteral("empresa"), 7.0}});
        scalar(*second, set, {{QStringLiteral("empresa"), 123.0}});
        scalar(*first, QStringLiteral("select orbex.set_nls_parameters() from dual"));
        QCOMPARE(number(scalar(*first, get)), QStringLiteral("7"));
        QCOMPARE(number(scalar(*second, get)), QStringLiteral("123"));
        QCOMPARE(number(scalar(*first, QStringLiteral("select orbex.nls_parameters_set() from dual"))),
                 QStringLiteral("1"));
        // The parameters were set on the first connection alone, so the second must still report
        // 0.
        QCOMPARE(number(scalar(*second, QStringLiteral("select orbex.nls_parameters_set() from dual"))),
                 QStringLiteral("0"));

        // A session that never set a company reads null, which differs from a company with code 0.
        auto fresh = m_db->connect();
        QVERIFY(scalar(*fresh, get).isNull());
        // A reconnect is a new session.
        first->close();
        // The same Connection object is reopened, so a company remembered from before the close
        // would show up in the next check.
        first->open();
        QVERIFY(scalar(*first, get).isNull());
    }

    void restrictions()
    {
        auto c = connectAs();
        // The three flags get different values, 1, 0 and null, so a function that reads the wrong
        // column is noticed. The row of OUTRO is all 1 and would show if the user were not
        // filtered.
        m_db->exec(QStringLiteral("INSERT INTO orbex.usuario_restricao (usuario, no_insert, no_update, no_delete) "
                                  "VALUES ('%1', 1, 0, NULL), ('OUTRO', 1, 1, 1)")
                       .arg(c->userName().toUpper()));
        // The function name is put into the text because a bound parameter can stand for a value
        // but not for an identifier.
        const auto get = [&](const char *what) {
            return number(
                scalar(*c, QStringLiteral("select orbex.pkg_orbex_get_no_%1() v from dual").arg(QLatin1String(what))));
        };
        QCOMPARE(get("insert"), QStringLiteral("1"));
        QCOMPARE(get("update"), QStringLiteral("0"));
        QCOMPARE(get("delete"), QStringLiteral("<null>"));

        // Without a row of the session's user nothing is restricted: the callers read null as 0.
        m_db->exec(QStringLiteral("DELETE FROM orbex.usuario_restricao WHERE usuario <> 'OUTRO'"));
        // The session is the one that read 1 before the delete, so this also shows that the flags
        // are looked up at each call and not kept from the first.
        QCOMPARE(get("insert"), QStringLiteral("<null>"));
        QCOMPARE(get("delete"), QStringLiteral("<null>"));
    }

    // The expected values follow from the grants in initTestCase. A null company must give 0 and
    // not null.
    void companyPermission_data()
    {
        QTest::addColumn<QVariant>("company");
        QTest::addColumn<QString>("expected");
        QTest::newRow("granted to the user (other case)") << QVariant(1.0) << QStringLiteral("1");
        QTest::newRow("granted to another user") << QVariant(2.0) << QStringLiteral("0");
        QTest::newRow("granted to PUBLIC") << QVariant(3.0) << QStringLiteral("1");
        QTest::newRow("not granted") << QVariant(4.0) << QStringLiteral("0");
        QTest::newRow("code of three digits") << QVariant(100.0) << QStringLiteral("1");
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << QStringLiteral("0");
    }
    void companyPermission()
    {
        QFETCH(QVariant, company);
        QFETCH(QString, expected);
        auto c = connectAs();
        QCOMPARE(number(scalar(*c, QStringLiteral("select orbex.permissao_empresa(:c) p from dual"),
                               {{QStringLiteral("c"), company}})),
                 expected);
    }

    // As the list form filters the companies: once per row of a scan.
    void permittedCompanies()
    {
        auto c = connectAs();
        Query q(c.get());
        // The order is numeric, as the expected list shows: sorted as text, 100 would come before
        // 3. Companies 2 and 4 are removed by the condition.
        q.setSql(QStringLiteral("select codigo_empresa from orbex_fis.empresa "
                                "where orbex.permissao_empresa(codigo_empresa) = 1 order by codigo_empresa"));
        q.open();
        QStringList codes;
        for (q.first(); !q.eof(); q.next())
            codes << number(q.field(0).value());
        QCOMPARE(codes, QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("100")}));
    }

    // The two read-only rows repeat the right and the wrong password in a session that may not
    // write, so the check has to work without storing anything in a table.
    void rolePassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("right") << TestDb::rolePassword() << true << false;
        QTest::newRow("wrong") << QStringLiteral("WRONGPASSWORD0123456789ABCDEF") << false << false;
        // The password is case-sensitive, unlike the user names in the permission tables.
        QTest::newRow("right in lower case") << TestDb::rolePassword().toLower() << false << false;
        QTest::newRow("empty") << QString() << false << false;
        // Mended: the check wrote its challenge to a table, so a hot standby
        // refused every connect.
        QTest::newRow("right, read-only session") << TestDb::rolePassword() << true << true;
        QTest::newRow("wrong, read-only session") << QStringLiteral("WRONGPASSWORD0123456789ABCDEF") << false << true;
    }
    // The role is enabled by challenge and response: what the module sends
    // proves the password without holding it.
    void rolePassword()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(bool, readOnly);
        auto c = m_db->connect();
        // The session is made read-only before the role is enabled, directly on the underlying
        // database handle, so the restriction is in force for each statement enableRole sends.
        if (readOnly) {
            QSqlQuery q(c->db());
            QVERIFY(q.exec(TestDb::readOnlySessionSql()));
        }
        QString error;
        Query q(c.get());
        try {
            HostDatabase::forBackend(TestDb::backend()).enableRole(q, password);
        } catch (const DbError &e) {
            // Both the message and the statement are kept, because the password must appear in
            // neither.
            error = e.message() + u' ' + e.sql();
        }
        if (accepted) {
            QCOMPARE(error, QString());
            QCOMPARE(number(scalar(*c, QStringLiteral("select orbex.role_enabled() from dual"))), QStringLiteral("1"));
            return;
        }
        // The same Oracle error text is expected on each backend, so the calling code can
        // recognise a wrong password in one way.
        QVERIFY2(error.contains(QLatin1String("ORA-01979: missing or invalid password for role 'ORBEX_USER'")),
                 qPrintable(error));
        // An empty string is contained in any string, so the check would fail for the empty
        // password without this condition.
        if (!password.isEmpty())
            QVERIFY2(!error.contains(password), "the error shows the password");
        // A refused attempt must leave the role off, and the session must still answer queries.
        QCOMPARE(number(scalar(*c, QStringLiteral("select orbex.role_enabled() from dual"))), QStringLiteral("0"));
    }

    // A right response enables the role once: it cannot be sent again, nor
    // answer another session's challenge, nor stand without a challenge.
    void roleChallengeIsOneTime()
    {
        // Turns the outcome into a word. An error other than ORA-01979 is returned as its message,
        // so a comparison with "refused" fails and shows what really happened.
        auto enable = [](Connection &c, const QString &response) {
            try {
                scalar(c, QStringLiteral("select orbex.enable_role(:r) from dual"), {{QStringLiteral("r"), response}});
            } catch (const DbError &e) {
                return e.message().contains(QLatin1String("ORA-01979")) ? QStringLiteral("refused") : e.message();
            }
            return QStringLiteral("enabled");
        };
        auto challenge = [](Connection &c) {
            return scalar(c, QStringLiteral("select orbex.role_challenge() from dual")).toString();
        };
        auto first = m_db->connect();
        const QString salt = scalar(*first, QStringLiteral("select orbex.role_salt() from dual")).toString();
        QVERIFY(!salt.isEmpty());
        const QString drawn = challenge(*first);
        // 64 hexadecimal digits are 32 bytes; the pattern accepts lower case only.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(drawn).hasMatch());
        // The response is computed on the client from password, salt and challenge, so it fits
        // this one challenge.
        const QString response = HostDatabase::roleResponse(TestDb::rolePassword(), salt, drawn);
        QCOMPARE(enable(*first, response), QStringLiteral("enabled"));
        QCOMPARE(enable(*first, response), QStringLiteral("refused"));   // used up

        auto second = m_db->connect();
        // This must come before the next line, which draws a challenge for the second session;
        // until then there is nothing that a response could answer.
        QCOMPARE(enable(*second, response), QStringLiteral("refused"));   // no challenge drawn
        QVERIFY(challenge(*second) != drawn);
        // The response was computed from the first session's challenge, so it does not fit the one
        // just drawn.
        QCOMPARE(enable(*second, response), QStringLiteral("refused"));   // another challenge
        QCOMPARE(number(scalar(*second, QStringLiteral("select orbex.role_enabled() from dual"))), QStringLiteral("0"));
    }

    // Functions made by an owner who is no superuser cannot see another
    // login's session start, so the server cannot make the challenge: that
    // refuses every answer, never enables the role, and says what to grant.
    void roleChallengeUnseenByOwner()
    {
        if (!TestDb::can().serverLogins)
            QSKIP("no server logins on this backend");
        // A separate database, because the test changes grants and the owner of a function.
        TestDb db;
        auto session = db.connect();
        const QString salt = scalar(*session, QStringLiteral("select orbex.role_salt() from dual")).toString();
        // Salt and challenge are fetched while the function still has its first owner. The change
        // of owner then falls between the challenge and the answer.
        const QString drawn = scalar(*session, QStringLiteral("select orbex.role_challenge() from dual")).toString();
        // Roles in PostgreSQL belong to the whole server, not to one database, so the role may
        // exist from another run. The block ignores that error and lets others through.
        db.exec(QStringLiteral("DO $$ BEGIN CREATE ROLE orbex_test_owner NOLOGIN; "
                               "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
        // The new owner gets access to the schema and the password table, so what it still lacks
        // is the view of other logins' sessions and not these basic rights.
        db.exec(QStringLiteral("GRANT USAGE ON SCHEMA orbex TO orbex_test_owner"));
        db.exec(QStringLiteral("GRANT SELECT ON orbex.role_password TO orbex_test_owner"));
        db.exec(QStringLiteral("ALTER FUNCTION orbex.role_challenge_text(text) OWNER TO orbex_test_owner"));

        QString error;
        try {
            // A response made from a wrong password gets the ordinary refusal even though the
            // server cannot make the challenge.
            scalar(*session, QStringLiteral("select orbex.enable_role(:r) from dual"),
                   {{QStringLiteral("r"), HostDatabase::roleResponse(QStringLiteral("WRONG"), salt, drawn)}});
        } catch (const DbError &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(QLatin1String("ORA-01979")), qPrintable(error));
        QCOMPARE(number(scalar(*session, QStringLiteral("select orbex.role_enabled() from dual"))),
                 QStringLiteral("0"));

        auto next = db.connect();
        Query q(next.get());
        // Cleared so that the first refusal's text cannot be mistaken for the result of the second
        // attempt; if no error is thrown, the empty text fails the check.
        error.clear();
        try {
            HostDatabase::forBackend(TestDb::backend()).enableRole(q, TestDb::rolePassword());
        } catch (const DbError &e) {
            error = e.message();
        }
        // Even the right password is refused here, and the message names the PostgreSQL role to
        // grant.
        QVERIFY2(error.contains(QLatin1String("pg_read_all_stats")), qPrintable(error));
        QCOMPARE(number(scalar(*next, QStringLiteral("select orbex.role_enabled() from dual"))), QStringLiteral("0"));
        // Gives the function back, so that the server-wide test role owns nothing here when the
        // database is removed.
        db.exec(QStringLiteral("ALTER FUNCTION orbex.role_challenge_text(text) OWNER TO CURRENT_USER"));
    }

    void rolePasswordStoredAsHash()
    {
        Query q(&m_db->admin());
        q.setSql(QStringLiteral("select salt, password_hash from orbex.role_password where role_name = 'ORBEX_USER'"));
        q.open();
        // There must be exactly one row for the role, since the fields below are read from it.
        QCOMPARE(q.recordCount(), 1);
        const QString hash = q.fieldByName(QStringLiteral("password_hash")).asString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(hash).hasMatch());
        QVERIFY(!q.fieldByName(QStringLiteral("salt")).asString().isEmpty());
        // Ignoring case also catches a password stored in upper or lower case.
        QVERIFY(!hash.contains(TestDb::rolePassword(), Qt::CaseInsensitive));
    }

    // create refuses a database holding ERP tables; drop empties it for a new create.
    void createOnlyOnEmptyDatabase()
    {
        // A separate database, because the test drops the whole schema. It comes with the schema
        // already created, which is why it is not empty at first.
        TestDb db;
        Connection &c = db.admin();
        QVERIFY(!ErpSchema::isEmpty(c));
        QVERIFY_THROWS_EXCEPTION(DbError, ErpSchema::create(c, TestDb::rolePassword()));
        // The refused create must not have touched the tables: the configuration row is still
        // there, once.
        QCOMPARE(scalar(c, QStringLiteral("select count(*) from orbex.config_orbex")).toInt(), 1);

        ErpSchema::drop(c);
        QVERIFY(ErpSchema::isEmpty(c));
        // On an empty database the missing role password is the reason for the refusal. The next
        // check shows that create left nothing half-built behind.
        QVERIFY_THROWS_EXCEPTION(DbError, ErpSchema::create(c, QString()));
        QVERIFY(ErpSchema::isEmpty(c));
        ErpSchema::create(c, TestDb::rolePassword());
        QVERIFY(!ErpSchema::isEmpty(c));

        // The configuration table holds exactly one row.
        QCOMPARE(scalar(c, QStringLiteral("select count(*) from orbex.config_orbex")).toInt(), 1);
        // The identifier 2 is new, so the refusal cannot come from a duplicate key; the table
        // itself has to forbid a second row.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.exec(QStringLiteral("INSERT INTO orbex.config_orbex (id_config) VALUES (2)")));
    }
};

// The .moc file below holds the meta-object code for the class. It is included here because
// Q_OBJECT stands in a source file and not in a header.
QTEST_GUILESS_MAIN(TestErpStandIn)
#include "tst_erpstandin.moc"
