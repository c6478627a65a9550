#include "data/backends/sqlite/sqlitehostdatabase.h"
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/query.h"

namespace {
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
                            " where sequence_name = :sequence returning last_value as SEQUENCIAL")
                 .arg(schema));
    q.paramByName(QStringLiteral("sequence")).setAsString(s.name.toLower());
}

QString SqliteHostDatabase::sequenceRestartStatement(const QString &sequence, qint64 next) const
{
    const SequenceName s = splitSequence(sequence);
    return QStringLiteral("UPDATE %1.orbex_sequences SET last_value = %2 WHERE sequence_name = '%3'")
        .arg(s.schema.toLower())
        .arg(next - 1)
        .arg(s.name.toLower());
}
