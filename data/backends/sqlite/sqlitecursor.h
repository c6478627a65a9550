#pragma once
#include "data/nativecursor.h"
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class Connection;
struct sqlite3;
struct sqlite3_stmt;

// A forward-only result read straight from SQLite: UTF-8 text as SQLite keeps
// it, no driver cache. It hands over the same values, field types and error
// texts as Qt's SQLite driver, so a query reads the same either way.
class SqliteCursor : public NativeCursor
{
public:
    // The connection's SQLite handle, or null when it is not an open SQLite one.
    static sqlite3 *handleOf(Connection &connection);

    // Prepares, binds and runs to the first row; raises DbError with `op`.
    SqliteCursor(Connection &connection, sqlite3 *db, const QString &sql, const QVariantList &values, const QString &op,
                 const QString &statementText);
    ~SqliteCursor() override;

    const QSqlRecord &record() const override { return m_record; }
    bool next() override;
    void readRow(QVector<QVariant> &row) const override;
    bool isNull(int i) const override;
    // False for a text in a numeric column.
    bool appendText(int i, QByteArray &out, bool numericColumn, bool *numeric) const override;
    void closeForConnection() override;

    // Ends the statement.
    void finalize();

private:
    bool step(const char *what);
    void initColumns(bool empty);

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QSqlRecord m_record;
    QString m_statementText;
    bool m_hasRow = false;
    bool m_firstPending = false;
};
