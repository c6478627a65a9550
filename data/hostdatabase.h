#pragma once
#include "data/dialect.h"
#include <QList>
#include <QString>

class Query;

// Statements that only the host database answers: the application role, the
// session procedures, the company, sequences and the server clock. One
// implementation per backend; the session and the helper routines prepare
// their temporary query through it and never write backend SQL themselves.
//
// Each prepare* call sets the query's text and binds its parameters; the
// caller runs it. Statements are run with execSql, queries with open.
class HostDatabase
{
public:
    virtual ~HostDatabase() = default;
    virtual Backend backend() const = 0;

    // Enables the role ORBEX_USER: runs its statements on q's connection. The
    // stand-in never receives the password (challenge and response, see
    // roleResponse); on Oracle it is checked and quoted into the ERP's own
    // statement. An unusable password raises without repeating it.
    virtual void enableRole(Query &q, const QString &password) const = 0;
    virtual void prepareSetNlsParameters(Query &q) const = 0;
    // Parameter "empresa" bound as a float.
    virtual void prepareSetCompany(Query &q, double company) const = 0;

    // One row with the column EMPRESA.
    virtual void prepareGetCompany(Query &q) const = 0;
    // One row with the column SEQUENCIAL; no row when the sequence does not
    // exist. The name is schema-qualified and already trimmed; a name that is
    // not an identifier raises.
    virtual void prepareNextValue(Query &q, const QString &sequence) const = 0;
    // The statement a DBA runs so that `sequence` next gives `next` (for a
    // sequence found behind its table); shown, never run by the module.
    virtual QString sequenceRestartStatement(const QString &sequence, qint64 next) const
    {
        return QStringLiteral("ALTER SEQUENCE %1 RESTART START WITH %2").arg(sequence).arg(next);
    }
    // One row with the column "Data": the server's local date and time.
    virtual void prepareServerTime(Query &q) const = 0;
    // One row with the columns NO_INSERT, NO_UPDATE, NO_DELETE (0 when unset).
    virtual void prepareRestrictionFlags(Query &q) const = 0;

    static const HostDatabase &forBackend(Backend backend);

    // The stand-in's answer to a role challenge: hex HMAC-SHA256 of the
    // challenge, keyed with the verifier the database stores (hex SHA-256 of
    // salt and password). Neither the password nor the verifier is sent.
    static QString roleResponse(const QString &password, const QString &salt, const QString &challenge);

    // Shared checks, so that no name reaches a statement text unchecked.
    static bool isIdentifier(const QString &name);
    static bool isQualifiedIdentifier(const QString &name);   // name or schema.name

protected:
    [[noreturn]] static void refuseSequence(const QString &sequence);

private:
    // One per backend folder (data/backends/hostdatabases.cpp).
    static const QList<const HostDatabase *> &all();
};
