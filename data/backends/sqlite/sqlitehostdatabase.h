#pragma once
#include "data/backends/standinhostdatabase.h"

// Sequences are rows of <schema>.orbex_sequences, drawn with UPDATE ... RETURNING.
class SqliteHostDatabase : public StandInHostDatabase
{
public:
    Backend backend() const override { return Backend::SQLite; }
    void prepareNextValue(Query &q, const QString &sequence) const override;
    QString sequenceRestartStatement(const QString &sequence, qint64 next) const override;
};
