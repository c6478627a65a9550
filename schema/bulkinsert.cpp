#include "schema/bulkinsert.h"
#include "data/connection.h"
#include <QDate>

BulkInsert::BulkInsert(Connection &c, const QString &table, const QStringList &columns, int rowsPerStatement)
    : m_c(c), m_backend(ErpBackend::of(c)), m_table(table), m_columns(columns), m_batch(rowsPerStatement)
{
    m_pending.reserve(columns.size() * rowsPerStatement);
}

BulkInsert::~BulkInsert() = default;

void BulkInsert::append(const QVariant &v)
{
    // Dates go to the driver as ISO text: SQLite stores them so, PostgreSQL
    // reads the text as the column's type.
    switch (v.typeId()) {
    case QMetaType::QDate: m_pending << v.toDate().toString(Qt::ISODate); break;
    case QMetaType::QDateTime: m_pending << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); break;
    case QMetaType::QString:
        // A null QString is SQL null on both drivers only when typed so.
        m_pending << (v.toString().isNull() ? QVariant() : v);
        break;
    default: m_pending << v;
    }
}

void BulkInsert::write(int rows)
{
    if (rows == m_batch) {
        if (!m_full)
            m_full = m_backend.prepareRows(m_c, m_table, m_columns, rows);
        m_full->write(m_pending);
    } else {
        m_backend.prepareRows(m_c, m_table, m_columns, rows)->write(m_pending);
    }
    m_count += rows;
    m_pending.clear();
}

void BulkInsert::flush()
{
    if (!m_pending.isEmpty())
        write(int(m_pending.size() / m_columns.size()));
    m_full.reset();
}
