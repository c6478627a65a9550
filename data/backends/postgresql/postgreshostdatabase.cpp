/*
 * Writes the sequence statements: one is set on a Query, the other returned as text.
 */
#include "data/backends/postgresql/postgreshostdatabase.h"
#include "data/query.h"

void PostgresHostDatabase::prepareNextValue(Query &q, const QString &sequence) const
{
    if (!isQualifiedIdentifier(sequence))
        refuseSequence(sequence);
    q.setSql(QStringLiteral("select nextval(:sequence) SEQUENCIAL from dual"));
    q.paramByName(QStringLiteral("sequence")).setAsString(sequence);
}

QString PostgresHostDatabase::sequenceRestartStatement(const QString &sequence, qint64 next) const
{
    // With false, the following nextval returns next itself, not the value after it.
    return QStringLiteral("SELECT setval('%1', %2, false)").arg(sequence).arg(next);
}
