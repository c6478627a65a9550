/*
 * Looks up the statement set of a backend and holds what those sets share: the name checks, the
 * answer to a role challenge and the error for a bad sequence name.
 */
#include "data/hostdatabase.h"
#include "data/dberror.h"
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace {
// Function-local: the module's start-up may run before file-scope initialisers.
QString identifierPattern()
{
    // Carries no anchors, so that it can be joined into the qualified pattern; the callers anchor
    // the whole.
    return QStringLiteral("[A-Za-z_][A-Za-z0-9_]{0,127}");
}
}

const HostDatabase &HostDatabase::forBackend(Backend backend)
{
    for (const HostDatabase *host : all())
        if (host->backend() == backend)
            return *host;
    throw DbError(QStringLiteral("No host database statements for this backend"));
}

bool HostDatabase::isIdentifier(const QString &name)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(identifierPattern()));
    return re.match(name).hasMatch();
}

bool HostDatabase::isQualifiedIdentifier(const QString &name)
{
    // The second part is optional: "erp.seq" and "seq" pass, "erp." and "a.b.c" fail.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        identifierPattern() + QStringLiteral("(\\.") + identifierPattern() + QStringLiteral(")?")));
    return re.match(name).hasMatch();
}

QString HostDatabase::roleResponse(const QString &password, const QString &salt, const QString &challenge)
{
    // The HMAC key is the 64-character hex text, not the 32 raw bytes, and the salt precedes the
    // password; changing either gives a different answer.
    const QByteArray verifier =
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(challenge.toUtf8(), verifier, QCryptographicHash::Sha256).toHex());
}

void HostDatabase::refuseSequence(const QString &sequence)
{
    throw DbError(QStringLiteral("next sequence value"), QStringLiteral("Invalid sequence name: %1").arg(sequence));
}
