#pragma once
#include "data/dialect.h"

// "postgresql://host:port/dbname": native schemas, Oracle-semantics functions
// installed by the schema scripts.
class PostgresDialect : public Dialect
{
public:
    // "postgresql://…" or "postgres://…".
    static bool serves(const QString &database);

    Backend backend() const override { return Backend::PostgreSQL; }
    QString name() const override { return QStringLiteral("postgresql"); }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    void configure(QSqlDatabase &db, const QString &database, const QString &user,
                   const QString &password) const override;
    void prepareSession(QSqlDatabase &db) const override;
    QString placeholder(ParamType type) const override;
    QVariant bindValue(ParamType type, const QVariant &value) const override;
    QList<ColumnInfo> tableColumns(QSqlDatabase &db, const QString &table) const override;
    void setServerClock(QSqlDatabase &db, const QDateTime &clock) const override;
    bool isFixedChar(const QSqlDatabase &db, int typeId) const override;
    bool isReadOnlySession(QSqlDatabase &db) const override;
    QString emptySessionTable(const QString &table) const override;
    QString sequenceUsable(const QString &sequence) const override;
    // A temporary table has no statistics until someone gathers them.
    QString gatherStatistics(const QString &table) const override;
    QString compatFunctionsScript() const override;
    // Rows read from libpq in single-row mode (PostgresCursor).
    std::unique_ptr<NativeCursor> openCursor(Connection &connection, const QString &sql, const QVariantList &values,
                                             const QString &op, const QString &statementText) const override;
    // PQcancel on the session's connection.
    std::unique_ptr<SessionInterrupter> interrupter(QSqlDatabase &db) const override;
};
