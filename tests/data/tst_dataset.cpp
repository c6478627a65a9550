/*
 * Runs queries, read cursors, transactions and the item model against a small database, and
 * compares what they hand over with what is stored afterwards. Before each case init builds a
 * TestDb with two tables, and cached() and stored() both work on its admin connection. Edits made
 * through a cached query stay in memory until applyUpdates sends them, and stored() then reads the
 * table with a statement of its own. Where backends differ, the tests ask TestDb::can() and skip
 * or expect another result.
 */
#include "data/dberror.h"
#include "data/query.h"
#include "data/querymodel.h"
#include "data/readcursor.h"
#include "testdb.h"
#include <QtTest>
#include <QSqlError>

// The _data slots run before init, when m_db is still empty, so they may use static functions of
// TestDb such as backend() and can() but not the database itself.
class TestDataset : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

    // Both items have id1 = 1, so id1 alone does not identify a row and the tests on keys need the
    // pair. Both also join to group 1.
    void createItems()
    {
        m_db->createSchema(QStringLiteral("orbex_ven"));
        m_db->exec(QStringLiteral("CREATE TABLE orbex_ven.t_item (id1 INTEGER NOT NULL, id2 INTEGER NOT NULL, "
                                  "name VARCHAR(40) NOT NULL, qty NUMERIC, PRIMARY KEY (id1, id2))"));
        m_db->exec(QStringLiteral("CREATE TABLE orbex_ven.t_group (id INTEGER PRIMARY KEY, label VARCHAR(20))"));
        m_db->exec(QStringLiteral("INSERT INTO orbex_ven.t_item VALUES (1, 1, 'one', 1.5)"));
        m_db->exec(QStringLiteral("INSERT INTO orbex_ven.t_item VALUES (1, 2, 'two', 2)"));
        m_db->exec(QStringLiteral("INSERT INTO orbex_ven.t_group VALUES (1, 'first')"));
    }

    // Rows of the item table as "id1/id2/name/qty", in key order.
    QStringList stored()
    {
        // The read goes through the same connection as the writes, so it also sees changes of a
        // transaction not yet committed. A null quantity leaves its part empty, as in 3/4/three/.
        return rowsAsText(m_db->admin(),
                          QStringLiteral("select id1, id2, name, qty from orbex_ven.t_item order by id1, id2"));
    }

    // The query is returned unopened, so a test can still set its handlers, update table and key
    // fields. It refers to m_db's connection and must be released before cleanup.
    std::unique_ptr<Query> cached(const QString &sql)
    {
        auto q = std::make_unique<Query>(&m_db->admin());
        q->setCachedUpdates(true);
        q->setSql(sql);
        return q;
    }

private slots:
    void init()
    {
        ORBEX_REQUIRE_BACKEND();
        m_db = std::make_unique<TestDb>(TestDb::CompatOnly);
        createItems();
    }
    // Qt Test calls this after a failure too, so the next case does not inherit a half-changed
    // database.
    void cleanup() { m_db.reset(); }

    void repeatedParameterTakesOneValue()
    {
        // :k stands twice in the text but is one parameter, which makes two in all with :other. It
        // is found as K, so the case of the name does not matter. With k = 1 and other = 2 the
        // condition holds for items 1/1 and 1/2, hence the count of 2.
        Query q(&m_db->admin());
        q.setSql(QStringLiteral(
            "select count(*) as n from orbex_ven.t_item\n where id1 = :k and (id2 = :k or id2 = :other)"));
        QCOMPARE(q.params().size(), 2);
        q.paramByName(QStringLiteral("K")).setAsFloat(1);
        q.paramByName(QStringLiteral("other")).setAsInteger(2);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(), 2);
    }

    // The text is read once, when set: a condition added later joins the
    // parameters, values already set stay, and a :name inside a literal or
    // a comment of the condition is text, not a parameter.
    void composedStatement()
    {
        // The order is set before the condition, yet the composed text puts WHERE before ORDER BY:
        // the markers fix the places, not the order of the calls. k gets its value before the
        // condition exists, so the open below also shows that setWhere kept it.
        Query q(&m_db->admin());
        q.setClauseMarkers(QStringLiteral("/* where */"), QStringLiteral("/* order */"));
        q.setSql(QStringLiteral("select * from (\nselect id2, name from orbex_ven.t_item where id1 = :k\n) s"));
        q.paramByName(QStringLiteral("k")).setAsInteger(1);
        q.setOrderBy(QStringLiteral("id2 desc"));
        q.setWhere(QStringLiteral("name <> ':x' /* :y */ and name <> :other"));
        QStringList names;
        for (const Param &p : q.params())
            names << p.name();
        QCOMPARE(names, (QStringList{QStringLiteral("k"), QStringLiteral("other")}));
        // x occurs only inside the quoted literal, so asking for it fails like any unknown name.
        QVERIFY_THROWS_EXCEPTION(DbError, q.paramByName(QStringLiteral("x")));
        QCOMPARE(q.sqlText(),
                 QStringLiteral("select * from (\nselect id2, name from orbex_ven.t_item where id1 = :k\n) s\n"
                                "/* where */\nWHERE name <> ':x' /* :y */ and name <> :other\n"
                                "/* order */\nORDER BY id2 desc"));
        q.paramByName(QStringLiteral("other")).setAsString(QStringLiteral("two"));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.field(1).asString(), QStringLiteral("one"));

        // Without the condition, in the order: both rows, the last first.
        q.setWhere(QString());
        // Clearing the condition also removes its parameter, which leaves k alone, still with the
        // value 1. The query is opened again without a close in between.
        QCOMPARE(q.params().size(), 1);
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.field(1).asString(), QStringLiteral("two"));

        // A new base text drops the clauses; the markers stay.
        q.setSql(QStringLiteral("select 1 one from dual"));
        QCOMPARE(q.sqlText(), QStringLiteral("select 1 one from dual\n/* where */\n/* order */"));
        q.open();
        QCOMPARE(q.field(0).asInteger(), 1);
    }

    void fieldNamesAsOracleReportsThem()
    {
        // An unquoted name or alias is reported in upper case, and the quoted alias keeps its
        // case.
        Query q(&m_db->admin());
        q.setSql(QStringLiteral("select name, qty as Quantity, name \"Mixed\" from orbex_ven.t_item"));
        q.open();
        QCOMPARE(q.field(0).fieldName(), QStringLiteral("NAME"));
        QCOMPARE(q.field(1).fieldName(), QStringLiteral("QUANTITY"));
        QCOMPARE(q.field(2).fieldName(), QStringLiteral("Mixed"));
        // Addresses are compared: a lookup in any case must return the query's own Field, not a
        // copy.
        QCOMPARE(&q.fieldByName(QStringLiteral("quantity")), &q.field(1));
        QVERIFY_THROWS_EXCEPTION(DbError, q.fieldByName(QStringLiteral("nope")));
    }

    void typedParametersAndReads()
    {
        // Each value has to come back as its type. The string with a quote and a semicolon would
        // break the statement if it were pasted into the text unescaped, and the cleared parameter
        // must arrive as null for nvl to replace it with 'null'.
        Query q(&m_db->admin());
        q.setSql(QStringLiteral(
            "select :f as f, :i as i, to_char(:d, 'YYYYMMDD') as d, :s as s, nvl(:n, 'null') as n from dual"));
        q.paramByName(QStringLiteral("f")).setAsFloat(1.25);
        q.paramByName(QStringLiteral("i")).setAsInteger(42);
        q.paramByName(QStringLiteral("d")).setAsDate(QDate(2024, 2, 29));
        q.paramByName(QStringLiteral("s")).setAsString(QStringLiteral("a'b;c"));
        q.paramByName(QStringLiteral("n")).clear();
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("F")).asFloat(), 1.25);
        QCOMPARE(q.fieldByName(QStringLiteral("I")).asInteger(), 42);
        QCOMPARE(q.fieldByName(QStringLiteral("D")).asString(), QStringLiteral("20240229"));
        QCOMPARE(q.fieldByName(QStringLiteral("S")).asString(), QStringLiteral("a'b;c"));
        QCOMPARE(q.fieldByName(QStringLiteral("N")).asString(), QStringLiteral("null"));
    }

    void browseLocateAndForwardOnly()
    {
        Query q(&m_db->admin());
        q.setSql(QStringLiteral("select id1, id2, name from orbex_ven.t_item order by id2"));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        // Both values must match in the same row. id1 = 1 fits either item and id2 = 2 picks the
        // second, which becomes the current row, as the name read next shows.
        QVERIFY(q.locate({QStringLiteral("ID1"), QStringLiteral("id2")}, {1, 2}));
        QCOMPARE(q.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("two"));
        QVERIFY(!q.locate({QStringLiteral("ID2")}, {9}));

        ReadCursor f(&m_db->admin());
        // The cursor takes its text from the query, so both read the same rows in the same order.
        f.setSql(q.sqlText());
        f.open();
        QStringList names;
        for (; !f.eof(); f.next())
            names << f.fieldByName(QStringLiteral("NAME")).asString();
        QCOMPARE(names, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QVERIFY(!f.isEmpty());
        // A cursor is for reading, so writing to one of its fields raises an error instead of
        // being ignored.
        QVERIFY_THROWS_EXCEPTION(DbError, f.field(0).setValue(1));

        ReadCursor empty(&m_db->admin());
        empty.setSql(QStringLiteral("select name from orbex_ven.t_item where id1 = 99"));
        empty.open();
        QVERIFY(empty.isEmpty());
        // An empty result is at its end straight after open. eof alone cannot tell this from a
        // result that has been read through, which is why isEmpty is checked beside it.
        QVERIFY(empty.eof());
        // A result of one row read to its end was not empty.
        ReadCursor one(&m_db->admin());
        one.setSql(QStringLiteral("select name from orbex_ven.t_item where id2 = 2"));
        one.open();
        one.next();
        QVERIFY(one.eof());
        QVERIFY(!one.isEmpty());
    }

    // Forward-only reads go straight to the database's own library; they must
    // give the fields, values and texts that the driver's buffered read gives.
    void forwardOnlyReadsAsBuffered_data()
    {
        QTest::addColumn<QString>("sql");
        // The casts and types in these statements are PostgreSQL's own, so the rows are added for
        // that backend alone.
        if (TestDb::backend() == Backend::PostgreSQL) {
            // Nulls fall in the second row for p and q, and in the first for r and the quoted
            // alias. A column's type must therefore come from the result's description and not
            // from whichever value is read first.
            QTest::newRow("each type read past the driver") << QStringLiteral(
                "select id1::int2 a, id2::int4 b, -id2::int8 c, id2::int8 d, qty::numeric(10, 2) e, qty f,\n"
                "       (qty / 3)::float8 g, id2 = 1 h, date '2024-03-01' + id2 i, name::varchar(5) j,\n"
                "       name::char(5) k, name || 'ção' l, name::name m, 'NaN'::numeric n, 'Infinity'::float8 o,\n"
                "       case when id2 = 2 then null else id1 end p, case when id2 = 2 then null else qty end q,\n"
                "       case when id2 = 1 then null else date '2024-03-01' end r,\n"
                "       case when id2 = 1 then null else name end \"Quoted Alias\"\n"
                "  from orbex_ven.t_item order by id2");
            // These types are mixed with a plain name column, so one row combines columns taken
            // from the driver with one that can be read directly.
            QTest::newRow("types the driver reads") << QStringLiteral(
                "select name, timestamp '2024-03-01 10:20:30' + id2 * interval '1 day' t, '\\x00ff'::bytea b,\n"
                "       time '10:20' c, 'now'::regproc::oid o from orbex_ven.t_item order by id2");
            QTest::newRow("parameters") << QStringLiteral(
                "select name, :i + 1 n, :f * 2 f, :d d, :s || name s, :z z from orbex_ven.t_item order by id2");
        }
        QTest::newRow("declared columns")
            << QStringLiteral("select id1, id2, name, qty from orbex_ven.t_item order by id2");
        // Column x is null in the first row and 2 * 1.5 = 3 in the second, so its type is not
        // known from the first value.
        QTest::newRow("expressions, null first") << QStringLiteral(
            "select case when id2 = 1 then null else id2 * 1.5 end x, id2 || '' y, 'a''b' \"Quoted Alias\",\n"
            "       cast(null as text) z, qty / 3 third from orbex_ven.t_item order by id2");
        // The first row's value types the column: a later text reads as a number.
        if (TestDb::can().typesColumnsByFirstValue)
            QTest::newRow("number column, text later") << QStringLiteral(
                "select case when id2 = 1 then 7 else '12.50' end v, x'00ff' b from orbex_ven.t_item order by id2");
        // Without rows the field names and types are still compared, because read() lists them
        // before it looks at the first row.
        QTest::newRow("no rows") << QStringLiteral("select id1, name, 1 one from orbex_ven.t_item where id1 = 99");
    }
    void forwardOnlyReadsAsBuffered()
    {
        if (!TestDb::can().streamsRows)
            QSKIP("no direct reader on this backend");
        QFETCH(QString, sql);
        // The parameter is generic so that a Query and a ReadCursor go through exactly the same
        // steps; a difference between the two lists can then only come from the classes.
        auto read = [&](auto &&q) {
            q.setConnection(&m_db->admin());
            q.setSql(sql);
            // The values of the statements that have parameters, one of each kind.
            const auto bind = [&](const char *name, auto set) {
                // The statements use different parameters, and findParam gives null for one that
                // is absent, so one list of values fits them all.
                if (Param *p = q.findParam(QString::fromLatin1(name)))
                    set(*p);
            };
            bind("i", [](Param &p) { p.setAsInteger(41); });
            bind("f", [](Param &p) { p.setAsFloat(1.25); });
            bind("d", [](Param &p) { p.setAsDate(QDate(2024, 2, 29)); });
            bind("s", [](Param &p) { p.setAsString(QStringLiteral("it's ")); });
            bind("z", [](Param &p) { p.setValue(QVariant()); });
            q.open();
            QStringList out;
            // Names and types go in first. That keeps the list from being empty for a result
            // without rows, which the check on the buffered list relies on.
            for (int i = 0; i < q.fieldCount(); ++i)
                out << QStringLiteral("%1 %2").arg(q.field(i).fieldName()).arg(int(q.field(i).dataType()));
            for (; !q.eof(); q.next()) {
                for (int i = 0; i < q.fieldCount(); ++i) {
                    const Field &f = q.field(i);
                    // Asked first: the direct reader answers them before making the row's values.
                    const bool null = f.isNull();
                    QByteArray utf8;
                    bool numeric = false;
                    f.appendUtf8(utf8, &numeric);
                    // A line holds the value's type, the null mark, both texts and both numeric
                    // answers. A reader that gives the right text with the wrong type is caught as
                    // well.
                    out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                               .arg(f.value().metaType().name())
                               .arg(null)
                               .arg(f.isNumeric())
                               .arg(f.asString(), QString::fromUtf8(utf8))
                               .arg(numeric);
                }
            }
            return out;
        };
        try {
            // The buffered read is the reference, and the cursor has to give the same list. It
            // runs to its end before the cursor opens, so the two reads do not overlap.
            const QStringList buffered = read(Query());
            QVERIFY(!buffered.isEmpty());
            QCOMPARE(read(ReadCursor()), buffered);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // SQLite does not close a database with statements still open: closing
    // the connection ends a read in progress; the current row stays readable
    // and the query then ends.
    void closingTheConnectionEndsAnOpenRead()
    {
        if (!TestDb::can().streamsRows)
            QSKIP("no read in progress on this backend");
        ReadCursor q(&m_db->admin());
        q.setSql(QStringLiteral("select name from orbex_ven.t_item order by id2"));
        q.open();
        QCOMPARE(q.field(0).asString(), QStringLiteral("one"));
        // Moves to the second row before the close, so the text checked below must be kept by the
        // cursor itself once the statement is gone.
        q.next();
        m_db->admin().close();
        // A statement still open would make the driver report an error on closing, so a clean last
        // error shows that the read was ended first.
        QVERIFY2(!m_db->admin().db().lastError().isValid(), qPrintable(m_db->admin().db().lastError().text()));
        // The record writer's way too, which asks the ended statement first.
        QByteArray text;
        // Starts as true so that the check below proves appendUtf8 has written the flag: a name is
        // not numeric.
        bool numeric = true;
        q.field(0).appendUtf8(text, &numeric);
        QCOMPARE(text, QByteArray("two"));
        QVERIFY(!numeric);
        QCOMPARE(q.field(0).asString(), QStringLiteral("two"));
        // After the close, moving on gives the end of the result and not an error, although the
        // read was cut off by the connection.
        q.next();
        QVERIFY(q.eof());
        q.close();
        // The connection closed above is used again, so it has to open anew, and both items must
        // still be there.
        QCOMPARE(stored().size(), 2);
    }

    // A statement run on the connection during a read never changes what the
    // read hands over: the read goes on, or (where it holds the session) its
    // next row fails; it never ends early or hands over the other's rows.
    void statementDuringAReadNeverCutsItShort_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("a query") << QStringLiteral("query");
        QTest::newRow("a statement") << QStringLiteral("statement");
        QTest::newRow("a transaction") << QStringLiteral("transaction");
    }
    void statementDuringAReadNeverCutsItShort()
    {
        QFETCH(QString, between);
        Connection &c = m_db->admin();
        ReadCursor q(&c);
        q.setSql(QStringLiteral("select name from orbex_ven.t_item order by id2"));
        q.open();
        QCOMPARE(q.field(0).asString(), QStringLiteral("one"));
        // The other cursor lives in this block alone, so it is destroyed before the outer read
        // goes on.
        if (between == QLatin1String("query")) {
            ReadCursor other(&c);
            other.setSql(QStringLiteral("select label from orbex_ven.t_group"));
            other.open();
            QCOMPARE(other.field(0).asString(), QStringLiteral("first"));
        } else if (between == QLatin1String("statement")) {
            Query other(&c);
            other.setSql(QStringLiteral("update orbex_ven.t_group set label = 'again'"));
            other.execSql();
        } else {
            // The transaction holds no statement: beginning and committing are enough to disturb a
            // read on the same connection.
            Transaction t(c);
            t.commit();
        }
        // Whatever ran in between, the row already fetched stays readable, on backends that go on
        // with the read and on those that lose it.
        QCOMPARE(q.field(0).asString(), QStringLiteral("one"));
        // Where the read does not hold the session, it must deliver the second row and then end as
        // if nothing had happened.
        if (!TestDb::can().readHoldsSession) {
            q.next();
            QCOMPARE(q.field(0).asString(), QStringLiteral("two"));
            q.next();
            QVERIFY(q.eof());
            return;
        }
        try {
            // Where the read holds the session, the rest of the rows is lost. next has to raise
            // that, since an eof without an error would pass a cut result off as a whole one.
            q.next();
            QFAIL(qPrintable(QStringLiteral("the read went on with \"%1\"").arg(q.field(0).asString())));
        } catch (const DbError &e) {
            QCOMPARE(e.operation(), QStringLiteral("fetch"));
            QVERIFY2(e.message().contains(QLatin1String("Query results lost")), qPrintable(e.message()));
        }
        // The cursor stands at its end after the error, so a loop on eof stops even if the caller
        // has handled the exception.
        QVERIFY(q.eof());
    }

    // An error the database raises while producing a row is raised like any
    // other, with the statement: it never looks like the end of the result.
    void fetchErrorIsRaised_data()
    {
        QTest::addColumn<bool>("forwardOnly");
        QTest::addColumn<int>("badRow");
        // The two kinds of read and the three positions of the failing row are combined into six
        // cases.
        for (bool forward : {true, false}) {
            const char *mode = forward ? "forward-only" : "buffered";
            QTest::addRow("%s, first row", mode) << forward << 1;
            QTest::addRow("%s, a middle row", mode) << forward << 2;
            QTest::addRow("%s, last row", mode) << forward << 3;
        }
    }
    void fetchErrorIsRaised()
    {
        QFETCH(bool, forwardOnly);
        QFETCH(int, badRow);
        // Three rows; the bad one fails in an expression of its select list.
        const QString sql = TestDb::rowFailingAtSql(QStringLiteral(":bad"));
        Query buffered;
        ReadCursor cursor;
        QList<int> read;
        QString operation, statement, message;
        bool eof = false;
        // A generic lambda, as Query and ReadCursor are both run through it. The rows read before
        // the error stay in the list, and eof is asked after the handler to see the state the
        // failure leaves.
        auto run = [&](auto &q) {
            q.setConnection(&m_db->admin());
            q.setSql(sql);
            q.paramByName(QStringLiteral("bad")).setAsInteger(badRow);
            try {
                for (q.open(); !q.eof(); q.next())
                    read << q.field(0).asInteger();
            } catch (const DbError &e) {
                operation = e.operation();
                statement = e.sql();
                message = e.message();
            }
            eof = q.eof();
        };
        if (forwardOnly)
            run(cursor);
        else
            run(buffered);
        QVERIFY2(!message.isEmpty(), "the error was swallowed");
        QCOMPARE(statement, sql);
        // The operation may be either: a backend that makes rows ahead of the reader can fail
        // during the open, before next is called.
        QVERIFY2(operation == QLatin1String("open") || operation == QLatin1String("fetch"), qPrintable(operation));
        // A streaming backend hands over rows as they are made; PostgreSQL's
        // driver takes a prepared statement's whole result at once, so its
        // error comes first.
        const bool streamed = forwardOnly && TestDb::can().streamsRows;
        QList<int> expected;
        // With streaming, the rows before the bad one are delivered: a bad third row leaves 1 and
        // 2, a bad first row none. Without streaming the condition is false at once and the list
        // stays empty.
        for (int n = 1; streamed && n < badRow; ++n)
            expected << n;
        QCOMPARE(read, expected);
        QVERIFY(eof);
    }

    void cachedInsertEditDeleteRoundTrip()
    {
        auto q = cached(QStringLiteral("select id1, id2, name, qty from orbex_ven.t_item order by id2"));
        int afterPost = 0;
        // Counts the posts. The insert and the edit make two, and remove must not call the
        // handler.
        q->afterPost = [&](Query &) { ++afterPost; };
        q->open();
        q->insert();
        q->fieldByName(QStringLiteral("ID1")).setValue(2);
        q->fieldByName(QStringLiteral("ID2")).setValue(1);
        q->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("new"));
        q->fieldByName(QStringLiteral("QTY")).setValue(0.5);
        q->post();
        // After the post the new row is the current one, so the row to edit has to be looked up
        // again.
        QVERIFY(q->locate({QStringLiteral("ID2")}, {2}));
        q->edit();
        q->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("TWO"));
        q->post();
        QVERIFY(q->locate({QStringLiteral("NAME")}, {QStringLiteral("one")}));
        q->remove();
        QCOMPARE(afterPost, 2);
        // Nothing reaches the database before apply.
        QCOMPARE(stored(), (QStringList{QStringLiteral("1/1/one/1.5"), QStringLiteral("1/2/two/2")}));
        // The result is the number of rows that failed, so 0 means all were stored. With -1 the
        // errors have no limit, as applyErrorsCountedNotRaised shows.
        QCOMPARE(q->applyUpdates(-1), 0);
        // Until this call the changes still count as pending, even though the table already has
        // them.
        q->commitUpdates();
        QVERIFY(!q->updatesPending());
        QCOMPARE(stored(), (QStringList{QStringLiteral("1/2/TWO/2"), QStringLiteral("2/1/new/0.5")}));
        // Reads the table afresh: two items, one added and one removed, make two again.
        q->open();
        QCOMPARE(q->recordCount(), 2);
    }

    void editAfterApplyFindsTheStoredRow()
    {
        auto q = cached(QStringLiteral("select id1, id2, name, qty from orbex_ven.t_item order by id2"));
        q->open();
        q->insert();
        q->fieldByName(QStringLiteral("ID1")).setValue(3);
        q->fieldByName(QStringLiteral("ID2")).setValue(3);
        q->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("three"));
        q->post();
        // The row is now stored as 3/3. The next edit changes part of its key, so the update must
        // look for 3/3 and write 3/4.
        QCOMPARE(q->applyUpdates(), 0);
        // Edited again before commitUpdates: located by the values just stored.
        q->edit();
        q->fieldByName(QStringLiteral("ID2")).setValue(4);
        q->post();
        QCOMPARE(q->applyUpdates(), 0);
        // The quantity was not set, so it is stored as null and the text ends with the separator.
        QCOMPARE(stored().last(), QStringLiteral("3/4/three/"));
    }

    void updateLocatesByOriginalKeys()
    {
        auto q = cached(QStringLiteral("select i.id1, i.id2, i.name, g.label from orbex_ven.t_item i "
                                       "join orbex_ven.t_group g on g.id = i.id1 order by i.id2"));
        // The statement joins two tables, so the one to write to has to be named.
        q->setUpdateTableName(QStringLiteral("orbex_ven.t_item"));
        q->setKeyFields({QStringLiteral("ID1")});
        // Flags belong to the fields, which exist once the query is open, so they are set in this
        // handler. ID2 joins ID1 as a key, and the empty flags keep LABEL out of the update.
        q->afterOpen = [](Query &ds) {
            SetFlagKey(ds, {QStringLiteral("ID2")});
            SetFlagField(ds, {QStringLiteral("label")}, {});
        };
        q->open();
        QVERIFY(q->fieldByName(QStringLiteral("ID1")).providerFlags() & pfInKey);
        QVERIFY(q->fieldByName(QStringLiteral("ID2")).providerFlags() & pfInKey);
        // NAME is not used to find the row, so a name changed by someone else in the meantime
        // would not stop the update.
        QVERIFY(!(q->fieldByName(QStringLiteral("NAME")).providerFlags() & pfInWhere));

        // Row 1/1: key id2 edited in place, located by its original value.
        q->edit();
        q->fieldByName(QStringLiteral("ID2")).setValue(5);
        q->fieldByName(QStringLiteral("LABEL")).setValue(QVariant());   // joined column: not written
        q->post();
        // Row 1/2 changes second key in the database meanwhile: not touched.
        q->next();
        q->edit();
        q->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("lost"));
        q->post();
        // Runs after the post and before the apply. The pending update still looks for id2 = 2,
        // while the row now has 7, so it finds nothing to change.
        m_db->exec(QStringLiteral("UPDATE orbex_ven.t_item SET id2 = 7 WHERE id2 = 2"));

        // The missing row counts as one error, but the other change is stored all the same: 1/1
        // becomes 1/5.
        QCOMPARE(q->applyUpdates(-1), 1);
        QVERIFY(!q->lastApplyError().isEmpty());
        QCOMPARE(stored(), (QStringList{QStringLiteral("1/5/one/1.5"), QStringLiteral("1/7/two/2")}));
        // The cleared label must not have reached the joined table.
        Query g(&m_db->admin());
        g.setSql(QStringLiteral("select label from orbex_ven.t_group"));
        g.open();
        QCOMPARE(g.field(0).asString(), QStringLiteral("first"));
    }

    void setFlagKeyIsCaseSensitive()
    {
        Query q(&m_db->admin());
        q.setSql(QStringLiteral("select id1, id2, name from orbex_ven.t_item"));
        q.open();
        // The field is called NAME, so the lower case name matches none. No error is raised, but
        // the flags are reset all the same, which leaves the query without a key to find its rows
        // by.
        SetFlagKey(q, {QStringLiteral("name")});
        for (int i = 0; i < q.fieldCount(); ++i) {
            QVERIFY(!(q.field(i).providerFlags() & pfInWhere));
            QVERIFY(!(q.field(i).providerFlags() & pfInKey));
        }
        // Names are handled in turn: NAME has its new flags by the time the unknown one raises the
        // error, and they are not taken back, as the next check shows.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 SetFlagField(q, {QStringLiteral("NAME"), QStringLiteral("missing")}, pfInUpdate));
        QCOMPARE(q.fieldByName(QStringLiteral("NAME")).providerFlags(), ProviderFlags(pfInUpdate));
    }

    void emptyFlagsNotRequired()
    {
        auto q = cached(QStringLiteral("select id1, id2, name, qty from orbex_ven.t_item"));
        q->open();
        // The NOT NULL of the column makes its field required, and post checks that before the
        // database sees the row.
        QVERIFY(q->fieldByName(QStringLiteral("NAME")).required());
        q->insert();
        q->fieldByName(QStringLiteral("ID1")).setValue(3);
        q->fieldByName(QStringLiteral("ID2")).setValue(3);
        // The refused post leaves the row in insert state with its values, so the same row can be
        // posted again below.
        QVERIFY_THROWS_EXCEPTION(DbError, q->post());
        // Unlike SetFlagKey, this finds the field whatever the case of the name. Empty flags also
        // lift the required mark.
        SetFlagField(*q, {QStringLiteral("name")}, {});
        q->post();                        // no longer required
        QCOMPARE(q->applyUpdates(), 1);   // but the column is NOT NULL in the table
        // The failed row remains among the pending changes after the apply; cancelling removes it
        // and leaves the two stored items.
        q->cancelUpdates();
        QCOMPARE(q->recordCount(), 2);
    }

    void cancelUpdatesReverts()
    {
        auto q = cached(QStringLiteral("select id1, id2, name, qty from orbex_ven.t_item order by id2"));
        q->open();
        q->edit();
        q->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("changed"));
        q->post();
        q->next();
        // Removes the second item, reached with next. With the edit before it and the insert after
        // it, each kind of change is pending once, hence the count of 3.
        q->remove();
        q->insert();
        q->fieldByName(QStringLiteral("ID1")).setValue(9);
        q->fieldByName(QStringLiteral("ID2")).setValue(9);
        q->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("x"));
        q->post();
        QCOMPARE(q->changeCount(), 3);
        q->cancelUpdates();
        QVERIFY(!q->updatesPending());
        QCOMPARE(q->recordCount(), 2);
        QVERIFY(q->locate({QStringLiteral("ID2")}, {1}));
        QCOMPARE(q->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("one"));
        // Nothing is left to send, so applying after the cancel has no errors and must leave the
        // table as it was.
        QCOMPARE(q->applyUpdates(), 0);
        QCOMPARE(stored().size(), 2);
    }

    void applyErrorsCountedNotRaised()
    {
        auto q = cached(QStringLiteral("select id1, id2, name from orbex_ven.t_item"));
        q->open();
        for (int k = 0; k < 3; ++k) {
            q->insert();
            q->fieldByName(QStringLiteral("ID1")).setValue(1);
            // k = 0 and k = 1 give the key 1/1, which is already stored, and k = 2 gives 1/3,
            // which is free. Two errors and one new row follow, so the good row must be sent
            // although those before it failed.
            q->fieldByName(QStringLiteral("ID2")).setValue(k == 2 ? 3 : 1);   // two duplicate keys
            q->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("dup"));
            q->post();
        }
        QCOMPARE(q->applyUpdates(-1), 2);
        QCOMPARE(stored().size(), 3);
        auto limited = cached(QStringLiteral("select id1, id2, name from orbex_ven.t_item"));
        limited->open();
        for (int k = 0; k < 2; ++k) {
            limited->insert();
            limited->fieldByName(QStringLiteral("ID1")).setValue(1);
            limited->fieldByName(QStringLiteral("ID2")).setValue(1);
            limited->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("dup"));
            limited->post();
        }
        // Both rows would fail, but with a limit of 0 the first error ends the run and the count
        // stays at 1.
        QCOMPARE(limited->applyUpdates(0), 1);   // stops at the first error
    }

    void rolledBackTransactionLeavesNothing()
    {
        Connection &c = m_db->admin();
        {
            // The destructor of a Transaction that was not committed rolls back. The query is
            // declared after it in the same block and so is destroyed first, before the rollback.
            Transaction t(c);
            QVERIFY(c.inTransaction());
            auto q = cached(QStringLiteral("select id1, id2, name from orbex_ven.t_item"));
            q->open();
            q->insert();
            q->fieldByName(QStringLiteral("ID1")).setValue(5);
            q->fieldByName(QStringLiteral("ID2")).setValue(5);
            q->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("gone"));
            q->post();
            QCOMPARE(q->applyUpdates(), 0);
            // Read on the same connection, inside the transaction, so the new row counts as the
            // third before it is rolled back.
            QCOMPARE(stored().size(), 3);
        }   // not committed
        QVERIFY(!c.inTransaction());
        QCOMPARE(stored().size(), 2);
        // The connection must be able to begin again after the rollback. This time it is driven
        // directly, without the Transaction object, and committed.
        c.startTransaction();
        m_db->exec(QStringLiteral("DELETE FROM orbex_ven.t_item"));
        c.commit();
        QCOMPARE(stored().size(), 0);
    }

    void openOnDemandFailsWithoutSettings()
    {
        // A connection without settings cannot be opened on demand. The query reports this, and
        // the connection must not be left looking open.
        Connection none;
        Query q(&none);
        q.setSql(QStringLiteral("select 1 from dual"));
        QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        QVERIFY(!none.isOpen());
        Connection later;
        later.setDatabase(m_db->server());
        later.setUserName(m_db->user());
        int connects = 0;
        // The connection is not opened here. The query's open does it, and the counter shows that
        // it connects exactly once.
        later.afterConnect = [&](Connection &) { ++connects; };
        Query r(&later);
        r.setSql(QStringLiteral("select count(*) from orbex_ven.t_item"));
        r.open();
        QVERIFY(later.isOpen());
        QCOMPARE(connects, 1);
        QCOMPARE(r.field(0).asInteger(), 2);
    }

    void itemModelsShowAndEditTheQuery()
    {
        auto q = cached(QStringLiteral("select id1, id2, name, qty from orbex_ven.t_item order by id2"));
        q->open();
        // Without the second argument the model is for display: its cells are not editable and
        // setData refuses.
        QueryModel view(q.get());
        QCOMPARE(view.rowCount(), 2);
        QCOMPARE(view.columnCount(), 4);
        QCOMPARE(view.headerData(2, Qt::Horizontal).toString(), QStringLiteral("NAME"));
        QCOMPARE(view.data(view.index(0, 3)).toString(), QStringLiteral("1.5"));
        QVERIFY(!(view.flags(view.index(0, 2)) & Qt::ItemIsEditable));
        QVERIFY(!view.setData(view.index(0, 2), QStringLiteral("x")));

        // A second model on the same query, this one editable. Its edit goes into the query's
        // cached changes as one change and reaches the table with applyUpdates.
        QueryModel grid(q.get(), true);
        QVERIFY(grid.flags(grid.index(1, 2)) & Qt::ItemIsEditable);
        QVERIFY(grid.setData(grid.index(1, 2), QStringLiteral("edited")));
        QCOMPARE(q->changeCount(), 1);
        QCOMPARE(q->applyUpdates(), 0);
        QCOMPARE(stored().at(1), QStringLiteral("1/2/edited/2"));
    }

    void dataTypeMapping_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("target");
        auto row = [](const char *n, DataType s, int p, int sc, DataType t) {
            QTest::newRow(n) << int(s) << p << sc << int(t);
        };
        // A scale above 0 turns the number into a double, while the same precision with scale 0
        // keeps its type.
        row("fmtbcd scale 2 -> double", DataType::FmtBcd, 10, 2, DataType::Double);
        row("fmtbcd scale 0 kept", DataType::FmtBcd, 10, 0, DataType::FmtBcd);
        // Whole numbers take a small type that holds their digits: 99 fits a signed byte, 9999
        // fits 16 bits and 99999999 fits 32 bits. With 9 digits the type is left as it is.
        row("bcd 2,0 -> sbyte", DataType::Bcd, 2, 0, DataType::SByte);
        row("bcd 4,0 -> int16", DataType::Bcd, 4, 0, DataType::Int16);
        row("bcd 8,0 -> int32", DataType::Bcd, 8, 0, DataType::Int32);
        row("bcd 9,0 kept", DataType::Bcd, 9, 0, DataType::Bcd);
        row("datetime -> stamp", DataType::DateTime, 0, 0, DataType::DateTimeStamp);
        row("string kept", DataType::String, 0, 0, DataType::String);
    }
    void dataTypeMapping()
    {
        QFETCH(int, source);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(int, target);
        QCOMPARE(int(mapDataType(DataType(source), precision, scale)), target);
    }
};

// The item model is tested through its own functions and without a view, so an application without
// a GUI is enough.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
