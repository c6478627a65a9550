#pragma once
#include <QDateTime>

// What the module's exports do with windows (host/exports.cpp): the shared
// lookup dialog and the console. They need a widgets application
// (QApplication); without one the dialog is not made and the console raises.
namespace Module {
// True when the application object can show windows.
bool widgetsAvailable();
// Creates the shared lookup dialog F_PesquisaGlobalXE, once, on the main
// connection of Global_Library.
void createLookupDialog();
// LibExit's first steps: destroys the lookup dialog (its reference cleared
// first), then the consoles that modeless calls left, which query the session.
void destroyWindows();
// Ex_F_IntegracaoNeoGridUnilever. Modeless: shows a new console and returns;
// closing it only hides it. Modal: compares the server's clock with the local
// one and shows the console until it is closed, or only warns when they are
// more than 3 hours apart.
void openConsole(bool modal);
// The clock check: the local time lies within 3 hours of the server's.
bool clocksAgree(const QDateTime &server, const QDateTime &local);
}
