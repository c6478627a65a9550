#pragma once
// Shared by the console tests: the module started in this process over a
// fixture database, the screens' interaction answered by a recorder, and a
// way to act on a modal window once it is up.
#include "data/query.h"
#include "data/sqlscript.h"
#include "framework/interaction.h"
#include "host/consolecalls.h"
#include "host/hostcalls.h"
#include "session/global_library.h"
#include "controls.h"
#include "privatesettings.h"
#include "testdb.h"
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace console {

// The module as the host starts it (load, DBSyncXE), on a fresh database
// holding the console fixture; LibExit when it goes.
class Module
{
public:
    explicit Module(const QString &defaultCompany = QStringLiteral("1")) : db(std::make_unique<TestDb>())
    {
        TestDb::useTestSession();
        usePrivateSettings();   // not the user's, nor the other backend's run
        db->runScriptFile(QStringLiteral(FIXTURE_DIR "/console.sql"));
        ::Module::startUp(qApp);
        ::Module::createLookupDialog();
        QString text = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n")
                           .arg(db->server(), db->user(), db->password());
        if (!defaultCompany.isNull())
            text += QStringLiteral("DEFAULT COMPANY=%1\r\n").arg(defaultCompany);
        ::Module::dbSync(text.toLocal8Bit().constData());
    }
    ~Module()
    {
        ::Module::destroyWindows();
        ::Module::libExit();
    }

    // The session the module's start-up made, which the host's calls use.
    TGlobal_Library &library() { return *Global_Library; }
    Connection &session() { return library().DBXConnection; }

    // One value read through the test's own connection.
    QVariant value(const QString &sql)
    {
        Query q(&db->admin());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }
    int count(const QString &sql) { return value(sql).toInt(); }

    std::unique_ptr<TestDb> db;
};

// Runs `action` on the modal window of class W as soon as it is the active
// modal window: a timer watches for it, so a test that opens a modal screen
// arms this first. Gives up (and fails) after about 20 seconds.
template <typename W>
void whenModal(std::function<void(W *)> action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, action] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        // Act once it is also the active window, as it is for a person.
        if (w && w->isVisible() && QApplication::activeWindow() != w)
            w->activateWindow();
        if (!w || !w->isVisible() || QApplication::activeWindow() != w) {
            if (++*ticks > 4000) {
                timer->stop();
                timer->deleteLater();
                QTest::qFail("the expected modal window never came up", __FILE__, __LINE__);
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(w);
        // A failed check leaves the window open: close it, or the test would wait for ever.
        if (QTest::currentTestFailed() && w->isVisible())
            w->reject();
    });
    timer->start();
}

inline QDateTime clock(int y, int m, int d, int h = 10, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

}   // namespace console
