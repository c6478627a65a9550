/*
 * Gives the console its clock, folder dialog and program folder through virtual calls, answered by
 * one process-wide object that install() swaps and current() hands out.
 */
#include "console/consoleenvironment.h"
#include <QCoreApplication>
#include <QFileDialog>

namespace {
const ConsoleEnvironment *g_installed = nullptr;
}

QDateTime ConsoleEnvironment::localNow() const
{
    return QDateTime::currentDateTime();
}

QString ConsoleEnvironment::chooseFolder(QWidget *parent, const QString &startFolder) const
{
    // The dialog lets the user create a new folder as well.
    return QFileDialog::getExistingDirectory(parent, QString(), startFolder, QFileDialog::ShowDirsOnly);
}

QString ConsoleEnvironment::hostProgramFolder() const
{
    return QCoreApplication::applicationDirPath();
}

const ConsoleEnvironment &ConsoleEnvironment::current()
{
    static const ConsoleEnvironment system;
    // Read on each call: after install(nullptr) the next call gets the static object, while a
    // reference taken earlier stays on the old one.
    return g_installed ? *g_installed : system;
}

void ConsoleEnvironment::install(const ConsoleEnvironment *environment)
{
    g_installed = environment;
}
