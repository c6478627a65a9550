#include "schema/bulkinsert.h"
#include "data/connection.h"
#include "data/dberror.h"
#include <QDate>
#include <QSqlError>

BulkInsert::BulkInsert(Connection &c, const QString &table, const QStringList &columns, int rowsPerStatement)
    : m_c(c), m_table(table), m_columns(columns), m_batch(rowsPerStatement)
{
    m_pending.reserve(columns.size() * rowsPerStatement);
}

BulkInsert::~BulkInsert() = default;

void BulkInsert::append(const QVariant &v)
{
    // Dates go to the driver as ISO text: SQLite stores them so, PostgreSQL
    // reads the text as the column's type.
    switch (v.typeId()) {
    case QMetaType::QDate:
        m_pending << v.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QDateTime:
        m_pending << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    case QMetaType::QString:
        // A null QString is SQL null on both drivers only when typed so.
        m_pending << (v.toString().isNull() ? QVariant() : v);
        break;
    default:
        m_pending << v;
    }
}

QString BulkInsert::statement(int rows) const
{
    const QString one = u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(m_table, m_columns.join(u','), QStringList(rows, one).join(u','));
}

void BulkInsert::write(int rows)
{
    std::unique_ptr<QSqlQuery> once;
    QSqlQuery *q;
    if (rows == m_batch) {
        if (!m_full) {
            m_full = std::make_unique<QSqlQuery>(m_c.db());
            if (!m_full->prepare(statement(rows)))
                throw DbError(QStringLiteral("bulk insert"), m_full->lastError().text(), statement(1));
        }
        q = m_full.get();
    } else {
        once = std::make_unique<QSqlQuery>(m_c.db());
        if (!once->prepare(statement(rows)))
            throw DbError(QStringLiteral("bulk insert"), once->lastError().text(), statement(1));
        q = once.get();
    }
    for (int i = 0; i < m_pending.size(); ++i)
        q->bindValue(i, m_pending.at(i));
    if (!q->exec())
        throw DbError(QStringLiteral("bulk insert"), q->lastError().text(), statement(1));
    m_count += rows;
    m_pending.clear();
}

void BulkInsert::flush()
{
    if (!m_pending.isEmpty())
        write(int(m_pending.size() / m_columns.size()));
    m_full.reset();
}
