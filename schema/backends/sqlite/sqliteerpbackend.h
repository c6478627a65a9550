#pragma once
#include "schema/backends/erpbackend.h"

// One file per ERP schema in a folder; the schema is named on the index,
// sequences are rows of orbex_ven.orbex_sequences.
class SqliteErpBackend : public ErpBackend
{
public:
    Backend backend() const override { return Backend::SQLite; }
    QString displayName() const override { return QStringLiteral("SQLite"); }
    void openCreating(Connection &c, const QString &password) const override;
    QString databaseFolder(const Connection &c) const override;
    bool buildsInOneTransaction() const override { return true; }
    QString columnType(const QString &placeholder) const override;
    QString createIndex(const IndexLine &index) const override;
    bool isEmpty(Connection &c) const override;
    void drop(Connection &c) const override;
    QStringList objectScripts() const override;
    void setSequence(Connection &c, const QString &name, qint64 value) const override;
    void beginBulkLoad(Connection &c) const override;
    void gatherStatistics(Connection &c) const override;
};
