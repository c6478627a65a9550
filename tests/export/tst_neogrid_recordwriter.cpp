// The row writers: one line per row, field texts as the export files carry
// them, in a UTF-8 file with byte-order mark and CR LF line ends.
#include "data/readcursor.h"
#include "export/exportfile.h"
#include "export/recordwriter.h"
#include "testdb.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

// Each data row runs a SELECT through a ReadCursor, passes the open cursor to a row writer and
// checks either the bytes of the committed file or the error raised. One TestDb serves the whole
// class, while every data row gets its own temporary folder and file. The default locale is shared
// state: rows() sets it before writing, since it decides the decimal separator, and cleanup() puts
// it back. The last test needs no database and checks only that error texts survive intact.
class TestNeoGridRecordWriter : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        // No fixture is loaded, because the queries select constants from dual.
        m_db = std::make_unique<TestDb>(TestDb::CompatOnly);
    }
    void cleanupTestCase() { m_db.reset(); }
    // QLocale::setDefault acts on the whole process. Resetting it here, which also runs after a
    // failed row, keeps a pt_BR row from changing the numbers of the next test.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void rows_data()
    {
        QTest::addColumn<QString>("sql");
        // True picks the writer that joins fields by position, false the one that puts ";" between
        // them.
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("locale");
        // Expected lines without byte-order mark or line ends, which rows() adds. An empty list
        // therefore expects a file of the mark alone.
        QTest::addColumn<QStringList>("lines");

        const QString en = QStringLiteral("en_US"), br = QStringLiteral("pt_BR");
        QTest::newRow("text, null and number")
            << "select 'V' a, null b, 12 c from dual" << false << en << QStringList{"V;;12"};
        QTest::newRow("one field, no separator") << "select 'V' a from dual" << false << en << QStringList{"V"};
        QTest::newRow("no rows, no line") << "select 'V' a from dual where 1 = 0" << false << en << QStringList{};
        QTest::newRow("one line per row") << "select 'A' a, 1 b from dual union all select 'B', 2 from dual" << false
                                          << en << QStringList{"A;1", "B;2"};
        // The last value has 14 characters but 16 bytes in UTF-8, so a width counted in bytes
        // would come out wrong.
        QTest::newRow("fixed fields joined, widths in characters")
            << "select 'H' a, 'VENDA11' b, 'AÇÚCAR CRISTAL' c from dual" << true << en
            << QStringList{"HVENDA11AÇÚCAR CRISTAL"};
        // Mended: a value can never add a field or split a record.
        QTest::newRow("mend: separator inside a value becomes a blank")
            << "select 'A;B' a, 'C' b from dual" << false << en << QStringList{"A B;C"};
        // A CR LF pair is not merged: A, CR, LF, B gives two blanks. The blank from the final line
        // feed is not trimmed either.
        QTest::newRow("mend: CR and LF inside a value become blanks, one each")
            << "select concat(concat('A', chr(13)), concat(chr(10), 'B')) a, concat('C', chr(10)) b from dual" << false
            << en << QStringList{"A  B;C "};
        // Fields are found by position here, so ";" does no harm and stays. The four characters X,
        // ";", LF, Y remain four, and Z keeps its column.
        QTest::newRow("mend: fixed record keeps its width, line breaks blanked, separator kept")
            << "select 'H' a, concat(concat('X;', chr(10)), 'Y') b, 'Z' c from dual" << true << en
            << QStringList{"HX; YZ"};
        QTest::newRow("tabs and quotes stay as they are")
            << "select concat(concat('a', chr(9)), 'b') a, '\"q\" ''s''' b from dual" << false << en
            << QStringList{"a\tb;\"q\" 's'"};
        QTest::newRow("CHAR loses trailing blanks, VARCHAR keeps them")
            << "select cast('AB' as char(5)) a, cast('CD  ' as varchar(5)) b from dual" << false << en
            << QStringList{"AB;CD  "};
        // 1234.5 gets no thousands separator, 12500 no decimals, and -0.5 keeps its leading zero.
        QTest::newRow("fraction with the locale's separator (pt_BR)")
            << "select 1.2345 * 1000 a, 12.5 * 1000 b, -0.5 c from dual" << false << br
            << QStringList{"1234,5;12500;-0,5"};
        QTest::newRow("fraction with the locale's separator (en_US)")
            << "select 1.2345 * 1000 a, 12.5 * 1000 b, -0.5 c from dual" << false << en
            << QStringList{"1234.5;12500;-0.5"};
        // The column's type decides, not its look: under pt_BR a text "1.5" keeps its point, while
        // a numeric 1.5 would get a comma.
        QTest::newRow("a number the query made text stays as it is")
            << "select '1.5' a, to_char(2.5) b from dual" << false << br << QStringList{"1.5;2.5"};
        // These rows rely on how the backend types computed columns, so they are added only where
        // it has that trait. In the first, 7 makes the column numeric, so the text '12.50' is
        // written as 12,5 and loses its final zero.
        if (TestDb::can().typesColumnsByFirstValue) {
            // SQLite types a computed column by its first value, as Qt's driver does.
            QTest::newRow("a later text in a number column is written as a number")
                << "select 7 a from dual union all select '12.50' from dual" << false << br << QStringList{"7", "12,5"};
            QTest::newRow("an invalid UTF-8 sequence is written as U+FFFD")
                << "select cast(x'41C328' as text) a from dual" << false << en
                << QStringList{QStringLiteral("A\uFFFD(")};
            // Mended: one U+FFFD per byte outside UTF-8, as the SQL text
            // functions count it; a leading U+FEFF is a character like any other.
            QTest::newRow("mend 7: one U+FFFD per stray byte, a leading U+FEFF kept")
                << "select cast(x'EFBBBF41E28220F09F98' as text) a from dual" << true << en
                << QStringList{QStringLiteral("\uFEFFA\uFFFD\uFFFD \uFFFD\uFFFD\uFFFD")};
            // The B after the two NULs shows that the value is not cut at the first one.
            QTest::newRow("mend 7: NUL inside a value becomes a blank, one each")
                << "select cast(x'41000042' as text) a, 'C' b from dual" << false << en << QStringList{"A  B;C"};
        }
    }

    void rows()
    {
        QFETCH(QString, sql);
        QFETCH(bool, fixed);
        QFETCH(QString, locale);
        QFETCH(QStringList, lines);
        QLocale::setDefault(QLocale(locale));

        ReadCursor q(&m_db->admin());
        q.setSql(sql);
        q.open();
        QTemporaryDir out;
        QVERIFY(out.isValid());
        ExportFile file(out.path(), QStringLiteral("x.txt"));
        if (fixed)
            adicionar_registros_fixos(q, file);
        else
            adicionar_registros_delimitados(q, file);
        // The writer must read the cursor to its end; stopping early would lose records.
        QVERIFY(q.eof());
        // The file is read back below under its final name, so the commit has to come first.
        file.commit();

        QFile f(QDir(out.path()).filePath(QStringLiteral("x.txt")));
        // Opened without the Text flag, so the line ends are compared as the bytes on disk.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray expected("\xEF\xBB\xBF");
        for (const QString &line : lines)
            expected += line.toUtf8() + "\r\n";
        QCOMPARE(f.readAll(), expected);
    }

    // Mended: NaN went into SELLOUT as ";NaN;" (PostgreSQL), an infinity as
    // "inf" and 1e300 as a 301-digit field (SQLite), with exit 0. Such a value
    // fails the file as a Mtrix overflow does, naming the field and record.
    void refusedNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");   // empty: written
        // The backends spell an infinity differently: PostgreSQL casts a text, while elsewhere the
        // literal 9e999 exceeds the range of a double.
        const bool pg = TestDb::backend() == Backend::PostgreSQL;
        // The highest accepted case here: 1e37 is a 1 and 37 zeros, 38 digits.
        QTest::newRow("38 integer digits are written") << "select 'A' a, 1e37 quantidade from dual"
                                                       << "";
        // A long value is quoted by its beginning and its full length, a 1 and 300 zeros, which
        // keeps the message readable.
        QTest::newRow("1e300") << "select 'A' a, 1e300 quantidade from dual"
                               << "10000000000000000000... (301 caracteres)";
        QTest::newRow("infinity") << (pg ? "select 'A' a, cast('Infinity' as float8) quantidade from dual"
                                         : "select 'A' a, 9e999 quantidade from dual")
                                  << "inf";
        QTest::newRow("minus infinity") << (pg ? "select 'A' a, cast('-Infinity' as float8) quantidade from dual"
                                               : "select 'A' a, -9e999 quantidade from dual")
                                        << "-inf";
        if (pg)
            QTest::newRow("NaN") << "select 'A' a, cast('NaN' as numeric) quantidade from dual"
                                 << "NaN";
    }
    void refusedNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, value);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        ReadCursor q(&m_db->admin());
        // The sound first row names the columns and puts the tested value in record 2, so the
        // message must count records and not just report the first.
        q.setSql(QStringLiteral("select 'H' a, 1 quantidade from dual union all ") + sql);
        q.open();
        ExportFile file(out.path(), QStringLiteral("x.txt"));
        QString error;
        // Only this error type is expected; any other exception leaves the test function and fails
        // the run.
        try {
            adicionar_registros_delimitados(q, file);
        } catch (const FieldOverflowError &e) {
            error = QString::fromStdString(e.what());
        }
        if (value.isEmpty()) {
            QCOMPARE(error, QString());
            return;
        }
        const QString expected = QStringLiteral("o valor %1 não cabe no campo quantidade (registro 2)").arg(value);
        // Only a part is compared, so the message may carry more text around it.
        QVERIFY2(error.contains(expected), qPrintable(error));
    }

    // Mended: a NUL in a folder or a tag cut the message there (what() is a C string).
    void errorKeepsItsWholeText()
    {
        // The NUL is added as a QChar, since QString keeps its length apart from its content. A
        // text taken from what() alone would end at "pasta a".
        const QString text = QStringLiteral("pasta a") + QChar(0) + QStringLiteral("b: sem espaço");
        QCOMPARE(errorText(ExportFileError(text)), text);
        QCOMPARE(errorText(FieldOverflowError(text)), text);
    }
};

QTEST_GUILESS_MAIN(TestNeoGridRecordWriter)
#include "tst_neogrid_recordwriter.moc"
