// The module's exports and its load-time start-up. Only these functions leave
// the library (exports.map); the rest of it, Qt-using code included, stays local.
#include "host/neogrid.h"
#include "host/consolecalls.h"
#include "host/hostcalls.h"
#include "framework/errordisplay.h"
#include "framework/keydispatch.h"
#include <QApplication>

// The 32-bit host keeps its stack 4-byte aligned only, while Qt's SSE2 code
// (and ours) expects the 16 bytes of the platform ABI: each export realigns.
#if defined(__i386__)
#define NEOGRID_EXPORT __attribute__((visibility("default"), force_align_arg_pointer))
#else
#define NEOGRID_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The module's own application object, made only when the host has none;
// it owns the module's objects. In a host that is a Qt Widgets application
// the module uses the host's. Its own is a widgets application, unless no
// display can be reached (a server without one): then the exports still work
// and only the console refuses to open, where a widgets application would
// have ended the host's process.
QCoreApplication *g_ownApplication = nullptr;

bool displayReachable()
{
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

QObject *moduleApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return app;
    static int argc = 1;
    static char name[] = "neogrid";
    static char *argv[] = {name, nullptr};
    if (displayReachable())
        g_ownApplication = new OrbexApplication(argc, argv);   // shows what escapes an event as an error box
    else
        g_ownApplication = new QCoreApplication(argc, argv);
    return g_ownApplication;
}

// Runs when the host loads the library, possibly before the static
// initialisers of the linked-in core library: it touches no file-scope state.
__attribute__((constructor)) void moduleLoad()
{
    try {
        QObject *app = moduleApplication();
        Module::startUp(app);
        // The shared lookup dialog follows at DBSyncXE: the screens' library
        // data is not initialised yet at this point.
    } catch (...) {
        // Nothing may escape into the loader: Global_Library stays unset and
        // every export then reports that the session is not available.
    }
}

}   // namespace

extern "C" {

NEOGRID_EXPORT void NEOGRID_REGISTER DBSyncXE(void *, void *, const char *connectionText)
{
    Module::createLookupDialog();
    Module::dbSync(connectionText);
}

NEOGRID_EXPORT void NEOGRID_STDCALL SetEmpresa(double empresa)
{
    Module::setEmpresa(empresa);
}

NEOGRID_EXPORT void NEOGRID_REGISTER LibExit(void)
{
    Module::destroyWindows();
    Module::libExit();
    // A host's application outlives the module: nothing of ours may stay on it.
    shutdownFramework();
    if (g_ownApplication) {
        delete g_ownApplication;
        g_ownApplication = nullptr;
    }
}

NEOGRID_EXPORT void NEOGRID_REGISTER Ex_F_IntegracaoNeoGridUnilever(void *, unsigned char modal)
{
    Module::openConsole(modal != 0);
}

}   // extern "C"
