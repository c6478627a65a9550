#pragma once
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>

class Connection;

// Fast loading of many rows into one table: rows are collected and written
// with one prepared multi-row INSERT per batch. Call flush() at the end;
// rows still pending when the object dies are lost.
class BulkInsert
{
public:
    BulkInsert(Connection &c, const QString &table, const QStringList &columns, int rowsPerStatement = 100);
    ~BulkInsert();

    template<typename... T>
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
    QString statement(int rows) const;

    Connection &m_c;
    QString m_table;
    QStringList m_columns;
    int m_batch;
    QVariantList m_pending;
    std::unique_ptr<QSqlQuery> m_full;
    qint64 m_count = 0;
};
