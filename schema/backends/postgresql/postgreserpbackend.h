/*
 * Declares the PostgreSQL side of ErpBackend; the database folder and the preparation for a bulk
 * load keep the base class's empty defaults.
 */
#pragma once
#include "schema/backends/erpbackend.h"

// Native schemas, sequences, functions and grants on a server.
class PostgresErpBackend : public ErpBackend
{
public:
    Backend backend() const override { return Backend::PostgreSQL; }
    QString displayName() const override { return QStringLiteral("PostgreSQL"); }
    void openCreating(Connection &c, const QString &password) const override;
    // PostgreSQL rolls back CREATE SCHEMA and CREATE TABLE like row changes, so one transaction
    // can hold a whole build.
    bool buildsInOneTransaction() const override { return true; }
    QString columnType(const QString &placeholder) const override;
    QString createIndex(const IndexLine &index) const override;
    bool isEmpty(Connection &c) const override;
    void drop(Connection &c) const override;
    void createSchemas(Connection &c) const override;
    QStringList objectScripts() const override;
    void setSequence(Connection &c, const QString &name, qint64 value) const override;
    void gatherStatistics(Connection &c) const override;
};
