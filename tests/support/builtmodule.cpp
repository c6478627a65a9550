/*
 * Loads the built module, looks up its entry points by name and clears them again on unload; a
 * failed load does not throw but leaves a null handle and the loader's message.
 */
#include "builtmodule.h"
#include <dlfcn.h>

BuiltModule::BuiltModule()
{
    // RTLD_LOCAL as the host: the module's own symbols stay its own.
    m_handle = dlopen(ORBEX_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        // Read at once, because dlerror() reports only the most recent failure.
        m_error = QString::fromLocal8Bit(dlerror());
        return;
    }
    dbSync = reinterpret_cast<DBSyncXEFunc>(symbol("DBSyncXE"));
    setEmpresa = reinterpret_cast<SetEmpresaFunc>(symbol("SetEmpresa"));
    libExit = reinterpret_cast<LibExitFunc>(symbol("LibExit"));
    openConsole = reinterpret_cast<Ex_F_IntegracaoNeoGridUnileverFunc>(symbol("Ex_F_IntegracaoNeoGridUnilever"));
}

QString BuiltModule::path()
{
    return QStringLiteral(ORBEX_MODULE_FILE);
}

void *BuiltModule::symbol(const char *name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

// The entry points are cleared too, as they would lead into unloaded code. Calling it again, or
// after a failed load, does no harm.
void BuiltModule::unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    dbSync = nullptr;
    setEmpresa = nullptr;
    libExit = nullptr;
    openConsole = nullptr;
}
