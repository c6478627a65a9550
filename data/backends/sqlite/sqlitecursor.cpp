/*
 * Runs one SQLite statement through the C API and gives out its rows, as variants or as text
 * appended to a byte buffer. Opening prepares, binds and already takes the first step, so a
 * failing statement fails there and expression columns can be typed from a real value. After that
 * next() moves on, and the readers look straight at the statement's current row. Once finalize()
 * has run, at the end of the rows, on an error, for the connection or on destruction, next()
 * returns false and no value can be read.
 */
#include "data/backends/sqlite/sqlitecursor.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/numbertext.h"
#include "data/utf8text.h"
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QTime>
#include <charconv>
#include <sqlite3.h>

namespace {
// The type Qt's SQLite driver gives a declared column type.
QMetaType::Type declaredType(const QString &declared)
{
    // Only numeric is matched by prefix: "NUMERIC(10,2)" gives Double, while "VARCHAR(20)" matches
    // nothing and ends as QString.
    const QString t = declared.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QMetaType::Int;
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real")
        || t.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (t == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}

// An expression column takes the type of its first value, as with Qt's driver.
QMetaType::Type storageType(int type)
{
    switch (type) {
    case SQLITE_INTEGER: return QMetaType::Int;
    case SQLITE_FLOAT: return QMetaType::Double;
    case SQLITE_BLOB: return QMetaType::QByteArray;
    case SQLITE_TEXT: return QMetaType::QString;
    // Reached by a null first value and by the -1 that initColumns() passes when there is no row.
    default: return QMetaType::UnknownType;
    }
}

QString errorText(sqlite3 *db, const char *what)
{
    return QString::fromUtf8(sqlite3_errmsg(db)) + u' ' + QLatin1String(what);
}

int bind(sqlite3_stmt *stmt, int i, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, i);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is gone before
        // the statement is stepped.
        return sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(stmt, i, value.toInt());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(stmt, i, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return sqlite3_bind_int64(stmt, i, value.toLongLong());
    default: {
        // Dates and times are bound as text; a QDateTime gets a 'T' and milliseconds, as in
        // 2024-01-02T03:04:05.000.
        QString text;
        if (value.typeId() == QMetaType::QDateTime)
            text = value.toDateTime().toString(Qt::ISODateWithMs);
        else if (value.typeId() == QMetaType::QTime)
            text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        else
            text = value.toString();
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}
}

sqlite3 *SqliteCursor::handleOf(Connection &connection)
{
    const QSqlDatabase &db = connection.peekDb();
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // The variant holds the driver's own handle type, so the name must match before the cast below
    // reads it as a sqlite3 pointer.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

SqliteCursor::SqliteCursor(Connection &connection, sqlite3 *db, const QString &sql, const QVariantList &values,
                           const QString &op, const QString &statementText)
    : m_db(db), m_statementText(statementText)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // The message is read before finalize(), as later SQLite calls on the connection may
        // replace it.
        const QString message = errorText(m_db, "Unable to execute statement");
        finalize();
        throw DbError(op, message, m_statementText);
    }
    if (!m_stmt)   // only blanks or comments
        throw DbError(op, QStringLiteral("The statement is empty"), m_statementText);
    // SQLite reports the highest parameter index, so a named parameter used twice counts once and
    // needs one value.
    if (sqlite3_bind_parameter_count(m_stmt) != values.size()) {
        finalize();
        throw DbError(op, QStringLiteral("Parameter count mismatch"), m_statementText);
    }
    for (int i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, the list from 0.
        if (bind(m_stmt, i + 1, values.at(i)) != SQLITE_OK) {
            const QString message = errorText(m_db, "Unable to bind parameters");
            finalize();
            throw DbError(op, message, m_statementText);
        }
    }
    registerWith(connection);
    // The statement runs now, as a driver's exec does; a failure is the open's.
    try {
        m_hasRow = step("Unable to fetch row");
    } catch (const DbError &e) {
        // A throwing constructor never reaches the destructor, so the statement is released here;
        // the error is rethrown under op instead of step()'s "fetch".
        finalize();
        throw DbError(op, e.message(), m_statementText);
    }
    // The first row is already current; this flag makes the first next() deliver it without
    // stepping past it.
    m_firstPending = m_hasRow;
    initColumns(!m_hasRow);
}

SqliteCursor::~SqliteCursor()
{
    finalize();
}

void SqliteCursor::closeForConnection()
{
    // The callback must run before finalize(), while the current row can still be read; with no
    // current row it is skipped.
    if (m_stmt && m_hasRow && beforeClose)
        beforeClose(*this);
    finalize();
}

void SqliteCursor::finalize()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    // Runs on every call, even when opening failed before registerWith(), so unregister() has to
    // accept a cursor that is not registered.
    unregister();
    m_hasRow = false;
    m_firstPending = false;
}

bool SqliteCursor::step(const char *what)
{
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: {
        const QString message = errorText(m_db, what);
        // Cleared before the throw, so the readers don't touch columns of a statement that has no
        // row.
        m_hasRow = false;
        sqlite3_reset(m_stmt);
        throw DbError(QStringLiteral("fetch"), message, m_statementText);
    }
    }
}

void SqliteCursor::initColumns(bool empty)
{
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, i)).remove(u'"');
        // An expression has no declared type; the null pointer becomes an empty string, and the
        // first row's storage type decides instead.
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_stmt, i));
        const int type = empty ? -1 : sqlite3_column_type(m_stmt, i);
        QSqlField field(name, QMetaType(declared.isEmpty() ? storageType(type) : declaredType(declared)));
        field.setSqlType(type);
        m_record.append(field);
    }
}

void SqliteCursor::readRow(QVector<QVariant> &row) const
{
    const int n = m_record.count();
    row.resize(n);
    for (int i = 0; i < n; ++i) {
        if (!m_stmt || !m_hasRow) {
            row[i] = QVariant();
            continue;
        }
        switch (sqlite3_column_type(m_stmt, i)) {
        // Read as 64 bits although the field may say Int, so 3000000000 arrives whole.
        case SQLITE_INTEGER: row[i] = qint64(sqlite3_column_int64(m_stmt, i)); break;
        case SQLITE_FLOAT: row[i] = sqlite3_column_double(m_stmt, i); break;
        case SQLITE_NULL: row[i] = QVariant(QMetaType::fromType<QString>()); break;
        case SQLITE_BLOB:
            row[i] =
                QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i));
            break;
        default: {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
            row[i] = QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i));
            break;
        }
        }
    }
}

bool SqliteCursor::isNull(int i) const
{
    return !m_stmt || !m_hasRow || sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

// True means the value is dealt with, and a null appends nothing; false means nothing was appended
// and the caller must get the value another way.
bool SqliteCursor::appendText(int i, QByteArray &out, bool numericColumn, bool *numeric) const
{
    *numeric = false;
    // An ended statement has no text: the row kept at the end (beforeClose) does.
    if (!m_stmt || !m_hasRow)
        return false;
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters; to_chars adds no
        // terminator, so the length comes from r.ptr.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_column_int64(m_stmt, i));
        out.append(buf, r.ptr - buf);
        *numeric = true;
        return true;
    }
    case SQLITE_FLOAT: {
        const std::string text = oracleNumberString(sqlite3_column_double(m_stmt, i));
        out.append(text.data(), qsizetype(text.size()));
        *numeric = true;
        return true;
    }
    case SQLITE_BLOB:
        appendValidUtf8(out, static_cast<const char *>(sqlite3_column_blob(m_stmt, i)),
                        size_t(sqlite3_column_bytes(m_stmt, i)));
        return true;
    default: {
        // Text stored in a numeric column is left to the caller, since it may not be in number
        // form.
        if (numericColumn)
            return false;
        // Each byte outside UTF-8 becomes one U+FFFD, as the SQL text
        // functions count it (data/utf8text.h); nothing else changes.
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        appendValidUtf8(out, text, size_t(sqlite3_column_bytes(m_stmt, i)));
        return true;
    }
    }
}

bool SqliteCursor::next()
{
    if (!m_stmt)
        return false;
    if (m_firstPending) {
        m_firstPending = false;
    } else if (m_hasRow) {
        try {
            m_hasRow = step("Unable to fetch row");
        } catch (...) {
            // With the statement gone, a call after the error returns false instead of stepping
            // again.
            finalize();
            throw;
        }
    }
    if (!m_hasRow) {
        // Ends the statement as soon as the rows run out, without waiting for the destructor;
        // beforeClose is not called on this path.
        finalize();
        return false;
    }
    return true;
}
