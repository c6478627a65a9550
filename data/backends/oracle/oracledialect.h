#pragma once
#include "data/dialect.h"

// Any other text is an Oracle net service name, served by Qt's QOCI driver when installed.
class OracleDialect : public Dialect
{
public:
    // Any text: an Oracle net service name (the registry asks it last).
    static bool serves(const QString &) { return true; }

    Backend backend() const override { return Backend::Oracle; }
    QString name() const override { return QStringLiteral("oracle"); }
    QString driverName() const override { return QStringLiteral("QOCI"); }
    void configure(QSqlDatabase &db, const QString &database, const QString &user,
                   const QString &password) const override;
    QList<ColumnInfo> tableColumns(QSqlDatabase &db, const QString &table) const override;
    void setServerClock(QSqlDatabase &db, const QDateTime &clock) const override;
    // CHAR and NCHAR columns, which the OCI reports as SQLT_AFC.
    bool isFixedChar(const QSqlDatabase &db, int typeId) const override;
    static constexpr int kSqltAfc = 96;
    // A global temporary table of the module's schema.
    QString createSessionTable(const QString &table, const QString &select) const override;
    // Truncating another schema's table needs a right the module's role does
    // not have; the inherited delete removes only the session's rows.
};
