#include "data/numbertext.h"
#include <QRandomGenerator>
#include <QtTest>
#include <cstring>

namespace {
// The rule written the long way: 15 significant digits, the exponent taken
// from them, then fixed notation (at most 40 decimals) without trailing zeros;
// past the 15 digits a large number has zeros.
QString reference(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    const QString digits = QString::number(value, 'e', 14);
    const int exp10 = QStringView(digits).mid(digits.indexOf(u'e') + 1).toInt();
    if (exp10 >= 14)
        return normalizeDecimalText(digits.left(digits.indexOf(u'e')).remove(u'.') + QString(exp10 - 14, u'0'));
    const int decimals = std::min(40, std::max(0, 14 - exp10));
    return normalizeDecimalText(QString::number(value, 'f', decimals));
}
}

class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void knownValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("binary noise") << 1098.9999999999998 << QStringLiteral("1099");
        QTest::newRow("sum noise") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("negative fraction") << -0.5 << QStringLiteral("-0.5");
        QTest::newRow("money") << 1234.56 << QStringLiteral("1234.56");
        QTest::newRow("fifteen digits") << 123456789012345.0 << QStringLiteral("123456789012345");
        QTest::newRow("large, exact") << 1e20 << QStringLiteral("100000000000000000000");
        QTest::newRow("large, 15 digits then zeros") << 1e23 << QStringLiteral("100000000000000000000000");
        // Not the double's binary tail 9999999999999989760.
        QTest::newRow("mend 1: largest Mtrix quantity scaled")
            << 999999999999999.0 * 10000 << QStringLiteral("9999999999999990000");
        QTest::newRow("large negative") << -123456789012345678.0 << QStringLiteral("-123456789012346000");
        QTest::newRow("small") << 1.5e-7 << QStringLiteral("0.00000015");
        QTest::newRow("tiny, rounded at 40 decimals")
            << 1.2345e-30 << QStringLiteral("0.0000000000000000000000000000012345");
        QTest::newRow("below 40 decimals") << 1e-41 << QStringLiteral("0");
    }
    void knownValues()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(oracleNumberText(value), text);
        QCOMPARE(QString::fromStdString(oracleNumberString(value)), text);
    }

    // Every kind of double, against the rule written the long way: the short
    // path must never change a digit.
    void agreesWithTheRule()
    {
        QRandomGenerator rng(20261215);
        int checked = 0;
        for (int i = 0; i < 200000; ++i) {
            double v;
            switch (i % 4) {
            case 0: {   // any bit pattern
                const quint64 bits = rng.generate64();
                std::memcpy(&v, &bits, sizeof v);
                if (!std::isfinite(v))
                    continue;
                break;
            }
            case 1:   // amounts with cents, and their products
                v = double(qint64(rng.bounded(2000000000)) - 1000000000) / 100.0 * (i % 8 == 1 ? 1.0 : 0.37);
                break;
            case 2:   // quantities scaled as the exports scale them
                v = double(rng.bounded(100000)) / 1000.0 * 10000;
                break;
            default:   // magnitudes across the fixed-notation range
                v = rng.generateDouble() * std::pow(10.0, int(rng.bounded(60)) - 30);
                break;
            }
            const QString expected = reference(v);
            if (oracleNumberText(v) != expected)
                QFAIL(qPrintable(
                    QStringLiteral("%1: %2, expected %3").arg(v, 0, 'g', 17).arg(oracleNumberText(v), expected)));
            ++checked;
        }
        QVERIFY(checked > 150000);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
