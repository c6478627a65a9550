#pragma once
#include <QDateTime>
#include <QString>

class QWidget;

// What the console asks of the workstation: its clock, the folder dialog and
// the host program's folder. Tests install their own; production uses the
// system clock and QFileDialog.
class ConsoleEnvironment
{
public:
    virtual ~ConsoleEnvironment() = default;

    virtual QDateTime localNow() const;
    // The folder the user picked, or an empty text when the dialog was cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &startFolder) const;
    // The folder of the host application's executable.
    virtual QString hostProgramFolder() const;

    static const ConsoleEnvironment &current();
    // Not owned; nullptr restores the system's.
    static void install(const ConsoleEnvironment *environment);
};
