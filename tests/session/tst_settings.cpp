#include "session/settings.h"
#include <QTemporaryDir>
#include <QtTest>

// The deployment settings file: the role password as the administrator wrote it.
class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        qunsetenv("ORBEX_ROLE_PASSWORD");
    }

    void cleanupTestCase()
    {
        qunsetenv("ORBEX_CONFIG");
    }

    // Mended: a value with a comma is read whole (QSettings reads it as a
    // list, which came back as "not configured").
    void rolePasswordReadWhole_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("password");

        QTest::newRow("plain") << QByteArray("[role]\npassword=THE29CHARACTERROLEPASSWORD000\n")
                               << "THE29CHARACTERROLEPASSWORD000";
        QTest::newRow("comma") << QByteArray("[role]\npassword=AB,CD\n") << "AB,CD";
        QTest::newRow("commas and blanks inside") << QByteArray("[role]\npassword=a, b ,c\n") << "a, b ,c";
        QTest::newRow("quoted with a comma") << QByteArray("[role]\npassword=\"x,y\"\n") << "x,y";
        QTest::newRow("equals sign and backslash") << QByteArray("[role]\npassword=a=b\\n\n") << "a=b\\n";
        QTest::newRow("blanks around, CR LF, byte-order mark")
            << QByteArray("\xEF\xBB\xBF[role]\r\n  password =  P,W  \r\n") << "P,W";
        QTest::newRow("other sections and comments")
            << QByteArray("[other]\npassword=NOT\n; password=NOT\n[role]\n# comment\nuser=x\npassword=YES,1\n")
            << "YES,1";
        QTest::newRow("non-ASCII and a semicolon") << QByteArray("[role]\npassword=ç;é,ü\n")
                                                        << QString::fromUtf8("ç;é,ü");
        QTest::newRow("empty value") << QByteArray("[role]\npassword=\n") << "";
        QTest::newRow("no role section") << QByteArray("password=LOOSE\n") << "";
    }

    void rolePasswordReadWhole()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, password);
        const QString path = m_dir.filePath(QStringLiteral("orbex.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        f.close();
        qputenv("ORBEX_CONFIG", QFile::encodeName(path));
        QCOMPARE(Settings::rolePassword(), password);
    }

    void environmentComesFirst()
    {
        const QString path = m_dir.filePath(QStringLiteral("orbex.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[role]\npassword=FROMFILE\n");
        f.close();
        qputenv("ORBEX_CONFIG", QFile::encodeName(path));
        qputenv("ORBEX_ROLE_PASSWORD", "FROM,ENV");
        QCOMPARE(Settings::rolePassword(), QStringLiteral("FROM,ENV"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
