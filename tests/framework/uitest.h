#pragma once
#include "windowsteps.h"
#include "framework/interaction.h"
#include "session/global_library.h"
#include "controls.h"
#include "privatesettings.h"
#include "testdb.h"
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <functional>

// A session over a fresh stand-in ERP database, as the screens expect it:
// its main connection (opened on demand). The first one made is the module's
// Global_Library, as the host's start-up makes it; a test may make another
// to show that a screen works on the session it is given.
struct UiSession
{
    TestDb db;
    TGlobal_Library session;
    QString user;

    UiSession()
    {
        TestDb::useTestSession();
        usePrivateSettings();   // not the user's, nor the other backend's run
        // SQLite takes the user name as given; PostgreSQL needs the server's role.
        user = db.user().isEmpty() ? QStringLiteral("teste") : db.user();
        Connection &c = session.DBXConnection;
        c.setDatabase(db.server());
        c.setUserName(user);
        c.setPassword(db.password());
        c.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        if (!Global_Library)
            Global_Library = &session;
    }
    ~UiSession()
    {
        if (Global_Library == &session)
            Global_Library = nullptr;
    }

    Connection &main() { return session.DBXConnection; }
};

// Runs `step` once the modal loop of the next modal window has started.
inline void whenModal(std::function<void(QWidget *)> step, int attempts = 500)
{
    QTimer::singleShot(attempts == 500 ? 0 : 10, [step, attempts] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            if (attempts > 0)
                whenModal(step, attempts - 1);
            else
                qWarning("no modal window appeared");
            return;
        }
        activate(w);
        step(w);
    });
}
