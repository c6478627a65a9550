#pragma once
#include "host/neogrid.h"
#include <QString>

// The built module (libneogrid.so) loaded as the host loads it: by path, with
// its exports looked up by name. Only unload() unloads it: a test that stops
// half-way leaves it loaded, as unloading code whose objects still live (the
// session, windows) would crash the rest of the run.
class BuiltModule
{
public:
    BuiltModule();
    BuiltModule(const BuiltModule &) = delete;
    BuiltModule &operator=(const BuiltModule &) = delete;

    // The built module's file (ORBEX_MODULE_FILE).
    static QString path();

    bool isLoaded() const { return m_handle != nullptr; }
    // Why loading failed (the loader's own message).
    QString error() const { return m_error; }
    // An exported symbol; nullptr when the module does not export it.
    void *symbol(const char *name) const;
    void unload();

    // The host's entry points; nullptr when missing.
    DBSyncXEFunc dbSync = nullptr;
    SetEmpresaFunc setEmpresa = nullptr;
    LibExitFunc libExit = nullptr;
    Ex_F_IntegracaoNeoGridUnileverFunc openConsole = nullptr;

private:
    void *m_handle = nullptr;
    QString m_error;
};
