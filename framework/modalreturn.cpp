/*
 * Remembers the active window and its focused control on construction, and on destruction
 * activates that window again if it is still visible and not minimized.
 */
#include "framework/modalreturn.h"
#include <QApplication>

ModalReturn::ModalReturn() : m_window(QApplication::activeWindow()), m_focus(QApplication::focusWidget())
{
    if (m_focus && m_focus->window() != m_window)
        m_focus = nullptr;
}

ModalReturn::~ModalReturn()
{
    // Both pointers turn null if their widgets were destroyed during the modal loop.
    QWidget *w = m_window;
    if (!w || !w->isVisible() || w->isMinimized())
        return;
    // Another modal window still open above it keeps the keyboard.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != w && !w->isAncestorOf(modal))
        return;
    w->raise();
    w->activateWindow();
    if (m_focus && m_focus->isVisible() && m_focus->isEnabled())
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
}
