/*
 * Covers what differs on Oracle when connecting, reading a table's columns and recognising
 * fixed-length text. Column facts come from Qt's driver metadata, not from a query written here.
 */
#include "data/backends/oracle/oracledialect.h"
#include "data/dberror.h"
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

void OracleDialect::configure(QSqlDatabase &db, const QString &database, const QString &user,
                              const QString &password) const
{
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
}

QList<ColumnInfo> OracleDialect::tableColumns(QSqlDatabase &db, const QString &table) const
{
    QList<ColumnInfo> cols;
    // Oracle stores unquoted names in upper case, so the lookup must ask for that spelling.
    const QSqlRecord rec = db.record(table.toUpper());
    const QSqlIndex pk = db.primaryIndex(table.toUpper());
    for (int i = 0; i < rec.count(); ++i) {
        ColumnInfo c;
        c.name = rec.fieldName(i).toUpper();
        c.notNull = rec.field(i).requiredStatus() == QSqlField::Required;
        // Compared with the driver's own spelling of the name, before the upper-casing applied to
        // c.name.
        c.primaryKey = pk.contains(rec.fieldName(i));
        cols << c;
    }
    return cols;
}

bool OracleDialect::isFixedChar(const QSqlDatabase &, int typeId) const
{
    return typeId == kSqltAfc;
}

void OracleDialect::setServerClock(QSqlDatabase &, const QDateTime &) const
{
    // Throws instead of ignoring the request, so a caller cannot go on believing the time is
    // fixed.
    throw DbError(QStringLiteral("The server clock cannot be fixed on Oracle"));
}

QString OracleDialect::createSessionTable(const QString &, const QString &) const
{
    // Empty text stands for no statement to run.
    return {};
}
