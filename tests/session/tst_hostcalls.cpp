/*
 * Follows the host's text from raw bytes to a configured Connection: decodeHostText and
 * parseConnectionText turn it into settings, and applyConnectionSettings writes them to the
 * connection. A second test reads the company text as a number under a given locale. The last one
 * runs Module::startUp, checks dates in both directions and ends with Module::libExit, because
 * Global_Library is set just between those two calls. Connections are configured here but not
 * opened.
 */
#include "data/connection.h"
#include "host/connectiontext.h"
#include "host/hostcalls.h"
#include "session/formatsettings.h"
#include "session/global_library.h"
#include <QtTest>

// The host's connection text, the company number it carries, and the module
// date pattern set at start-up. No database involved.
class TestHostCalls : public QObject
{
    Q_OBJECT

private slots:
    void connectionText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("company");

        // The first three rows hold the same four settings with different line ends and must give
        // the same result. The LF and CR texts also stop without a final line end, so the last
        // line has to count without one.
        QTest::newRow("CR LF lines") << QByteArray(
            "SERVER NAME=ERP\r\nUSER NAME=ana\r\nPASSWORD=pw\r\nDEFAULT COMPANY=7\r\n")
                                     << "ERP"
                                     << "ana"
                                     << "pw"
                                     << "7";
        QTest::newRow("LF lines") << QByteArray("SERVER NAME=ERP\nUSER NAME=ana\nPASSWORD=pw\nDEFAULT COMPANY=7")
                                  << "ERP"
                                  << "ana"
                                  << "pw"
                                  << "7";
        QTest::newRow("CR lines") << QByteArray("SERVER NAME=ERP\rUSER NAME=ana\rPASSWORD=pw\rDEFAULT COMPANY=7")
                                  << "ERP"
                                  << "ana"
                                  << "pw"
                                  << "7";
        // Names match in any case, and a name that does not occur leaves its setting empty without
        // an error.
        QTest::newRow("lower-case name") << QByteArray("server name=ERP\r\nUser Name=ana") << "ERP"
                                         << "ana"
                                         << ""
                                         << "";
        // The name is everything before the =, untrimmed. "SERVER NAME " with its blank is
        // therefore an unknown name, and the server stays empty.
        QTest::newRow("space before = is part of the name") << QByteArray("SERVER NAME =ERP\r\nUSER NAME=ana") << ""
                                                            << "ana"
                                                            << ""
                                                            << "";
        // The line is split at its first = and the rest is taken as it stands: "PASSWORD= a=b==c "
        // gives " a=b==c ". Trimming or splitting further would change a password.
        QTest::newRow("value holding = and blanks kept") << QByteArray("PASSWORD= a=b==c \r\nUSER NAME=ana") << ""
                                                         << "ana"
                                                         << " a=b==c "
                                                         << "";
        // The two names differ just in case, so they are the same setting, and the later line must
        // not replace the earlier one.
        QTest::newRow("first match wins") << QByteArray("SERVER NAME=first\r\nserver name=second") << "first"
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("other and empty lines ignored")
            << QByteArray("\r\nHOST=x\r\nno equals sign\r\n\r\nUSER NAME=ana\r\n") << ""
            << "ana"
            << ""
            << "";
        QTest::newRow("missing names") << QByteArray("") << ""
                                       << ""
                                       << ""
                                       << "";
        // A company that is present but empty gives the same result as a missing one; both take
        // the parameter away when the settings are applied.
        QTest::newRow("empty DEFAULT COMPANY") << QByteArray("SERVER NAME=ERP\r\nDEFAULT COMPANY=\r\n") << "ERP"
                                               << ""
                                               << ""
                                               << "";
        // The bytes are made with the running system's encoding, and decodeHostText has to reverse
        // exactly that.
        QTest::newRow("8-bit text in the system encoding") << QStringLiteral("USER NAME=joão").toLocal8Bit() << ""
                                                           << "joão"
                                                           << ""
                                                           << "";
    }

    void connectionText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, company);

        const ConnectionSettings s = parseConnectionText(decodeHostText(text));
        QCOMPARE(s.serverName, server);
        QCOMPARE(s.userName, user);
        QCOMPARE(s.password, password);
        QCOMPARE(s.defaultCompany, company);

        // Applied over an earlier text: an empty company removes the parameter.
        Connection c;
        // Starts with 99 so that a removal can be seen. With DEFAULT COMPANY=7 the parameter
        // becomes 7; with an empty company it must be gone, not left at 99 or kept as an empty
        // entry.
        c.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("99"));
        applyConnectionSettings(c, s);
        QCOMPARE(c.database(), server);
        QCOMPARE(c.userName(), user);
        QCOMPARE(c.hasParam(QStringLiteral("DEFAULT COMPANY")), !company.isEmpty());
        QCOMPARE(c.param(QStringLiteral("DEFAULT COMPANY")), company);
    }

    void defaultCompanyValue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");

        QTest::newRow("integer") << "C"
                                 << "7" << 7.0;
        QTest::newRow("blanks around") << "C"
                                       << " 12 " << 12.0;
        QTest::newRow("locale decimal comma") << "pt_BR"
                                              << "7,5" << 7.5;
        // In pt_BR the dot groups thousands, and "7.5" is no valid grouping. The text is refused
        // as a whole and gives 0, not 7.5 or 75.
        QTest::newRow("dot is not the pt_BR separator") << "pt_BR"
                                                        << "7.5" << 0.0;
        QTest::newRow("empty") << "C"
                               << "" << 0.0;
        // Text that cannot be read gives 0, the same as an empty one, so a caller cannot tell the
        // two apart from the value.
        QTest::newRow("not a number") << "C"
                                      << "sete" << 0.0;
    }

    void defaultCompanyValue()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, value);
        // The leading :: picks the free function; without it the name would mean this test method.
        QCOMPARE(::defaultCompanyValue(text, QLocale(locale)), value);
    }

    void startUpSetsTheModuleDatePattern_data()
    {
        // The rows differ in the separator, which comes from the locale, while the order of day,
        // month and four-digit year stays the same. The 14 cannot be a month, so swapped parts
        // would show.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("slash separator") << "pt_BR"
                                         << "14/12/2026";
        QTest::newRow("dot separator") << "de_DE"
                                       << "14.12.2026";
    }

    void startUpSetsTheModuleDatePattern()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // Has to come before the date checks, since the pattern they rely on is set at start-up.
        Module::startUp(nullptr);
        QVERIFY(Global_Library);
        // Start-up creates the library object and its connection but does not open it.
        QVERIFY(!Global_Library->DBXConnection.isOpen());
        QCOMPARE(formatDate(QDate(2026, 12, 14), QLocale(locale)), text);
        QCOMPARE(parseDate(text, QLocale(locale)), QDate(2026, 12, 14));
        // Clears Global_Library again, so the next data row starts from the same state as the
        // first.
        Module::libExit();
        QVERIFY(!Global_Library);
    }
};

QTEST_GUILESS_MAIN(TestHostCalls)
#include "tst_hostcalls.moc"
