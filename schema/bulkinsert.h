#pragma once
#include "schema/backends/erpbackend.h"
#include <QStringList>
#include <QVariant>
#include <memory>

class Connection;

// Fast loading of many rows into one table: rows are collected and written
// a batch at a time, in the backend's bulk form. Call flush() at the end;
// rows still pending when the object dies are lost.
class BulkInsert
{
public:
    BulkInsert(Connection &c, const QString &table, const QStringList &columns, int rowsPerStatement = 100);
    ~BulkInsert();

    template <typename... T>
    void add(const T &...values)
    {
        static_assert(sizeof...(T) > 0);
        (append(QVariant::fromValue(values)), ...);
        if (m_pending.size() >= qsizetype(m_columns.size()) * m_batch)
            write(m_batch);
    }
    void flush();
    qint64 count() const { return m_count; }

private:
    void append(const QVariant &v);
    void write(int rows);

    Connection &m_c;
    const ErpBackend &m_backend;
    QString m_table;
    QStringList m_columns;
    int m_batch;
    QVariantList m_pending;
    std::unique_ptr<ErpBackend::RowBatch> m_full;
    qint64 m_count = 0;
};
