#include "data/hostdatabase.h"
#include "data/dberror.h"
#include "data/query.h"
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace {
// Function-local: the module's start-up may run before file-scope initialisers.
QString identifierPattern()
{
    return QStringLiteral("[A-Za-z_][A-Za-z0-9_]{0,127}");
}

// The stand-in keeps one row per sequence: name without its schema, lower case.
struct SequenceName
{
    QString schema, name;
};

SequenceName splitSequence(const QString &sequence)
{
    const qsizetype dot = sequence.indexOf(u'.');
    if (dot < 0)
        return {QString(), sequence};
    return {sequence.left(dot), sequence.mid(dot + 1)};
}

[[noreturn]] void refuseSequence(const QString &sequence)
{
    throw DbError(QStringLiteral("next sequence value"),
                  QStringLiteral("Invalid sequence name: %1").arg(sequence));
}
}

const HostDatabase &HostDatabase::forBackend(Backend backend)
{
    static const SqliteHostDatabase sqlite;
    static const PostgresHostDatabase postgres;
    static const OracleHostDatabase oracle;
    switch (backend) {
    case Backend::SQLite: return sqlite;
    case Backend::PostgreSQL: return postgres;
    case Backend::Oracle: break;
    }
    return oracle;
}

bool HostDatabase::isIdentifier(const QString &name)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(identifierPattern()));
    return re.match(name).hasMatch();
}

bool HostDatabase::isQualifiedIdentifier(const QString &name)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        identifierPattern() + QStringLiteral("(\\.") + identifierPattern() + QStringLiteral(")?")));
    return re.match(name).hasMatch();
}

// ---- SQLite and PostgreSQL stand-in

QString HostDatabase::roleResponse(const QString &password, const QString &salt, const QString &challenge)
{
    const QByteArray verifier = QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(challenge.toUtf8(), verifier, QCryptographicHash::Sha256).toHex());
}

void StandInHostDatabase::enableRole(Query &q, const QString &password) const
{
    // A bound password would reach the server's log (the PostgreSQL driver
    // sends bound values inside the statement text): answer a challenge instead.
    q.close();
    q.setSql(QStringLiteral("select orbex.role_salt() SALT, orbex.role_challenge() CHALLENGE from dual"));
    q.open();
    const QString salt = q.fieldByName(QStringLiteral("SALT")).asString();
    const QString challenge = q.fieldByName(QStringLiteral("CHALLENGE")).asString();
    q.close();
    q.setSql(QStringLiteral("select orbex.enable_role(:response) from dual"));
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
    q.setSql(QStringLiteral("select nvl(orbex.pkg_orbex_get_no_insert(), 0) NO_INSERT,"
                            " nvl(orbex.pkg_orbex_get_no_update(), 0) NO_UPDATE,"
                            " nvl(orbex.pkg_orbex_get_no_delete(), 0) NO_DELETE from dual"));
}

void SqliteHostDatabase::prepareNextValue(Query &q, const QString &sequence) const
{
    // The schema goes into the text (it names the attached file), so it must
    // be one of the ERP's schemas; the sequence itself is bound.
    const SequenceName s = splitSequence(sequence);
    const QString schema = s.schema.toLower();
    if (!SqliteDialect::schemas().contains(schema) || !isIdentifier(s.name))
        refuseSequence(sequence);
    q.setSql(QStringLiteral("update %1.orbex_sequences set last_value = last_value + 1"
                            " where sequence_name = :sequence returning last_value as SEQUENCIAL").arg(schema));
    q.paramByName(QStringLiteral("sequence")).setAsString(s.name.toLower());
}

void PostgresHostDatabase::prepareNextValue(Query &q, const QString &sequence) const
{
    if (!isQualifiedIdentifier(sequence))
        refuseSequence(sequence);
    q.setSql(QStringLiteral("select nextval(:sequence) SEQUENCIAL from dual"));
    q.paramByName(QStringLiteral("sequence")).setAsString(sequence);
}

// ---- Oracle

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
    if (!re.match(password).hasMatch())
        throw DbError(QStringLiteral("enable role"),
                      QStringLiteral("The ERP application role password is not usable: it must be 1 to 30 "
                                     "characters of A-Z, 0-9 and _"));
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
    if (!isQualifiedIdentifier(sequence))
        refuseSequence(sequence);
    q.setSql(QStringLiteral("SELECT ") + sequence + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
}

void OracleHostDatabase::prepareServerTime(Query &q) const
{
    q.setSql(QStringLiteral("SELECT SYSDATE ") + u'"' + QStringLiteral("Data") + u'"' + QStringLiteral(" FROM DUAL"));
}

void OracleHostDatabase::prepareRestrictionFlags(Query &q) const
{
    q.setSql(QStringLiteral("select nvl(orbex.pkg_orbex.get_NO_INSERT, 0) NO_INSERT,"
                            " nvl(orbex.pkg_orbex.get_NO_UPDATE, 0) NO_UPDATE,"
                            " nvl(orbex.pkg_orbex.get_NO_DELETE, 0) NO_DELETE from dual"));
}
