// The one SQL reader behind parameters, comment stripping, the update table
// and the script runner: each rule as a table of named cases.
#include "data/sqlscanner.h"
#include "data/sqlscript.h"
#include <QtTest>

// Checks the SQL reader through five entry points: sqlParameters, sqlWithoutComments,
// sqlFirstTable, sqlQualifiedCalls and splitSqlScript. Qt Test pairs a slot with the _data slot of
// the same name, runs it once for each row, and QFETCH picks up the row's values, so a column's
// name and type must agree on both sides. The expectations share one lexical view of the text:
// literals, quoted names, comments and dollar bodies hide what looks like syntax inside them. The
// slots keep no state between rows, so a new rule needs just a new row.
class TestSqlScanner : public QObject
{
    Q_OBJECT
private slots:
    void parameters_data();
    void parameters();
    void withoutComments_data();
    void withoutComments();
    void firstTable_data();
    void firstTable();
    void qualifiedCalls_data();
    void qualifiedCalls();
    void script_data();
    void script();
};

void TestSqlScanner::parameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << "select * from t where a = :a and b = :B" << QStringList{"a", "B"};
    // A name is reported once for each place it occurs, in text order and with its case kept, so a
    // caller has a span for every occurrence of :k.
    QTest::newRow("repeated") << "where x = :k or :k = 0" << QStringList{"k", "k"};
    QTest::newRow("numeric name") << "where k = :1" << QStringList{"1"};
    QTest::newRow("in a literal") << "where a = ':no' and b = :yes" << QStringList{"yes"};
    QTest::newRow("doubled quote in literal") << "where a = 'it''s :no' and b = :yes" << QStringList{"yes"};
    QTest::newRow("in a quoted name") << "select \":no\" from t where b = :yes" << QStringList{"yes"};
    // The apostrophe in the comment must not open a literal. If it did, no closing quote would
    // follow and :yes on the next line would be lost with the rest of the text.
    QTest::newRow("line comment") << "select 1 -- don't :no\n from t where b = :yes" << QStringList{"yes"};
    QTest::newRow("block comment") << "select /* it's :no */ 1 from t where b = :yes" << QStringList{"yes"};
    // Neither colon of the cast starts a parameter. A reader that looked just at the second one
    // would report "text" as a name.
    QTest::newRow("postgresql cast") << "select x::text from t where b = :yes" << QStringList{"yes"};
    QTest::newRow("dollar body") << "do $$ begin :no; end $$; select :yes" << QStringList{"yes"};
    // A body ends at its own tag alone. If the inner $$ ended it, the later $f$ would open a new
    // body and swallow :yes.
    QTest::newRow("tagged dollar body") << "do $f$ :no $$ $f$ where :yes" << QStringList{"yes"};
    QTest::newRow("dollar in a name") << "select v$x from t where b = :yes" << QStringList{"yes"};
    QTest::newRow("unterminated literal") << "where a = :yes and b = 'x :no" << QStringList{"yes"};
    QTest::newRow("lone colon") << "select ': ' || : from t" << QStringList{};
}

void TestSqlScanner::parameters()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QStringList got;
    for (const SqlParameter &p : sqlParameters(sql)) {
        // The span starts at the colon and its end is exclusive. In "where k = :1" the colon is at
        // 10 and the end is 12, so mid(10, 2) gives ":1", which must equal the colon plus the
        // name.
        QCOMPARE(sql.mid(p.start, p.end - p.start), u':' + p.name);
        got << p.name;
    }
    QCOMPARE(got, names);
}

void TestSqlScanner::withoutComments_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // The comment itself becomes one space, and the blank before it stays, hence two blanks after
    // the a. The line break is not part of the comment.
    QTest::newRow("line comment keeps the line break") << "a -- x\nb"
                                                       << "a  \nb";
    // Without the space the two tokens would run together as "ab".
    QTest::newRow("block comment becomes a space") << "a/* x */b"
                                                   << "a b";
    QTest::newRow("comment marks in a literal") << "'-- /* x */' c"
                                                << "'-- /* x */' c";
    QTest::newRow("comment marks in a quoted name") << "\"a--b\" c"
                                                    << "\"a--b\" c";
    QTest::newRow("apostrophe in a comment") << "a -- don't\n:p"
                                             << "a  \n:p";
    // A block comment that is not closed reaches to the end of the text, so x goes with it and a
    // single space takes its place.
    QTest::newRow("unterminated block") << "a /* x"
                                        << "a  ";
}

void TestSqlScanner::withoutComments()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(sqlWithoutComments(sql), expected);
}

void TestSqlScanner::firstTable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::newRow("qualified") << "select * from orbex_ven.historico_neogrid h"
                               << "orbex_ven.historico_neogrid";
    QTest::newRow("upper case keyword") << "SELECT A FROM T WHERE 1 = 1"
                                        << "T";
    QTest::newRow("leading comment naming another table")
        << "-- read from orbex_ven.other\nselect * from orbex_ven.produto_neogrid"
        << "orbex_ven.produto_neogrid";
    QTest::newRow("block comment with from") << "select /* from x */ a from t"
                                             << "t";
    QTest::newRow("from inside a literal") << "select 'from x' a from t"
                                           << "t";
    // The from inside the parentheses belongs to the subselect, so u is passed over and the first
    // from at the outer level decides.
    QTest::newRow("subselect in the column list") << "select (select max(b) from u) m, a from t join u on 1 = 1"
                                                  << "t";
    QTest::newRow("subselect in from is not a table") << "select * from (select a from u) s"
                                                      << "";
    QTest::newRow("quoted name") << "select * from \"Odd Table\" x"
                                 << "Odd Table";
    QTest::newRow("quoted schema") << "select * from \"s\".t"
                                   << "s.t";
    QTest::newRow("name on the next line") << "select a\n  from\n    orbex.t\n where 1 = 1"
                                           << "orbex.t";
    QTest::newRow("no from") << "select 1"
                             << "";
    QTest::newRow("from in a column name") << "select data_from from t"
                                           << "t";
    QTest::newRow("blank before the dot ends the name") << "select * from s .t"
                                                        << "s";
    QTest::newRow("blank after the dot") << "select * from s. t"
                                         << "s.t";
    // The outer from is followed by a parenthesis, so the answer is empty, and the search does not
    // go on to y after the comma.
    QTest::newRow("after a subselect in from") << "select * from (select 1 from dual) x, y"
                                               << "";
}

void TestSqlScanner::firstTable()
{
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QCOMPARE(sqlFirstTable(sql), table);
}

// What SQLite's dialect rewrites to the flat names of the host functions.
void TestSqlScanner::qualifiedCalls_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("one call") << "select orbex.so_numero(a) from t" << QStringList{"orbex.so_numero"};
    QTest::newRow("blank before the parenthesis") << "select orbex.f (1), s.g(2)" << QStringList{"orbex.f", "s.g"};
    QTest::newRow("a column is no call") << "select t.a, orbex.f() from t" << QStringList{"orbex.f"};
    QTest::newRow("in a literal") << "select 'orbex.f(1)' from t" << QStringList{};
    QTest::newRow("in a quoted name") << "select \"orbex.f(\" from t" << QStringList{};
    // A name of three parts is not reported by its last two. The second call shows that a dot
    // before the schema counts even with a blank in front of it.
    QTest::newRow("tail of a longer name") << "select a.orbex.f(1), x .orbex.g(2)" << QStringList{};
    QTest::newRow("blanks around the dot") << "select orbex . f(1)" << QStringList{};
    QTest::newRow("unqualified") << "select nvl(a, 0) from t" << QStringList{};
}

void TestSqlScanner::qualifiedCalls()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, calls);
    QStringList got;
    for (const SqlQualifiedCall &c : sqlQualifiedCalls(sql)) {
        // The span covers the schema, the dot and the name but not the parenthesis or the blanks
        // before it, so replacing it leaves the argument list untouched.
        QCOMPARE(sql.mid(c.start, c.end - c.start), c.schema + u'.' + c.name);
        got << c.schema + u'.' + c.name;
    }
    QCOMPARE(got, calls);
}

void TestSqlScanner::script_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("two statements") << "create table a (x int);\ncreate table b (y int);\n"
                                    << QStringList{"create table a (x int)", "create table b (y int)"};
    QTest::newRow("leading comment lines dropped") << "-- tables\n\n-- more\ncreate table a (x int);\n"
                                                   << QStringList{"create table a (x int)"};
    QTest::newRow("comment after the semicolon")
        << "select 1; -- one\nselect 2;" << QStringList{"select 1", "select 2"};
    QTest::newRow("semicolon inside a literal at a line end") << "insert into t values ('a;\nb');\n"
                                                              << QStringList{"insert into t values ('a;\nb')"};
    QTest::newRow("semicolon in a comment")
        << "select 1 -- a;\n from dual;" << QStringList{"select 1 -- a;\n from dual"};
    QTest::newRow("dollar body")
        << "create function f() returns int as $$\nbegin\n  return 1;\nend;\n$$ language plpgsql;\n"
        << QStringList{"create function f() returns int as $$\nbegin\n  return 1;\nend;\n$$ language plpgsql"};
    // A slash ends a statement when it stands alone on its line, blanks around it allowed. The
    // slash in "2 / 1" shares its line with other text and remains a division.
    QTest::newRow("oracle slash") << "select 1 from dual\n/\nselect 2 / 1 from dual\n  /  \n"
                                  << QStringList{"select 1 from dual", "select 2 / 1 from dual"};
    QTest::newRow("last statement without semicolon") << "select 1;\nselect 2" << QStringList{"select 1", "select 2"};
    QTest::newRow("only comments") << "-- nothing\n/* here */\n" << QStringList{};
}

void TestSqlScanner::script()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(splitSqlScript(script), statements);
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSqlScanner)
#include "tst_sqlscanner.moc"
