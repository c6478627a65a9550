// The built module in a host whose application object is not a widgets one:
// everything but the console works, and the console says why it cannot open.
#include "host/neogrid.h"
#include "testdb.h"
#include <QCoreApplication>
#include <QtTest>
#include <dlfcn.h>

class TestConsoleHost : public QObject
{
    Q_OBJECT
private slots:
    void consoleNeedsWidgetsApplication()
    {
        ORBEX_REQUIRE_BACKEND();
        TestDb db;
        qputenv("ORBEX_CONFIG", QByteArray("/nonexistent/orbex.conf"));
        qputenv("ORBEX_ROLE_PASSWORD", TestDb::rolePassword().toUtf8());
        void *module = dlopen(ORBEX_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(module, dlerror());
        auto dbSync = reinterpret_cast<DBSyncXEFunc>(dlsym(module, "DBSyncXE"));
        auto libExit = reinterpret_cast<LibExitFunc>(dlsym(module, "LibExit"));
        auto open = reinterpret_cast<Ex_F_IntegracaoNeoGridUnileverFunc>(dlsym(module, "Ex_F_IntegracaoNeoGridUnilever"));
        QVERIFY(dbSync && libExit && open);
        const QByteArray text = QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\n")
                                    .arg(db.server(), db.user(), db.password()).toLocal8Bit();
        dbSync(nullptr, nullptr, text.constData());
        QString error;
        try {
            open(nullptr, 1);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.contains(QLatin1String("widgets application")), qPrintable(error));
        libExit();
        dlclose(module);
    }
};

QTEST_GUILESS_MAIN(TestConsoleHost)
#include "tst_consolehost.moc"
