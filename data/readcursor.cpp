#include "data/readcursor.h"
#include "data/dberror.h"
#include "data/nativecursor.h"
#include <QSqlError>

ReadCursor::ReadCursor(Connection *connection) : QueryBase(connection) {}

ReadCursor::~ReadCursor() = default;

void ReadCursor::clearAll()
{
    m_stream.reset();
    m_native.reset();
    m_row.clear();
    m_rowRead = true;
    clearFields();
    m_rowsRead = 0;
    m_eof = true;
}

void ReadCursor::close()
{
    clearAll();
    m_active = false;
}

void ReadCursor::open()
{
    close();
    requireConnection();
    const Statement s = statement(QStringLiteral("open"));
    // Past the driver where the backend reads faster so (Dialect::openCursor).
    if (std::unique_ptr<NativeCursor> cursor =
            connection()->dialect().openCursor(*connection(), s.driverSql, s.values, QStringLiteral("open"), sqlText()))
        openNative(std::move(cursor));
    else
        m_stream = runSelect(s);
    try {
        fetchRow();
    } catch (...) {
        clearAll();
        throw;
    }
    m_active = true;
}

void ReadCursor::openNative(std::unique_ptr<NativeCursor> cursor)
{
    if (!cursor->isSelect())
        throw noResultSet();
    readFields(cursor->record());
    // A connection closed under the read leaves the current row readable.
    cursor->beforeClose = [this](const NativeCursor &c) {
        if (!m_rowRead) {
            c.readRow(m_row);
            m_rowRead = true;
        }
    };
    m_native = std::move(cursor);
}

void ReadCursor::next()
{
    if (!m_eof)
        fetchRow();
}

void ReadCursor::fetchRow()
{
    if (m_native) {
        bool got = false;
        try {
            got = m_native->next();
        } catch (...) {
            m_native.reset();
            m_eof = true;
            m_row.clear();
            throw;
        }
        if (got) {
            // Values are made when asked for: the export writes most fields
            // straight from the statement.
            m_rowRead = false;
            m_eof = false;
            ++m_rowsRead;
            return;
        }
        m_native.reset();
        m_rowRead = true;
    }
    fetchDriverRow();
}

void ReadCursor::fetchDriverRow()
{
    if (m_stream && m_stream->next()) {
        const int n = fieldCount();
        m_row.resize(n);
        for (int i = 0; i < n; ++i)
            m_row[i] = m_stream->value(i);
        m_eof = false;
        ++m_rowsRead;
        return;
    }
    m_eof = true;
    m_row.clear();
    if (!m_stream)
        return;
    // A row the server failed to produce ends the result like the last row
    // does: only the driver's error tells them apart.
    const bool failed = m_stream->lastError().isValid();
    const DbError error = fetchError(*m_stream);
    m_stream->finish();
    if (failed) {
        m_stream.reset();
        throw error;
    }
}

QVariant ReadCursor::currentValue(int index) const
{
    if (m_eof)
        return QVariant();
    if (!m_rowRead) {
        m_native->readRow(m_row);
        m_rowRead = true;
    }
    return m_row.value(index);
}

bool ReadCursor::currentIsNull(int index) const
{
    // The record writer asks this of every row's control column: reading the
    // whole row for it would convert every field.
    if (m_native && !m_rowRead && !m_eof)
        return m_native->isNull(index);
    return currentValue(index).isNull();
}

bool ReadCursor::appendNativeText(int index, QByteArray &out, bool numericColumn, bool *numeric) const
{
    if (!m_native || m_eof)
        return false;
    return m_native->appendText(index, out, numericColumn, numeric);
}
