#pragma once

class QWidget;

// What the framework puts on the application besides its key dispatcher:
// Qt's own translations for the system locale (dialog buttons, the file
// dialog, the calendar) and a focus frame that follows the focused control,
// so that the keyboard's place is visible on every control. Both are put in
// place with the dispatcher and taken off by shutdownFramework().
void installAppSupport();
void removeAppSupport();

// The control the focus frame is drawn around (for tests); null when none.
QWidget *focusFrameTarget();
