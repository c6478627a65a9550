#include "tooloutput.h"
#include <QtTest>

// What the tools print of a value: never a line of its own, never a password.
class TestToolOutput : public QObject
{
    Q_OBJECT

private slots:
    void shown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain, accents kept")
            << QStringLiteral("/srv/integração 1;x") << QStringLiteral("/srv/integração 1;x");
        QTest::newRow("line breaks and tab") << QStringLiteral("a\nOK: 9\r\tb") << QStringLiteral("a\\nOK: 9\\r\\tb");
        QTest::newRow("escape sequence, NUL, DEL")
            << QString::fromUtf8("\x1b[2K\x7f", 5) + QChar(0) << QStringLiteral("\\x1b[2K\\x7f\\x00");
        QTest::newRow("C1 next line") << QStringLiteral("a") + QChar(0x85) + QStringLiteral("b")
                                      << QStringLiteral("a\\x85b");
        QTest::newRow("Unicode line separator")
            << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") << QStringLiteral("a\\u2028b");
    }
    void shown()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ToolOutput::shown(text), expected);
        QCOMPARE(QString::fromStdString(ToolOutput::shown(text.toStdString())), expected);
    }

    void maskedServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("password") << "postgresql://orbex:s3cr3t@db:5432/erp"
                                  << "postgresql://orbex:***@db:5432/erp";
        QTest::newRow("password with a colon") << "postgresql://orbex:a:b@db/erp"
                                               << "postgresql://orbex:***@db/erp";
        QTest::newRow("password with an at sign") << "postgresql://orbex:p@ss@db/erp"
                                                  << "postgresql://orbex:***@db/erp";
        QTest::newRow("user only") << "postgresql://orbex@db:5432/erp"
                                   << "postgresql://orbex@db:5432/erp";
        QTest::newRow("port, no user") << "postgresql://db:5432/erp"
                                       << "postgresql://db:5432/erp";
        QTest::newRow("sqlite folder") << "sqlite:/var/lib/orbex/erp"
                                       << "sqlite:/var/lib/orbex/erp";
    }
    void maskedServer()
    {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QCOMPARE(ToolOutput::maskedServer(server), expected);
    }
};

QTEST_GUILESS_MAIN(TestToolOutput)
#include "tst_tooloutput.moc"
