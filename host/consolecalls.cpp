#include "host/consolecalls.h"
#include "console/integracaoneogridunilever.h"
#include "framework/interaction.h"
#include "framework/pesquisaglobalxe.h"
#include "session/dbhelpers.h"
#include "session/global_library.h"
#include <QApplication>
#include <QList>
#include <QPointer>
#include <memory>
#include <stdexcept>

namespace {
// Consoles of modeless calls: they live until the module is released.
QList<QPointer<TF_IntegracaoNeoGridUnilever>> &modelessConsoles()
{
    static QList<QPointer<TF_IntegracaoNeoGridUnilever>> consoles;
    return consoles;
}

// The clocks as the host's day counts compare them: wall-clock readings,
// whatever time zone each was read in.
qint64 wallClockMsecs(const QDateTime &t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch();
}
}

bool Module::widgetsAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

void Module::createLookupDialog()
{
    if (F_PesquisaGlobalXE || !widgetsAvailable())
        return;
    F_PesquisaGlobalXE = new TF_PesquisaGlobalXE(globalLibrary().DBXConnection);
    F_PesquisaGlobalXE->setObjectName(QStringLiteral("F_PesquisaGlobalXE"));
}

void Module::destroyWindows()
{
    TF_PesquisaGlobalXE *dialog = F_PesquisaGlobalXE;
    F_PesquisaGlobalXE = nullptr;
    delete dialog;
    const auto consoles = std::exchange(modelessConsoles(), {});
    for (const QPointer<TF_IntegracaoNeoGridUnilever> &console : consoles)
        delete console.data();
}

bool Module::clocksAgree(const QDateTime &server, const QDateTime &local)
{
    constexpr qint64 tolerance = qint64(3) * 60 * 60 * 1000;
    return qAbs(wallClockMsecs(local) - wallClockMsecs(server)) <= tolerance;
}

void Module::openConsole(bool modal)
{
    if (!widgetsAvailable())
        throw std::runtime_error("The console needs a widgets application (QApplication); the host's application "
                                 "object is not one, or no display was available when the module was loaded");
    createLookupDialog();
    // The module's session, which the console hands on to every screen it opens.
    TGlobal_Library &session = globalLibrary();

    auto console = createForm<TF_IntegracaoNeoGridUnilever>(session);
    F_IntegracaoNeoGridUnilever = console.get();

    if (!modal) {
        // Fails here, with the connection's error, before anything is shown.
        session.DBXConnection.ensureOpen();
        console->setAttribute(Qt::WA_DeleteOnClose, false);
        console->show();
        modelessConsoles() << console.release();
        return;
    }

    const QDateTime server = DataHoraServidor(session);
    if (!clocksAgree(server, interaction().now())) {
        interaction().warning(nullptr, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    console->ShowModal();
}
