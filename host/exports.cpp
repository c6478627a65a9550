// The module's exports and its load-time start-up. Only these functions leave
// the library (exports.map); the rest of it, Qt-using code included, stays local.
#include "host/neogrid.h"
#include "host/hostcalls.h"
#include <QCoreApplication>

// The 32-bit host keeps its stack 4-byte aligned only, while Qt's SSE2 code
// (and ours) expects the 16 bytes of the platform ABI: each export realigns.
#if defined(__i386__)
#  define NEOGRID_EXPORT __attribute__((visibility("default"), force_align_arg_pointer))
#else
#  define NEOGRID_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The module's own application object, made only when the host has none;
// it owns the module's objects. This is the one place that picks its class:
// the console needs a widgets application (QApplication) here.
QCoreApplication *g_ownApplication = nullptr;

QObject *moduleApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return app;
    static int argc = 1;
    static char name[] = "neogrid";
    static char *argv[] = {name, nullptr};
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
        // The shared lookup dialog is created here, after the session, with the console.
    } catch (...) {
        // Nothing may escape into the loader: Global_Library stays unset and
        // every export then reports that the session is not available.
    }
}

} // namespace

extern "C" {

NEOGRID_EXPORT void NEOGRID_REGISTER DBSyncXE(void *, void *, const char *connectionText)
{
    // With the console: make sure the module's application window exists first.
    Module::dbSync(connectionText);
}

NEOGRID_EXPORT void NEOGRID_STDCALL SetEmpresa(double empresa)
{
    Module::setEmpresa(empresa);
}

NEOGRID_EXPORT void NEOGRID_REGISTER LibExit(void)
{
    // With the console: destroy the shared lookup dialog first.
    Module::libExit();
    delete g_ownApplication;
    g_ownApplication = nullptr;
}

// Ex_F_IntegracaoNeoGridUnilever, the console opener, is added here with the
// console (it needs the UI library and a widgets application, see above).

} // extern "C"
