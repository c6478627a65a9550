#pragma once
#include <QKeySequence>

class QKeyEvent;
class QMenu;
class QWidget;

// A control's pop-up menu: shown by a right click on the control, and its
// items' shortcuts act while the focus is in the control or inside it. The
// innermost control with a pop-up menu is asked first, then its parents up to
// the window; a disabled or hidden item does not take its key.
void setPopupMenu(QWidget *control, QMenu *menu);
QMenu *popupMenu(const QWidget *control);

// A window that sees each key before the focused control (key preview).
class KeyPreview
{
public:
    virtual ~KeyPreview() = default;
    // True when the key was used up and must not reach the control.
    virtual bool previewKeyPress(QKeyEvent *event) = 0;
};
// Makes `window` (also a KeyPreview) see the keys of the controls inside it.
void registerKeyPreview(QWidget *window);

// Takes off the application object what the framework put there (the key
// dispatcher and its event filter). A module that a host unloads while it
// keeps its application calls it last; a later screen puts them back.
void shutdownFramework();

// The key sequence of a key event as the pop-up shortcuts compare it: the
// keypad's Enter is Enter.
QKeySequence keySequenceOf(const QKeyEvent *event);
// Enter (character 13) without Ctrl, Alt or Meta.
bool isEnterKey(const QKeyEvent *event);
