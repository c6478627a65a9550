// Dialect rules that need no server: how each backend tells a CHAR column,
// and what is read from one.
#include "data/dialect.h"
#include <QSqlDatabase>
#include <QtTest>

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    // The OCI type codes Oracle describes columns with: only CHAR and NCHAR
    // (SQLT_AFC) are padded to their length.
    void oracleTellsCharColumns_data()
    {
        QTest::addColumn<int>("ociType");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("CHAR / NCHAR (SQLT_AFC)") << 96 << true;
        QTest::newRow("VARCHAR2 / NVARCHAR2 (SQLT_CHR)") << 1 << false;
        QTest::newRow("NUMBER (SQLT_NUM)") << 2 << false;
        QTest::newRow("DATE (SQLT_DAT)") << 12 << false;
        QTest::newRow("CLOB (SQLT_CLOB)") << 112 << false;
        QTest::newRow("not reported") << -1 << false;
    }
    void oracleTellsCharColumns()
    {
        QFETCH(int, ociType);
        QFETCH(bool, fixed);
        const std::unique_ptr<Dialect> oracle = Dialect::forDatabase(QStringLiteral("ERPPROD"));
        QCOMPARE(oracle->backend(), Backend::Oracle);
        QCOMPARE(oracle->isFixedChar(QSqlDatabase(), ociType), fixed);
    }

    // A CHAR(4) layout code "N" reads as "N", so the run's comparison with
    // "N" picks the NeoGrid layout; only the padding blanks go.
    void charValueLosesItsPadding_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("layout code in CHAR(4)") << QStringLiteral("N   ") << QStringLiteral("N");
        QTest::newRow("leading blanks stay") << QStringLiteral("  N ") << QStringLiteral("  N");
        QTest::newRow("a tab is not padding") << QStringLiteral("N\t  ") << QStringLiteral("N\t");
        QTest::newRow("all blanks") << QStringLiteral("    ") << QString();
        QTest::newRow("full length") << QStringLiteral("Mv11") << QStringLiteral("Mv11");
    }
    void charValueLosesItsPadding()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QCOMPARE(Dialect::withoutPadding(stored), read);
    }
};

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
