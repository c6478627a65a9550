/*
 * Fills a Query with the Oracle text of each host operation. The prepare methods set the SQL and
 * its parameters and leave execution to the caller; enableRole is the one that also executes.
 * Values are bound where Oracle allows it, while a role password and a sequence name must become
 * part of the text and are therefore checked first.
 */
#include "data/backends/oracle/oraclehostdatabase.h"
#include "data/dberror.h"
#include "data/query.h"
#include <QRegularExpression>

void OracleHostDatabase::enableRole(Query &q, const QString &password) const
{
    prepareEnableRole(q, password);
    q.execSql();
}

void OracleHostDatabase::prepareEnableRole(Query &q, const QString &password) const
{
    // SET ROLE takes no bind variable: the password becomes a quoted
    // identifier, so only the characters of the ERP's role passwords pass.
    static const QRegularExpression re(QStringLiteral("^[A-Z0-9_]{1,30}$"));
    // The check comes before setSql, so a refused password never reaches the statement text and q
    // keeps what it held.
    if (!re.match(password).hasMatch())
        throw DbError(QStringLiteral("enable role"),
                      QStringLiteral("The ERP application role password is not usable: it must be 1 to 30 "
                                     "characters of A-Z, 0-9 and _"));
    // The double quotes also let a password begin with a digit, which an unquoted Oracle
    // identifier cannot do.
    q.setSql(QStringLiteral("SET ROLE ORBEX_USER IDENTIFIED BY \"%1\"").arg(password));
}

void OracleHostDatabase::prepareSetNlsParameters(Query &q) const
{
    q.setSql(QStringLiteral("BEGIN ORBEX.SET_NLS_PARAMETERS; END;"));
}

void OracleHostDatabase::prepareSetCompany(Query &q, double company) const
{
    q.setSql(QStringLiteral("BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
}

void OracleHostDatabase::prepareGetCompany(Query &q) const
{
    q.setSql(QStringLiteral("select ORBEX.PKG_ORBEX.Get_Empresa EMPRESA from dual"));
}

void OracleHostDatabase::prepareNextValue(Query &q, const QString &sequence) const
{
    // An identifier cannot be a bind variable, so the name is checked before it is joined to the
    // text. For example, S.SEQ_A gives SELECT S.SEQ_A.NEXTVAL SEQUENCIAL FROM DUAL.
    if (!isQualifiedIdentifier(sequence))
        refuseSequence(sequence);
    q.setSql(QStringLiteral("SELECT ") + sequence + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
}

void OracleHostDatabase::prepareServerTime(Query &q) const
{
    // The quotes keep the column alias in mixed case; without them Oracle would return it as DATA.
    q.setSql(QStringLiteral("SELECT SYSDATE ") + u'"' + QStringLiteral("Data") + u'"' + QStringLiteral(" FROM DUAL"));
}

void OracleHostDatabase::prepareRestrictionFlags(Query &q) const
{
    // nvl turns an unset package value into 0, so the three columns hold numbers even when nothing
    // was set.
    q.setSql(QStringLiteral("select nvl(orbex.pkg_orbex.get_NO_INSERT, 0) NO_INSERT,"
                            " nvl(orbex.pkg_orbex.get_NO_UPDATE, 0) NO_UPDATE,"
                            " nvl(orbex.pkg_orbex.get_NO_DELETE, 0) NO_DELETE from dual"));
}
