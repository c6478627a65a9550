/*
 * Owns the module's main database connection and turns each new database session into one the
 * module can work with. Connecting fires the hook set in the constructor, which enables the role,
 * then sets the language parameters, then the company, on one query over that connection; an
 * exception at any step skips the rest. Callers reach the session object through globalLibrary(),
 * which throws while there is none.
 */
#include "session/global_library.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/hostdatabase.h"
#include "session/settings.h"
#include <stdexcept>

TGlobal_Library *Global_Library = nullptr;

TGlobal_Library::TGlobal_Library(QObject *owner) : QObject(owner), DBXConnection(QStringLiteral("OracleConnection"))
{
    DBXConnection.afterConnect = [this](Connection &c) { DBXConnectionAfterConnect(c); };
}

TGlobal_Library::~TGlobal_Library()
{
    DBXConnection.close();
}

const HostDatabase &TGlobal_Library::hostDatabase() const
{
    return m_host ? *m_host : HostDatabase::forBackend(DBXConnection.backend());
}

void TGlobal_Library::DBXConnectionAfterConnect(Connection &Sender)
{
    const HostDatabase &host = m_host ? *m_host : HostDatabase::forBackend(Sender.backend());
    Query q(&Sender);

    const QString rolePassword = Settings::rolePassword();
    if (rolePassword.isEmpty())
        throw DbError(QStringLiteral("enable role"), Settings::missingRolePasswordMessage());
    try {
        host.enableRole(q, rolePassword);
    } catch (const DbError &e) {
        // On Oracle the password is part of the statement text: drop the text.
        throw DbError(e.operation(), e.driverMessage());
    }

    host.prepareSetNlsParameters(q);
    q.execSql();

    host.prepareSetCompany(q, defaultCompanyValue(Sender.param(QStringLiteral("DEFAULT COMPANY"))));
    q.execSql();
}

TGlobal_Library &globalLibrary()
{
    if (!Global_Library)
        throw std::runtime_error("The module's session is not available (module not started or already released)");
    return *Global_Library;
}

double defaultCompanyValue(const QString &text, const QLocale &locale)
{
    QLocale l(locale);
    // Without this option a grouped number would pass: in a Brazilian locale "1.234" would read as
    // 1234 instead of giving 0.
    l.setNumberOptions(l.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = l.toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}
