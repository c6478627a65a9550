#pragma once
#include "data/nativecursor.h"
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class Connection;
struct PgResult;

// A forward-only result read straight from libpq on the session of Qt's
// driver, one row at a time: the row's text as the server sent it, no variant
// or UTF-16 copy per field. It hands over the same values, field types and
// error texts as Qt's PostgreSQL driver. While rows are pending the session
// is busy: a statement run on the connection first drains the rest, and the
// cursor then fails its next row as Qt's driver does.
class PostgresCursor : public NativeCursor
{
public:
    // A cursor for the statement, or null where Qt's driver is the way: no
    // libpq session, a bound value or a column type this reader does not
    // give as the driver does. Raises DbError with `op` once the statement
    // ran and failed.
    static std::unique_ptr<PostgresCursor> open(Connection &connection, const QString &sql, const QVariantList &values,
                                                const QString &op, const QString &statementText);
    ~PostgresCursor() override;

    const QSqlRecord &record() const override { return m_record; }
    bool next() override;
    void readRow(QVector<QVariant> &row) const override;
    bool isNull(int i) const override;
    // False for numbers with decimals, booleans and dates: their text is
    // made from the value.
    bool appendText(int i, QByteArray &out, bool numericColumn, bool *numeric) const override;
    void closeForConnection() override;
    void releaseSession() override;

private:
    PostgresCursor(Connection &connection, void *conn, const QString &statementText, bool highPrecision);
    void initColumns(PgResult *described);
    void drain();
    void finish();

    void *m_conn;
    PgResult *m_row = nullptr;   // the current row, a result of its own
    QSqlRecord m_record;
    QVector<int> m_types;   // each column's type OID
    QString m_statementText;
    bool m_highPrecision;
    bool m_pending = false;   // rows still to come from the server
    bool m_firstPending = false;
    bool m_lost = false;   // another statement took the session
};
