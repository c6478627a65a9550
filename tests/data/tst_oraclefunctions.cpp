// Pins the Oracle-semantics SQL functions (data/sqlite_functions.cpp and
// data/backends/postgresql/postgresql_compat.sql): one table of cases, run on the backend chosen by
// ORBEX_TEST_BACKEND (sqlite, the default, or postgresql with ORBEX_TEST_PG).
// Parameters are bound as the dialects bind them: in SQLite dates are ISO texts; in
// PostgreSQL every placeholder is cast (numeric, bigint, date, timestamp, text).
// On PostgreSQL every case runs twice: with public ahead of pg_catalog in the search
// path (the Oracle versions of lpad/substr/replace/to_char(timestamp) shadow the
// built-ins) and with the default path, where a few edge cases keep PostgreSQL's
// built-in behaviour (column pgBuiltin).
#include "data/numbertext.h"
#include "data/backends/sqlite/sqlite_functions.h"
#include "data/sqlscript.h"
#include "testdb.h"
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QtTest>

namespace {

// Stands for SQL NULL in expected texts, so a null result and an empty one compare as different
// outcomes.
const QString kNull = QStringLiteral("<null>");

// Case does not matter in the value; an unset variable, or any other text, leaves the run on
// SQLite.
bool isPostgres()
{
    return qEnvironmentVariable("ORBEX_TEST_BACKEND").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// A null that still carries its type. placeholder() reads that type, so a null Double is sent as
// CAST(? AS numeric) and a null QDate as CAST(? AS date), and PostgreSQL can pick the overload the
// case means.
QVariant nullOf(QMetaType::Type t)
{
    return QVariant(QMetaType(t));
}

// The text of a result value as the export writer would see it (dates in ISO form).
QString resultText(const QSqlQuery &q)
{
    const QVariant v = q.value(0);
    // Tested before the type switch, because a null column can still report a type and would
    // otherwise be formatted as an ordinary value.
    if (v.isNull())
        return kNull;
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QString: {
        // The value's own type is not enough here: under the high-precision policy a PostgreSQL
        // numeric arrives as a string, and only the record's field still says it is a number.
        // trunc(12.3456, 2) * 100 arrives as 1234.00 and must read 1234.
        const int declared = q.record().field(0).metaType().id();
        if (declared == QMetaType::Double || declared == QMetaType::LongLong || declared == QMetaType::Int)
            return normalizeDecimalText(v.toString());   // PostgreSQL numeric read at high precision
        // Real text columns are returned untouched, since leading zeros and padding blanks are
        // what the lpad, rpad and to_char cases check.
        return v.toString();
    }
    default: return numberText(v);
    }
}

}   // namespace

// QtTest runs initTestCase first, then the tests, then cleanupTestCase. They share one open
// connection, and with it the session state: the search path and the fixed server clock outlast a
// single test, so a test that changes either puts it back or sets it before use.
class TestOracleFunctions : public QObject
{
    Q_OBJECT

    QString m_conn = QStringLiteral("oraclefunctions");
    // Second PostgreSQL connection, to a database that already exists. It creates the scratch
    // database and later drops it, which a session connected to the scratch database could not do
    // itself.
    QString m_pgAdmin = QStringLiteral("oraclefunctions_admin");
    // Name of the scratch database. It stays empty on SQLite, and cleanupTestCase takes a
    // non-empty name as the sign that there is something to drop.
    QString m_pgName;
    bool m_pg = false;

    // The false argument looks the connection up without trying to open it. The returned object is
    // a handle to the shared connection, so callers keep it only briefly: removeDatabase expects
    // no handle to be left.
    QSqlDatabase db() const { return QSqlDatabase::database(m_conn, false); }

    // Gets the native connection out of the Qt driver. The variant holds a sqlite3 pointer, so
    // constData() is the address of that pointer and is dereferenced once. The type name is
    // compared before the cast; another driver's handle gives nullptr.
    sqlite3 *sqliteHandle() const
    {
        const QVariant h = db().driver()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            return nullptr;
        return *static_cast<sqlite3 *const *>(h.constData());
    }

    // For statements without a result. QVERIFY2 returns from this helper only: a failing statement
    // marks the running test as failed, with the SQL in the message, while the caller goes on to
    // its next line.
    void exec(const QString &sql)
    {
        QSqlQuery q(db());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1String("\n") + sql));
    }

    // The placeholder text a dialect uses for a value of this type.
    static QString placeholder(const QVariant &v)
    {
        // Chosen from the variant's type and not its content, so typed nulls work too. Int and
        // LongLong share bigint, and any type not listed goes as text.
        switch (v.metaType().id()) {
        case QMetaType::Double: return QStringLiteral("CAST(? AS numeric)");
        case QMetaType::LongLong:
        case QMetaType::Int: return QStringLiteral("CAST(? AS bigint)");
        case QMetaType::QDate: return QStringLiteral("CAST(? AS date)");
        case QMetaType::QDateTime: return QStringLiteral("CAST(? AS timestamp)");
        default: return QStringLiteral("CAST(? AS text)");
        }
    }

    // Dates travel as ISO text on both backends: SQLite stores them that way, and in PostgreSQL
    // the cast around the placeholder turns the text back into a date or timestamp.
    static QVariant bindable(const QVariant &v)
    {
        // Nulls leave first, because formatting a null date would replace it with a string that is
        // no longer a null of its type.
        if (v.isNull())
            return v;
        switch (v.metaType().id()) {
        case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default: return v;
        }
    }

    // Runs a one-column query and returns the text of its single value.
    QString value(const QString &sql, const QVariantList &params = {})
    {
        QString text = sql;
        if (m_pg) {
            QString out;
            int k = 0;
            // Rewrites the question marks from left to right, the nth one taking the type of the
            // nth parameter: lpad(?, 5, '0') with a LongLong becomes lpad(CAST(? AS bigint), 5,
            // '0'). The scan does not know SQL quoting, so a case with parameters must not have a
            // question mark inside a literal.
            for (QChar c : sql) {
                if (c == u'?' && k < params.size())
                    out += placeholder(params.at(k++));
                else
                    out += c;
            }
            text = out;
        }
        QSqlQuery q(db());
        // Failures come back as text starting with "<" instead of ending the test here. A QCOMPARE
        // in the caller then shows the database's message next to the expected value, and errors()
        // can look for the marker.
        if (!q.prepare(text))
            return QStringLiteral("<prepare error: %1>").arg(q.lastError().text());
        for (const QVariant &p : params)
            q.addBindValue(bindable(p));
        if (!q.exec())
            return QStringLiteral("<error: %1>").arg(q.lastError().text());
        if (!q.next())
            return QStringLiteral("<no row>");
        return resultText(q);
    }

    // Sets the time server_now() reports. An invalid QDateTime returns it to the running clock,
    // which is how the tests undo a fixed time.
    void setClock(const QDateTime &clock)
    {
        if (m_pg) {
            QSqlQuery q(db());
            // The last argument, false, makes the setting last for the session; with true it would
            // end with the statement's own transaction and the following SELECT would not see it.
            QVERIFY(q.prepare(QStringLiteral("SELECT set_config('orbex.server_clock', ?, false)")));
            q.addBindValue(clock.isValid() ? clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(u""_qs));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        } else {
            setSqliteServerClock(sqliteHandle(), clock);
        }
    }

private slots:
    void initTestCase()
    {
        // Has to be set before anything else, since value(), setClock() and functions() branch on
        // it.
        m_pg = isPostgres();
        if (!m_pg) {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conn);
            // An in-memory database belongs to its connection and vanishes when that closes, so
            // the functions and the dual table registered below exist only as long as m_conn stays
            // open.
            d.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY2(d.open(), qPrintable(d.lastError().text()));
            // Taken after open(), because the driver has no native handle to give before that.
            sqlite3 *h = sqliteHandle();
            QVERIFY(h);
            registerOracleFunctions(h);
            createSqliteDual(h);
            createSqliteDual(h);   // idempotent
            return;
        }
        ORBEX_REQUIRE_PG();
        const QString server = qEnvironmentVariable("ORBEX_TEST_PG");
        QString user = qEnvironmentVariable("ORBEX_TEST_PG_USER");
        if (user.isEmpty())
            user = QStringLiteral("orbex");
        const QUrl url(server);
        // Shared by both connections, which differ only in the database name. A user in the URL
        // wins over ORBEX_TEST_PG_USER, and a URL without a port means 5432.
        auto configure = [&](QSqlDatabase &d, const QString &name) {
            d.setHostName(url.host());
            d.setPort(url.port(5432));
            d.setDatabaseName(name);
            d.setUserName(!url.userName().isEmpty() ? url.userName() : user);
            d.setPassword(url.password());
            // Makes the driver return numeric columns as strings instead of doubles, so no digits
            // are lost on the way; resultText() relies on this to tell them from text. It is set
            // before open().
            d.setNumericalPrecisionPolicy(QSql::HighPrecision);
        };
        // Process id plus a random number below one million, so that runs sharing a server do not
        // meet on the same name.
        m_pgName = QStringLiteral("orbex_fn_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QRandomGenerator::global()->generate() % 1000000u);
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_pgAdmin);
            // Drops the slash in front of the URL's path: "/work" names the database work, and a
            // URL without a path falls back to postgres.
            QString base = url.path().mid(1);
            configure(admin, base.isEmpty() ? QStringLiteral("postgres") : base);
            QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
            QSqlQuery q(admin);
            // CREATE DATABASE takes no bound parameters, so the name is put into the text. It
            // holds only lower-case letters, digits and underscores and needs no quotes.
            QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName)), qPrintable(q.lastError().text()));
        }
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_conn);
        configure(d, m_pgName);
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        // Keeps notices out of the test output, such as those PostgreSQL sends when a repeated
        // statement finds its object already there.
        exec(QStringLiteral("SET client_min_messages = warning"));
        // The module's schema; its functions after the built-ins unless a case says otherwise.
        exec(QStringLiteral("CREATE SCHEMA orbex_ven"));
        exec(QStringLiteral("SET search_path = pg_catalog, orbex_ven"));
        // Installed twice: the script must be re-runnable.
        for (int run = 0; run < 2; ++run)
            for (const QString &stmt :
                 splitSqlScript(readSqlResource(QStringLiteral(":/data/backends/postgresql/postgresql_compat.sql"))))
                exec(stmt);
    }

    void cleanupTestCase()
    {
        // Closed before the drop below, which PostgreSQL refuses while other sessions use the
        // database. Only temporaries are used, so no handle is alive when removeDatabase runs.
        QSqlDatabase::database(m_conn, false).close();
        QSqlDatabase::removeDatabase(m_conn);
        if (!m_pgName.isEmpty()) {
            {
                // The inner block ends the query and its connection handle before the admin
                // connection is closed and removed.
                QSqlQuery q(QSqlDatabase::database(m_pgAdmin, false));
                // FORCE ends sessions still connected to the scratch database. A drop that fails
                // is reported as a warning and does not fail the run.
                if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName)))
                    qWarning("%s", qPrintable(q.lastError().text()));
            }
            QSqlDatabase::database(m_pgAdmin, false).close();
            QSqlDatabase::removeDatabase(m_pgAdmin);
        }
    }

    // Each row gives a tag, a SELECT of one value, its parameters and the text expected from
    // resultText(). Parameters are typed on purpose: LL(42) is bound as bigint, 42.0 as numeric,
    // and a date as date or timestamp, so the same SQL can reach different overloads.
    void functions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("expected");
        // What PostgreSQL's built-in gives under the default search path, when it differs.
        QTest::addColumn<QString>("pgBuiltin");

        const QVariant nullText = nullOf(QMetaType::QString);
        const QVariant nullFloat = nullOf(QMetaType::Double);
        const QVariant nullInt = nullOf(QMetaType::LongLong);
        const QVariant nullDate = nullOf(QMetaType::QDate);
        const QDate d0305(2024, 3, 5);
        const QDateTime t0305(d0305, QTime(13, 14, 15));
        // Leaving out pgBuiltin passes a null QString, which means "same as expected". An empty
        // but non-null string is different: it says that the built-in returns empty text.
        auto row = [](const char *tag, const QString &sql, const QVariantList &params, const QString &expected,
                      const QString &pgBuiltin = QString()) {
            QTest::newRow(tag) << sql << params << expected << pgBuiltin;
        };
        using LL = qlonglong;

        // lpad / rpad
        row("lpad numeric 25000.0", u"SELECT lpad(25000.0, 7, '0')"_qs, {}, u"0025000"_qs);
        row("lpad numeric pad 0", u"SELECT lpad(25000.0, 7, 0)"_qs, {}, u"0025000"_qs);
        row("lpad default pad", u"SELECT lpad(25000.0, 7)"_qs, {}, u"  25000"_qs);
        row("lpad float param", u"SELECT lpad(?, 7, 0)"_qs, {1234.5}, u"01234.5"_qs);
        row("lpad integer param", u"SELECT lpad(?, 5, '0')"_qs, {LL(42)}, u"00042"_qs);
        // The product of doubles may carry binary noise such as 1098.9999999999998; it has to read
        // 1099 before it is padded to seven places.
        row("lpad cents without noise", u"SELECT lpad(trunc(?, 2) * 100, 7, 0)"_qs, {10.99}, u"0001099"_qs);
        row("lpad abs", u"SELECT lpad(abs(?), 19, '0')"_qs, {-12.5}, u"00000000000000012.5"_qs);
        row("lpad cut text", u"SELECT lpad('abcdef', 3)"_qs, {}, u"abc"_qs);
        // A text longer than the width loses its right end, in lpad as well: 123456789 cut to 7
        // keeps the leading digits.
        row("lpad cut number", u"SELECT lpad(123456789, 7, 0)"_qs, {}, u"1234567"_qs);
        row("rpad cut", u"SELECT rpad('abcdef', 4, ' ')"_qs, {}, u"abcd"_qs);
        row("rpad text", u"SELECT rpad('PDV10', 7, ' ')"_qs, {}, u"PDV10  "_qs);
        // The number becomes text without its trailing zero, so 5.50 is the three characters 5.5
        // and one x fills the width of 4.
        row("rpad number", u"SELECT rpad(5.50, 4, 'x')"_qs, {}, u"5.5x"_qs);
        row("lpad multi-char pad", u"SELECT lpad('ab', 5, 'xy')"_qs, {}, u"xyxab"_qs);
        row("rpad multi-char pad", u"SELECT rpad('ab', 5, 'xy')"_qs, {}, u"abxyx"_qs);
        row("lpad null text", u"SELECT lpad(?, 5, '0')"_qs, {nullText}, kNull);
        row("lpad null number", u"SELECT lpad(?, 5, 0)"_qs, {nullFloat}, kNull);
        row("rpad null", u"SELECT rpad(?, 5, ' ')"_qs, {nullText}, kNull);
        // Here "ção" is three characters but five bytes in UTF-8; counting bytes would find the
        // width of 5 already filled and add no stars.
        row("lpad accented counts characters", u"SELECT lpad('ção', 5, '*')"_qs, {}, u"**ção"_qs);
        row("rpad accented param", u"SELECT rpad(?, 12, '.')"_qs, {u"São Paulo"_qs}, u"São Paulo..."_qs);
        row("rpad accented cut", u"SELECT rpad(?, 3)"_qs, {u"açúcar"_qs}, u"açú"_qs);
        // Oracle treats empty text as null, so a zero width gives null where PostgreSQL's own lpad
        // gives empty text.
        row("lpad width 0 is null", u"SELECT lpad('abc', 0)"_qs, {}, kNull, u""_qs);
        row("lpad empty text is null", u"SELECT lpad(?, 3, 'x')"_qs, {u""_qs}, kNull, u"xxx"_qs);

        // substr
        row("substr number", u"SELECT substr(12345.0, 2, 3)"_qs, {}, u"234"_qs);
        row("substr real 5.0", u"SELECT substr(5.0, 1)"_qs, {}, u"5"_qs);
        row("substr float param", u"SELECT substr(?, 1, 3)"_qs, {2.5}, u"2.5"_qs);
        row("substr text", u"SELECT substr('abcdef', 2, 3)"_qs, {}, u"bcd"_qs);
        row("substr accented", u"SELECT substr('ação', 2, 2)"_qs, {}, u"çã"_qs);
        // Oracle reads start 0 as 1. PostgreSQL counts position 0 as a place before the text, so a
        // length of 2 covers positions 0 and 1 and only "a" is left.
        row("substr start 0", u"SELECT substr('abcdef', 0, 2)"_qs, {}, u"ab"_qs, u"a"_qs);
        // A negative start counts from the end in Oracle. PostgreSQL's built-in begins that many
        // places before the text instead, and without a length returns all of it.
        row("substr negative start", u"SELECT substr('abcdef', -2)"_qs, {}, u"ef"_qs, u"abcdef"_qs);
        row("substr negative start len", u"SELECT substr('abcdef', -3, 2)"_qs, {}, u"de"_qs, u""_qs);
        row("substr past end", u"SELECT substr('abc', 5)"_qs, {}, kNull, u""_qs);
        row("substr null", u"SELECT substr(?, 1, 2)"_qs, {nullText}, kNull);
        // 1310100 is padded to 01310100, then split into characters 1 to 5 and 6 to 8 around the
        // dash. Without the padding the lost leading zero would shift both parts.
        row("postal code", u"SELECT concat(concat(substr(lpad(?, 8, 0), 1, 5), '-'), substr(lpad(?, 8, 0), 6, 3))"_qs,
            {1310100.0, 1310100.0}, u"01310-100"_qs);
        // The null passes through lpad and substr, but concat skips null parts, so the dash alone
        // remains.
        row("postal code null",
            u"SELECT concat(concat(substr(lpad(?, 8, 0), 1, 5), '-'), substr(lpad(?, 8, 0), 6, 3))"_qs,
            {nullFloat, nullFloat}, u"-"_qs);
        row("unit price", u"SELECT concat(concat(substr(lpad(?, 7, 0), 1, 5), '.'), substr(lpad(?, 7, 0), 6, 2))"_qs,
            {1234.0, 1234.0}, u"00012.34"_qs);

        // nvl
        row("nvl null number", u"SELECT nvl(?, 0)"_qs, {nullFloat}, u"0"_qs);
        row("nvl number", u"SELECT nvl(?, 0)"_qs, {2.5}, u"2.5"_qs);
        row("nvl null text", u"SELECT nvl(?, '999')"_qs, {nullText}, u"999"_qs);
        row("nvl empty text", u"SELECT nvl(?, 'x')"_qs, {u""_qs}, u"x"_qs);
        row("nvl blank trimmed", u"SELECT nvl(trim(?), 'd')"_qs, {u"   "_qs}, u"d"_qs);
        row("nvl to_char null", u"SELECT rpad(substr(nvl(to_char(?), '999'), 1, 10), 10, ' ')"_qs, {nullInt},
            u"999       "_qs);
        row("nvl to_char value", u"SELECT rpad(substr(nvl(to_char(?), '999'), 1, 10), 10, ' ')"_qs, {LL(12)},
            u"12        "_qs);

        // decode
        row("decode key 0", u"SELECT decode(?, 0, 111, ?)"_qs, {LL(0), LL(7)}, u"111"_qs);
        row("decode other key", u"SELECT decode(?, 0, 111, ?)"_qs, {LL(7), LL(7)}, u"7"_qs);
        row("decode text", u"SELECT decode(?, 'A', 'Ativo', 'Inativo')"_qs, {u"A"_qs}, u"Ativo"_qs);
        row("decode text default", u"SELECT decode(?, 'A', 'Ativo', 'Inativo')"_qs, {u"B"_qs}, u"Inativo"_qs);
        // Unlike the = operator, decode takes two nulls as equal.
        row("decode null matches null", u"SELECT decode(?, NULL, 'none', 'some')"_qs, {nullInt}, u"none"_qs);
        row("decode no default", u"SELECT decode(3, 1, 'one', 2, 'two')"_qs, {}, kNull);
        row("decode 4 pairs", u"SELECT decode(4, 1, 'a', 2, 'b', 3, 'c', 4, 'd', 'z')"_qs, {}, u"d"_qs);
        row("decode 4 pairs default", u"SELECT decode(9, 1, 'a', 2, 'b', 3, 'c', 4, 'd', 'z')"_qs, {}, u"z"_qs);
        row("decode real key", u"SELECT decode(1.0, 1, 'yes', 'no')"_qs, {}, u"yes"_qs);

        // to_char of numbers
        row("to_char numeric 25000.0", u"SELECT to_char(25000.0)"_qs, {}, u"25000"_qs);
        row("to_char float", u"SELECT to_char(?)"_qs, {2.5}, u"2.5"_qs);
        row("to_char negative fraction", u"SELECT to_char(?)"_qs, {-0.5}, u"-0.5"_qs);
        row("to_char integer", u"SELECT to_char(?)"_qs, {LL(12)}, u"12"_qs);
        row("to_char float noise", u"SELECT to_char(0.1 + 0.2)"_qs, {}, u"0.3"_qs);
        // 15 significant digits just below a power of ten: the same text on every platform.
        row("to_char 15 digits below 1e-6", u"SELECT to_char(?)"_qs, {0.000000999999999999999},
            u"0.000000999999999999999"_qs);
        // Five digits before the point and ten after are exactly 15, so nothing may be rounded
        // here; one digit fewer would turn the text into 100000.
        row("to_char 15 digits below 1e5", u"SELECT to_char(?)"_qs, {99999.9999999999}, u"99999.9999999999"_qs);
        row("to_char 15 digits below 1e10", u"SELECT to_char(?)"_qs, {9999999999.99999}, u"9999999999.99999"_qs);
        // A number format keeps one place for the sign, blank when the number is not negative, so
        // '09' gives three characters. FM, further down, removes that blank.
        row("to_char 09", u"SELECT to_char(?, '09')"_qs, {LL(5)}, u" 05"_qs);
        row("to_char 09 real", u"SELECT to_char(5.0, '09')"_qs, {}, u" 05"_qs);
        row("to_char 09 negative", u"SELECT to_char(-5, '09')"_qs, {}, u"-05"_qs);
        row("to_char 00", u"SELECT to_char(7, '00')"_qs, {}, u" 07"_qs);
        row("to_char 0009", u"SELECT to_char(42, '0009')"_qs, {}, u" 0042"_qs);
        row("to_char FM09", u"SELECT to_char(5, 'FM09')"_qs, {}, u"05"_qs);
        // Three digit places and the sign make four characters; the minus stands directly before
        // the first digit, after the blanks.
        row("to_char 999 negative", u"SELECT to_char(-5, '999')"_qs, {}, u"  -5"_qs);
        row("to_char 9,999.99", u"SELECT to_char(1234.5, '9,999.99')"_qs, {}, u" 1,234.50"_qs);
        row("to_char rounds", u"SELECT to_char(2.345, '9.99')"_qs, {}, u" 2.35"_qs);
        row("to_char company label", u"SELECT concat(concat(concat('(', to_char(?, '09')), ') '), 'ACME')"_qs, {LL(5)},
            u"( 05) ACME"_qs);
        row("to_char text", u"SELECT to_char(?)"_qs, {u"abc"_qs}, u"abc"_qs);

        // to_char of dates
        row("to_char YYYYMMDD date", u"SELECT to_char(?, 'YYYYMMDD')"_qs, {d0305}, u"20240305"_qs);
        row("to_char YYYYMMDD datetime", u"SELECT to_char(?, 'YYYYMMDD')"_qs, {t0305}, u"20240305"_qs);
        row("to_char DDMMYYYY", u"SELECT to_char(?, 'DDMMYYYY')"_qs, {d0305}, u"05032024"_qs);
        row("to_char DDMMYYYYHH24MISS", u"SELECT to_char(?, 'DDMMYYYYHH24MISS')"_qs, {t0305}, u"05032024131415"_qs);
        row("to_char DDMMYYYYHH24MISS date", u"SELECT to_char(?, 'DDMMYYYYHH24MISS')"_qs, {d0305},
            u"05032024000000"_qs);
        // Seconds since midnight, padded to five digits as Oracle does. The built-in for
        // timestamps leaves the padding out.
        row("to_char SSSSS", u"SELECT to_char(?, 'SSSSS')"_qs, {QDateTime(d0305, QTime(0, 0, 5))}, u"00005"_qs,
            u"5"_qs);
        // 13 * 3600 + 14 * 60 + 15 = 47655.
        row("to_char SSSSS afternoon", u"SELECT to_char(?, 'SSSSS')"_qs, {t0305}, u"47655"_qs);
        row("to_char SSSSS date", u"SELECT to_char(?, 'SSSSS')"_qs, {d0305}, u"00000"_qs);
        row("to_char YYYY MM DD", u"SELECT to_char(?, 'YYYY')"_qs, {t0305}, u"2024"_qs);
        row("to_char MM", u"SELECT to_char(?, 'MM')"_qs, {t0305}, u"03"_qs);
        row("to_char DD", u"SELECT to_char(?, 'DD')"_qs, {t0305}, u"05"_qs);
        row("to_char HH24 MI SS", u"SELECT to_char(?, 'HH24 MI SS')"_qs, {t0305}, u"13 14 15"_qs);
        row("to_char ISO", u"SELECT to_char(?, 'YYYY-MM-DD HH24:MI:SS')"_qs, {t0305}, u"2024-03-05 13:14:15"_qs);
        row("to_char slashes", u"SELECT to_char(?, 'DD/MM/YYYY')"_qs, {d0305}, u"05/03/2024"_qs);
        row("to_char date default", u"SELECT to_char(?)"_qs, {d0305}, u"2024-03-05"_qs);
        row("to_char datetime default", u"SELECT to_char(?)"_qs, {t0305}, u"2024-03-05 13:14:15"_qs);
        row("to_char null date", u"SELECT to_char(?, 'YYYYMMDD')"_qs, {nullDate}, kNull);

        // trunc
        row("trunc 1.15", u"SELECT trunc(1.15, 2)"_qs, {}, u"1.15"_qs);
        row("trunc 10.999", u"SELECT trunc(10.999, 2)"_qs, {}, u"10.99"_qs);
        // In binary 1.15 * 100 is 114.99999999999999, so cutting the scaled double would give
        // 1.14. The decimal value has to be cut.
        row("trunc float param", u"SELECT trunc(?, 2)"_qs, {1.15}, u"1.15"_qs);
        row("trunc no digits", u"SELECT trunc(5.7)"_qs, {}, u"5"_qs);
        row("trunc negative", u"SELECT trunc(-5.7)"_qs, {}, u"-5"_qs);
        // Negative digits cut to the left of the point: -2 clears tens and units.
        row("trunc negative digits", u"SELECT trunc(1234.5, -2)"_qs, {}, u"1200"_qs);
        row("trunc cents", u"SELECT trunc(?, 2) * 100"_qs, {12.3456}, u"1234"_qs);
        row("trunc unit price", u"SELECT trunc(? / ?, 2) * 100"_qs, {100.0, 3.0}, u"3333"_qs);
        row("trunc datetime", u"SELECT trunc(?)"_qs, {t0305}, u"2024-03-05"_qs);
        row("trunc date", u"SELECT trunc(?)"_qs, {d0305}, u"2024-03-05"_qs);
        row("to_char trunc datetime", u"SELECT to_char(trunc(?), 'DDMMYYYYHH24MISS')"_qs, {t0305},
            u"05032024000000"_qs);

        // round: decimal, half away from zero, as Oracle's NUMBER (mend 1: the
        // double 2.12345 * 10000 is 21234.4999... in binary)
        row("mend 1: round five decimals half away", u"SELECT round(? * 10000)"_qs, {2.12345}, u"21235"_qs);
        row("mend 1: round six decimals", u"SELECT round(? * 10000)"_qs, {2.123456}, u"21235"_qs);
        row("mend 1: round negative half away", u"SELECT round(? * 10000)"_qs, {-2.12345}, u"-21235"_qs);
        row("mend 1: round below half", u"SELECT round(? * 10000)"_qs, {2.123449}, u"21234"_qs);
        // The double nearest to 1.005 lies just below it, so rounding the binary value would give
        // 1. The half is judged on the decimal text of the number.
        row("round 1.005 to 2", u"SELECT round(?, 2)"_qs, {1.005}, u"1.01"_qs);
        row("round carry", u"SELECT round(?, 2)"_qs, {9.995}, u"10"_qs);
        row("round half to 0 digits", u"SELECT round(0.5)"_qs, {}, u"1"_qs);
        row("round negative digits", u"SELECT round(1250, -2)"_qs, {}, u"1300"_qs);
        // The result must be a plain 0, without the minus sign a double could keep.
        row("round to zero", u"SELECT round(-0.4)"_qs, {}, u"0"_qs);
        row("round integer", u"SELECT round(7)"_qs, {}, u"7"_qs);
        // The result, 1e20, is beyond the range of a 64-bit integer, so rounding cannot go through
        // one.
        row("round large", u"SELECT round(? * 10000)"_qs, {1e16}, u"100000000000000000000"_qs);
        row("round null", u"SELECT round(?)"_qs, {nullOf(QMetaType::Double)}, kNull);

        // add_months / add_days
        row("add_months 30 Jun -3", u"SELECT add_months(?, -3)"_qs, {QDate(2024, 6, 30)}, u"2024-03-31"_qs);
        // The 15th is not a month end and keeps its day. The row above starts on the last day of
        // June and therefore lands on the last day of March.
        row("add_months 15 May -3", u"SELECT add_months(?, -3)"_qs, {QDate(2024, 5, 15)}, u"2024-02-15"_qs);
        // February has no 31st, so the day is brought back to the month's last one. The next row
        // shows the other direction: from 29 February, a month end, to 31 March.
        row("add_months 31 Jan +1", u"SELECT add_months(?, 1)"_qs, {QDate(2024, 1, 31)}, u"2024-02-29"_qs);
        row("add_months 29 Feb +1", u"SELECT add_months(?, 1)"_qs, {QDate(2024, 2, 29)}, u"2024-03-31"_qs);
        row("add_months 31 Mar -1", u"SELECT add_months(?, -1)"_qs, {QDate(2024, 3, 31)}, u"2024-02-29"_qs);
        row("add_months across year", u"SELECT add_months(?, -1)"_qs, {QDate(2024, 1, 15)}, u"2023-12-15"_qs);
        row("add_months bigint param", u"SELECT add_months(?, ?)"_qs, {QDate(2024, 6, 30), LL(-3)}, u"2024-03-31"_qs);
        row("add_months keeps time", u"SELECT add_months(?, 1)"_qs, {QDateTime(QDate(2024, 2, 29), QTime(10, 11, 12))},
            u"2024-03-31 10:11:12"_qs);
        row("add_months null", u"SELECT add_months(?, 1)"_qs, {nullDate}, kNull);
        row("add_days minus one", u"SELECT add_days(?, -1)"_qs, {QDate(2024, 3, 1)}, u"2024-02-29"_qs);
        row("add_days datetime", u"SELECT add_days(?, -1)"_qs, {QDateTime(QDate(2024, 3, 1), QTime(10, 0))},
            u"2024-02-29 10:00:00"_qs);
        row("add_days year end", u"SELECT add_days(?, 1)"_qs, {QDate(2024, 12, 31)}, u"2025-01-01"_qs);
        // Fractions of a day count as time: 0.5 is twelve hours, from 10:00 to 22:00.
        row("add_days half day", u"SELECT add_days(?, 0.5)"_qs, {QDateTime(QDate(2024, 3, 1), QTime(10, 0))},
            u"2024-03-01 22:00:00"_qs);

        // concat and the other built-ins
        row("concat null part", u"SELECT concat(?, '-')"_qs, {nullText}, u"-"_qs);
        row("concat numeric", u"SELECT concat(25000.0, 'x')"_qs, {}, u"25000x"_qs);
        row("concat float param", u"SELECT concat('a', ?, 'b')"_qs, {2.5}, u"a2.5b"_qs);
        row("concat integer param", u"SELECT concat(?, '-')"_qs, {LL(7)}, u"7-"_qs);
        row("concat all null", u"SELECT concat(?, ?)"_qs, {nullText, nullText}, kNull);
        row("replace removes", u"SELECT replace(replace(?, ';', ''), ':', '')"_qs, {u"a;b:c"_qs}, u"abc"_qs);
        // Oracle takes a null replacement as "remove the match"; the built-in returns null as soon
        // as one argument is null.
        row("replace null replacement", u"SELECT replace('a;b', ';', NULL)"_qs, {}, u"ab"_qs, kNull);
        row("contact cleanup", u"SELECT trim(replace(replace(?, chr(10), ''), chr(13), ''))"_qs, {u"  x\r\n "_qs},
            u"x"_qs);
        // SQLite's own upper() changes ASCII letters only, so this row fails if the registered
        // version is not the one called.
        row("upper accented", u"SELECT upper(?)"_qs, {u"ação"_qs}, u"AÇÃO"_qs);
        row("abs", u"SELECT abs(?)"_qs, {-2.5}, u"2.5"_qs);
        row("chr", u"SELECT chr(65)"_qs, {}, u"A"_qs);
        // The number is measured as its text, "5", not as "5.0".
        row("length number", u"SELECT length(5.0)"_qs, {}, u"1"_qs);
        row("length accented", u"SELECT length('ação')"_qs, {}, u"4"_qs);
        row("dual", u"SELECT dummy FROM dual"_qs, {}, u"X"_qs);
        // The setup installs dual twice on either backend, so a count of 1 also shows that the
        // second pass added no row.
        row("dual one row", u"SELECT count(*) FROM dual"_qs, {}, u"1"_qs);

        // Mended: SQLite keeps whatever bytes it is given (PostgreSQL only
        // valid UTF-8). Each byte outside a well-formed sequence counts as one
        // character, as the export writes it (one U+FFFD each), so widths made
        // here hold in the file. Results in hex: the bytes themselves stay.
        if (!isPostgres()) {
            // Bytes 41 and 20 are two characters; the cut sequences E2 82 and F0 9F 98 count two
            // and three, and the stray 80 one: 8 in all.
            row("mend 7: length, cut sequence and stray byte", u"SELECT length(CAST(X'41E2822080F09F98' AS TEXT))"_qs,
                {}, u"8"_qs);
            // ED A0 80 would encode a surrogate and C0 AF is an overlong form. Neither is
            // well-formed UTF-8, so their five bytes count one by one.
            row("mend 7: length, surrogate and overlong forms", u"SELECT length(CAST(X'EDA080C0AF' AS TEXT))"_qs, {},
                u"5"_qs);
            // Sequences of two, three and four bytes, each counted as a single character.
            row("mend 7: length, valid sequences stay one", u"SELECT length(CAST(X'C3A7E282ACF09F9880' AS TEXT))"_qs,
                {}, u"3"_qs);
            // A zero byte is an ordinary character and must not end the text, as it would in a C
            // string.
            row("mend 7: length, NUL is one", u"SELECT length(CAST(X'410042' AS TEXT))"_qs, {}, u"3"_qs);
            // 41, E2 and 82 count as three characters, so two dots (2E) reach the width of 5.
            row("mend 7: rpad", u"SELECT hex(rpad(CAST(X'41E282' AS TEXT), 5, '.'))"_qs, {}, u"41E2822E2E"_qs);
            row("mend 7: lpad", u"SELECT hex(lpad(CAST(X'80' AS TEXT), 3, '0'))"_qs, {}, u"303080"_qs);
            // The cut counts the same way: F0, 9F, 98 and 41 are the first four characters.
            row("mend 7: lpad cut", u"SELECT hex(lpad(CAST(X'F09F98414243' AS TEXT), 4))"_qs, {}, u"F09F9841"_qs);
            row("mend 7: rpad with NUL", u"SELECT hex(rpad(CAST(X'4100' AS TEXT), 3, '.'))"_qs, {}, u"41002E"_qs);
            row("mend 7: substr", u"SELECT hex(substr(CAST(X'8041E28242' AS TEXT), 2, 3))"_qs, {}, u"41E282"_qs);
            row("mend 7: substr from the end", u"SELECT hex(substr(CAST(X'41FF80' AS TEXT), -2))"_qs, {}, u"FF80"_qs);
            // E2 and 82 take positions 1 and 2 and A position 3, so B is found at 4, in step with
            // length and substr.
            row("mend 7: instr", u"SELECT instr(CAST(X'E2824142' AS TEXT), 'B')"_qs, {}, u"4"_qs);
            row("mend 7: instr not found", u"SELECT instr(CAST(X'E28241' AS TEXT), 'B')"_qs, {}, u"0"_qs);
            row("mend 7: trim", u"SELECT hex(trim(CAST(X'20FF8020' AS TEXT)))"_qs, {}, u"FF80"_qs);
            // upper and lower write U+FFFD themselves; a leading U+FEFF stays.
            row("mend 7: upper", u"SELECT hex(upper(CAST(X'EFBBBF61E282' AS TEXT)))"_qs, {},
                u"EFBBBF41EFBFBDEFBFBD"_qs);
        }
    }

    void functions()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QString, expected);
        QFETCH(QString, pgBuiltin);
        if (!m_pg) {
            QCOMPARE(value(sql, params), expected);
            return;
        }
        // pg_catalog is named explicitly because PostgreSQL searches it first when the path leaves
        // it out, and the built-ins would then win in this run too.
        exec(QStringLiteral("SET search_path = orbex_ven, pg_catalog"));
        const QString shadowed = value(sql, params);
        // Both values are fetched and the default path is restored before anything is compared.
        // QCOMPARE returns on failure, and a comparison in between could leave the changed path to
        // the next case.
        exec(QStringLiteral("SET search_path = pg_catalog, orbex_ven"));
        const QString builtin = value(sql, params);
        QCOMPARE(shadowed, expected);
        // Tests for null and not for empty, since empty text is a valid answer of a built-in.
        QCOMPARE(builtin, pgBuiltin.isNull() ? expected : pgBuiltin);
    }

    // With the clock fixed, results can be compared to the second, also through trunc and
    // add_days: 6 May less one day is 20240505.
    void serverNowFixed()
    {
        setClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        QCOMPARE(value(u"SELECT to_char(server_now(), 'DDMMYYYYHH24MISS')"_qs), u"06052024070809"_qs);
        QCOMPARE(value(u"SELECT to_char(trunc(server_now()), 'YYYYMMDD')"_qs), u"20240506"_qs);
        QCOMPARE(value(u"SELECT server_now()"_qs), u"2024-05-06 07:08:09"_qs);
        QCOMPARE(value(u"SELECT to_char(add_days(trunc(server_now()), -1), 'YYYYMMDD')"_qs), u"20240505"_qs);
        setClock(QDateTime());
    }

    void serverNowReal()
    {
        // Does not count on the previous test having reset the clock, as a failed comparison there
        // returns before its last line.
        setClock(QDateTime());
        const QString now = value(u"SELECT to_char(server_now(), 'YYYY-MM-DD HH24:MI:SS')"_qs);
        const QDateTime got = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(got.isValid(), qPrintable(now));
        // PostgreSQL: the server's local time (its TimeZone); SQLite: this process's local time.
        QDateTime reference = QDateTime::currentDateTime();
        // The server may run in another time zone than this process, so its own localtimestamp is
        // the measure.
        if (m_pg)
            reference = QDateTime::fromString(value(u"SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"_qs),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The two times are read one after the other, so a difference of up to five seconds is
        // accepted in either direction.
        QVERIFY2(qAbs(got.secsTo(reference)) <= 5, qPrintable(now + u" vs "_qs + reference.toString(Qt::ISODate)));
    }

    // Wrong arguments must end in a database error, which value() returns as text starting with
    // "<": a pad width that is no number, then a number format applied to letters.
    void errors()
    {
        QVERIFY(value(u"SELECT lpad('a', 'x')"_qs).startsWith(u"<"_qs));
        QVERIFY(value(u"SELECT to_char('abc', '09')"_qs).startsWith(u"<"_qs));
        // SQLite rejects an unknown date format element, as Oracle does (PostgreSQL copies it).
        if (!m_pg)
            QVERIFY(value(u"SELECT to_char(?, 'YYYYBAD')"_qs, {QDate(2024, 1, 1)}).startsWith(u"<"_qs));
    }
};

// Runs with a QCoreApplication, which Qt needs to load the SQL driver plugins, and without a
// display.
QTEST_GUILESS_MAIN(TestOracleFunctions)
#include "tst_oraclefunctions.moc"
