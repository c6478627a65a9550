/*
 * Creates, connects and destroys the session behind the exports; dbSync and setEmpresa need
 * startUp to have run.
 */
#include "host/hostcalls.h"
#include "data/query.h"
#include "host/connectiontext.h"
#include "session/formatsettings.h"
#include "session/global_library.h"
#include "data/hostdatabase.h"

void Module::startUp(QObject *owner)
{
    Global_Library = new TGlobal_Library(owner);
    moduleFormatSettings().shortDatePattern = QStringLiteral("dd/mm/yyyy");
}

void Module::dbSync(const char *connectionText)
{
    TGlobal_Library &session = globalLibrary();
    // A null pointer is read as empty text, which leaves all four settings empty.
    ConnectionSettings settings = parseConnectionText(decodeHostText(connectionText ? connectionText : ""));
    session.DBXConnection.close();
    applyConnectionSettings(session.DBXConnection, settings);
    settings.password.fill(u'\0');
    session.DBXConnection.open();
}

void Module::setEmpresa(double empresa)
{
    TGlobal_Library &session = globalLibrary();
    Query q(&session.DBXConnection);
    session.hostDatabase().prepareSetCompany(q, empresa);
    q.execSql();
}

void Module::libExit()
{
    TGlobal_Library *session = Global_Library;
    // Cleared first so that code run during destruction cannot reach a half-destroyed session; a
    // repeated call deletes null, which does nothing.
    Global_Library = nullptr;
    delete session;
}
