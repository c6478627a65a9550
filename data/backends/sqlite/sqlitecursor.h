#pragma once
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
class SqliteCursor
{
public:
    // The connection's SQLite handle, or null when it is not an open SQLite one.
    static sqlite3 *handleOf(Connection &connection);

    // Prepares, binds and runs to the first row; raises DbError with `op`.
    SqliteCursor(Connection &connection, sqlite3 *db, const QString &sql, const QVariantList &values, const QString &op,
                 const QString &statementText);
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor &) = delete;
    SqliteCursor &operator=(const SqliteCursor &) = delete;

    bool isSelect() const { return m_record.count() > 0; }
    const QSqlRecord &record() const { return m_record; }

    // Moves to the next row; false at the end. The first call gives the row
    // read when the statement ran. A failed row raises DbError.
    bool next();
    // The current row's values, as the driver gives them (null once ended).
    void readRow(QVector<QVariant> &row) const;
    // Whether column i of the current row is null (true once ended).
    bool isNull(int i) const;
    // Column i of the current row as Field::asString() writes it, appended as
    // UTF-8; false where only the way through the value gives the same text
    // (a text in a numeric column).
    bool appendText(int i, QByteArray &out, bool numericColumn, bool *numeric) const;

    // Ends the statement.
    void finalize();
    // The connection ends the statement before it closes; `beforeClose` runs
    // first while a row is current, its values still there to read.
    void closeForConnection();
    std::function<void(const SqliteCursor &)> beforeClose;

private:
    bool step(const char *what);
    void initColumns(bool empty);

    Connection *m_connection;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QSqlRecord m_record;
    QString m_statementText;
    bool m_hasRow = false;
    bool m_firstPending = false;
};
