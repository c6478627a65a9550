// The built module in a host whose application object is not a widgets one,
// or on a machine without a display: everything but the console works, and
// the console says why it cannot open.
#include "builtmodule.h"
#include "testdb.h"
#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

class TestConsoleHost : public QObject
{
    Q_OBJECT
private slots:
    void consoleNeedsWidgetsApplication()
    {
        ORBEX_REQUIRE_BACKEND();
        TestDb db;
        TestDb::useTestSession();
        BuiltModule module;
        QVERIFY2(module.isLoaded(), qPrintable(module.error()));
        QVERIFY(module.dbSync && module.libExit && module.openConsole);
        const QByteArray text = QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\n")
                                    .arg(db.server(), db.user(), db.password())
                                    .toLocal8Bit();
        module.dbSync(nullptr, nullptr, text.constData());
        QString error;
        try {
            module.openConsole(nullptr, 1);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.contains(QLatin1String("widgets application")), qPrintable(error));
        module.libExit();
        module.unload();
    }

    // orbex-host (no Qt of its own) where no display can be reached: the
    // module makes a non-widgets application rather than ending the process.
    void hostWithoutDisplay()
    {
        ORBEX_REQUIRE_BACKEND();
        TestDb db;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An inherited QT_QPA_PLATFORM=offscreen, for example, would let the child create a GUI
        // application without any display.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "ORBEX_MODULE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("ORBEX_CONFIG"), QStringLiteral("/nonexistent/orbex.conf"));
        env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"), TestDb::rolePassword());
        env.insert(QStringLiteral("ORBEX_PASSWORD"), db.password());
        QProcess host;
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        // Reads from standard input meet end of file at once, so a prompt cannot stall the run.
        host.setStandardInputFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("--library"), QStringLiteral(ORBEX_MODULE_FILE),
                         QStringLiteral("--server"),  db.server(),
                         QStringLiteral("--company"), QStringLiteral("1"),
                         QStringLiteral("--console")};
        if (!db.user().isEmpty())
            args << QStringLiteral("--user") << db.user();
        startBuiltProgram(host, QStringLiteral(ORBEX_HOST_TOOL), args);
        // The limit is two minutes, in milliseconds; exitCode() is meaningful only once the
        // process has finished.
        QVERIFY(host.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(host.readAll());
        QCOMPARE(host.exitCode(), 1);
        QVERIFY2(output.contains(QLatin1String("DBSyncXE: connected")), qPrintable(output));
        QVERIFY2(output.contains(
                     QLatin1String("Ex_F_IntegracaoNeoGridUnilever failed: The console needs a widgets application")),
                 qPrintable(output));
        QVERIFY(output.contains(QLatin1String("LibExit: module released")));
    }
};

// The guiless main creates a QCoreApplication, the condition the first test depends on.
QTEST_GUILESS_MAIN(TestConsoleHost)
#include "tst_consolehost.moc"
