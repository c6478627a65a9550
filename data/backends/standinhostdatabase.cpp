/*
 * Writes each request as a select from dual that calls SQL functions, with its values bound by
 * name on the caller's Query. The prepare methods set only the text and parameters and do not run
 * it, while enableRole() runs both of its statements itself.
 */
#include "data/backends/standinhostdatabase.h"
#include "data/query.h"

void StandInHostDatabase::enableRole(Query &q, const QString &password) const
{
    // A bound password would reach the server's log (the PostgreSQL driver
    // sends bound values inside the statement text): answer a challenge instead.
    q.close();
    q.setSql(QStringLiteral("select orbex.role_salt() SALT, orbex.role_challenge() CHALLENGE from dual"));
    q.open();
    const QString salt = q.fieldByName(QStringLiteral("SALT")).asString();
    const QString challenge = q.fieldByName(QStringLiteral("CHALLENGE")).asString();
    // Salt and challenge are already in local strings, so the query can be closed and given its
    // second text.
    q.close();
    q.setSql(QStringLiteral("select orbex.enable_role(:response) from dual"));
    // The password goes only into roleResponse(); what is bound is that function's result.
    q.paramByName(QStringLiteral("response")).setAsString(roleResponse(password, salt, challenge));
    q.execSql();
}

void StandInHostDatabase::prepareSetNlsParameters(Query &q) const
{
    q.setSql(QStringLiteral("select orbex.set_nls_parameters() from dual"));
}

void StandInHostDatabase::prepareSetCompany(Query &q, double company) const
{
    q.setSql(QStringLiteral("select orbex.pkg_orbex_set_empresa(:empresa) from dual"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
}

void StandInHostDatabase::prepareGetCompany(Query &q) const
{
    q.setSql(QStringLiteral("select orbex.pkg_orbex_get_empresa() EMPRESA from dual"));
}

void StandInHostDatabase::prepareServerTime(Query &q) const
{
    q.setSql(QStringLiteral("select server_now() \"Data\" from dual"));
}

void StandInHostDatabase::prepareRestrictionFlags(Query &q) const
{
    // nvl turns a null flag into 0, so a restriction that was not set reads as a number.
    q.setSql(QStringLiteral("select nvl(orbex.pkg_orbex_get_no_insert(), 0) NO_INSERT,"
                            " nvl(orbex.pkg_orbex_get_no_update(), 0) NO_UPDATE,"
                            " nvl(orbex.pkg_orbex_get_no_delete(), 0) NO_DELETE from dual"));
}
