/*
 * Runs the built host program as a child process against a test database and judges it by its exit
 * code and printed text; one further test loads the library straight into the test process and
 * calls its entry points. The child tests go through runHost, which builds environment and command
 * line, so each test passes only what differs. The database object is made anew before each test
 * and released after it, and runHost reads the server and user from it.
 */
#include "data/dberror.h"
#include "builtmodule.h"
#include "testdb.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <dlfcn.h>

// The module as the host sees it: orbex-host loading libneogrid.so into a
// process without Qt, and the library loaded into a Qt process.
class TestOrbexHost : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Reaches the child through the environment and not the command line, so finding it in the
    // output means a program printed it.
    const QString m_dbPassword = QStringLiteral("db-secret-Pw7");

    struct Run
    {
        // Stays -1 after a timeout or a crash, so a test of an orderly failure asks for a code
        // above 0 or for an exact one, not merely for non-zero.
        int exitCode = -1;
        QString output;   // stdout and stderr
    };

    Run runHost(const QString &rolePassword, const QStringList &extra,
                const std::function<void(QProcessEnvironment &)> &adjust = {},
                const QString &module = QStringLiteral(ORBEX_MODULE_FILE))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"), rolePassword);
        // Names a file that is not there, so that the settings come from the variables set here;
        // settingsBesideTheModule takes it out again.
        env.insert(QStringLiteral("ORBEX_CONFIG"), QStringLiteral("/nonexistent/orbex.conf"));
        env.insert(QStringLiteral("ORBEX_PASSWORD"), m_dbPassword);
        env.remove(QStringLiteral("ORBEX_MODULE"));
        // Runs after the defaults are in place, so a test can replace or remove any of them.
        if (adjust)
            adjust(env);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // A child that reads its input gets end of file at once instead of waiting out the time
        // limit.
        p.setStandardInputFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("--library"), module, QStringLiteral("--server"), m_db->server()};
        if (!m_db->user().isEmpty())
            args << QStringLiteral("--user") << m_db->user();
        startBuiltProgram(p, QStringLiteral(ORBEX_HOST_TOOL), args + extra);
        // Gives up after two minutes with exit code -1 and no text; the QProcess destructor then
        // ends a child that still runs.
        if (!p.waitForFinished(120000))
            return {};
        // After a crash exitCode() has no meaning, so -1 is returned in its place, still with the
        // output for the failure message.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
    }

private slots:
    void init()
    {
        ORBEX_REQUIRE_BACKEND();
        m_db = std::make_unique<TestDb>();
    }
    void cleanup() { m_db.reset(); }

    void connectsSwitchesCompanyAndExits()
    {
        const Run r = runHost(
            TestDb::rolePassword(),
            {QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("--set-company"), QStringLiteral("12")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(r.output.contains(QLatin1String("DBSyncXE: connected")), qPrintable(r.output));
        QVERIFY(r.output.contains(QLatin1String("SetEmpresa(12): session company set")));
        QVERIFY(r.output.contains(QLatin1String("LibExit: module released")));
        QVERIFY(!r.output.contains(m_dbPassword));
        QVERIFY(!r.output.contains(TestDb::rolePassword()));
    }

    // Mended: "abc" was taken as company 0 and -5 named files "-5_KVD_...".
    void companyCodeIsDigits_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        // Two options times four values make eight rows, named like "--company 'abc'"; the empty
        // value gives "--company ''".
        for (const char *option : {"--company", "--set-company"})
            for (const char *bad : {"abc", "-5", "1.5", ""})
                QTest::addRow("%s '%s'", option, bad) << QString::fromLatin1(option) << QString::fromLatin1(bad);
    }
    void companyCodeIsDigits()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        // The role password is the right one, so the company code is what stops the run, before
        // any connection is made.
        const Run r = runHost(TestDb::rolePassword(), {option, value});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(option + QStringLiteral(" takes a company code of digits only")),
                 qPrintable(r.output));
        QVERIFY(!r.output.contains(QLatin1String("DBSyncXE: connected")));
    }

    // The module still reads orbex.conf beside itself (the programs never
    // read one beside them, which for a bare name was the working folder).
    void settingsBesideTheModule()
    {
        QTemporaryDir folder;
        const QString module = folder.filePath(QStringLiteral("libneogrid.so"));
        QVERIFY(QFile::copy(QStringLiteral(ORBEX_MODULE_FILE), module));
        QFile conf(folder.filePath(QStringLiteral("orbex.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[role]\npassword=" + TestDb::rolePassword().toUtf8() + "\n");
        // Closing writes out the buffered text before the child opens the file.
        conf.close();
        const Run r = runHost(
            QString(), {},
            [&](QProcessEnvironment &env) {
                // Removed, not left empty as runHost set it, so that the password can come from
                // the file.
                env.remove(QStringLiteral("ORBEX_ROLE_PASSWORD"));
                env.remove(QStringLiteral("ORBEX_CONFIG"));
                // The subfolder is not created, so a configuration in the user's own folder cannot
                // supply the password instead.
                env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("none")));
            },
            module);
        QVERIFY2(r.exitCode == 0 && r.output.contains(QLatin1String("DBSyncXE: connected")), qPrintable(r.output));
    }

    void wrongRolePasswordFails()
    {
        const QString wrong = QStringLiteral("WRONGROLEPASSWORD42");
        const Run r = runHost(
            wrong,
            {QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("--set-company"), QStringLiteral("12")});
        QVERIFY2(r.exitCode > 0, qPrintable(r.output));
        QVERIFY2(r.output.contains(QLatin1String("DBSyncXE failed: ")), qPrintable(r.output));
        QVERIFY(r.output.contains(QLatin1String("ORA-01979")));
        // The switch to 12 was asked for, yet must not be tried after a failed connect; the module
        // is released all the same.
        QVERIFY(!r.output.contains(QLatin1String("SetEmpresa(12)")));
        QVERIFY(r.output.contains(QLatin1String("LibExit: module released")));
        for (const QString &secret : {wrong, TestDb::rolePassword(), m_dbPassword})
            QVERIFY(!r.output.contains(secret));
    }

    // Loaded into a process that has its own application object, the module
    // uses it and leaves it alive; its errors arrive as C++ exceptions.
    void loadsIntoAQtHost()
    {
        QCoreApplication *app = QCoreApplication::instance();
        // QTEST_GUILESS_MAIN has created this object; its address is compared again after the
        // module is unloaded.
        QVERIFY(app);
        TestDb::useTestSession();
        BuiltModule module;
        QVERIFY2(module.isLoaded(), qPrintable(module.error()));
        QVERIFY(module.dbSync && module.setEmpresa && module.libExit);
        // The library keeps this variable to itself: a lookup by name must find nothing.
        QVERIFY(!module.symbol("Global_Library"));

        // Before DBSyncXE: the connection error of empty settings.
        try {
            module.setEmpresa(12);
            QFAIL("SetEmpresa before DBSyncXE succeeded");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("no database server")), e.what());
        }

        // The three-value arg() fills all places in one pass, so a "%1" inside a value would stay
        // as it is.
        const QByteArray text = QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=7")
                                    .arg(m_db->server(), m_db->user(), m_db->password())
                                    .toLocal8Bit();
        module.dbSync(reinterpret_cast<void *>(0x1234), nullptr, text.constData());
        module.setEmpresa(12);
        // The module ends its session while its code is still loaded; unloading comes after.
        module.libExit();
        module.unload();
        QCOMPARE(QCoreApplication::instance(), app);
    }
};

QTEST_GUILESS_MAIN(TestOrbexHost)
#include "tst_orbexhost.moc"
