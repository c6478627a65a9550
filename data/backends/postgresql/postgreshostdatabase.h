#pragma once
#include "data/backends/standinhostdatabase.h"

// Native sequences; the name is bound, not pasted.
class PostgresHostDatabase : public StandInHostDatabase
{
public:
    Backend backend() const override { return Backend::PostgreSQL; }
    void prepareNextValue(Query &q, const QString &sequence) const override;
    QString sequenceRestartStatement(const QString &sequence, qint64 next) const override;
};
