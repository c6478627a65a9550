#pragma once
// What a window manager and a person do to a window, for the screen tests.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

// Shows a window and waits until it is the active one, so that keys reach
// its focused control as a person's would.
inline bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// A key to whatever has the focus, as a person's key goes.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // After a modal window the keyboard comes back once the window system
    // has activated the window again: a person waits for that too.
    (void)QTest::qWaitFor([] { return QApplication::focusWidget() || QApplication::activeWindow(); }, 5000);
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key, mods);
}

// Minimises a window and restores it as a window manager does (the restore
// is a spontaneous show); returns the spontaneous shows that came.
inline int minimiseAndRestore(QWidget *w)
{
    struct Count : QObject
    {
        int spontaneous = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Show && e->spontaneous())
                ++spontaneous;
            return false;
        }
    } count;
    w->installEventFilter(&count);
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
    QCoreApplication::processEvents();
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    QCoreApplication::processEvents();
    w->removeEventFilter(&count);
    return count.spontaneous;
}
