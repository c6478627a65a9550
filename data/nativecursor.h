#pragma once
#include <QByteArray>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>
#include <functional>

class Connection;

// A forward-only result that a backend reads past Qt's driver, made by its
// dialect (Dialect::openCursor): the same values, field types and error texts
// as the driver's. While its statement is open it is known to its connection,
// which ends it before the database closes.
class NativeCursor
{
public:
    NativeCursor() = default;
    virtual ~NativeCursor();
    NativeCursor(const NativeCursor &) = delete;
    NativeCursor &operator=(const NativeCursor &) = delete;

    virtual const QSqlRecord &record() const = 0;
    bool isSelect() const { return record().count() > 0; }

    // Moves to the next row; false at the end. The first call gives the row
    // read when the statement ran. A failed row raises DbError.
    virtual bool next() = 0;
    // The current row's values, as the driver gives them (null once ended).
    virtual void readRow(QVector<QVariant> &row) const = 0;
    // Whether column i of the current row is null (true once ended).
    virtual bool isNull(int i) const = 0;
    // Column i of the current row as Field::asString() writes it, appended as
    // UTF-8; false where only the way through the value gives the same text.
    virtual bool appendText(int i, QByteArray &out, bool numericColumn, bool *numeric) const = 0;

    // Another statement is about to run on the connection. A backend whose
    // session is busy while rows are pending lets it go here: the current
    // row stays readable, and the next one fails.
    virtual void releaseSession() {}

    // The connection ends the statement before it closes; `beforeClose` runs
    // first while a row is current, its values still there to read.
    virtual void closeForConnection() = 0;
    std::function<void(const NativeCursor &)> beforeClose;

protected:
    // Between these two the connection knows the open statement.
    void registerWith(Connection &connection);
    void unregister();

private:
    Connection *m_connection = nullptr;
};
