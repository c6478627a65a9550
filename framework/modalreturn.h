#pragma once
#include <QPointer>
#include <QWidget>

// Hands the keyboard back after a modal screen, message box or dialog: the
// window that was active when it opened is activated again, with the focus on
// the control that had it. A window manager does not always do this by itself
// (no window stays active, and shortcuts do nothing until the user clicks).
// Construct it before the modal loop; the destructor runs after it.
class ModalReturn
{
public:
    ModalReturn();
    ~ModalReturn();
    ModalReturn(const ModalReturn &) = delete;
    ModalReturn &operator=(const ModalReturn &) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
