/*
 * Picks the ErpBackend that matches a connection and gives the backends shared SQL helpers. Both
 * lookups walk the list from all(): find returns null without a match, while of builds on it and
 * raises. Bulk loading goes through prepareRows, whose batch is prepared once and then written
 * repeatedly.
 */
#include "schema/backends/erpbackend.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/sqlscript.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The row count is fixed when the statement is prepared, so a remainder of fewer rows needs a
// batch of its own.
class MultiRowInsert : public ErpBackend::RowBatch
{
public:
    MultiRowInsert(Connection &c, const QString &table, const QStringList &columns, int rows) : m_query(c.db())
    {
        const QString one = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
        m_text = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(u','));
        // With columns a and b and 3 rows, this prepares "(?,?),(?,?),(?,?)", while m_text ends up
        // with a single "(?,?)".
        if (!m_query.prepare(m_text + QStringList(rows, one).join(u',')))
            fail();
        // Errors quote one row's form, not hundreds.
        m_text += one;
    }

    void write(const QVariantList &values) override
    {
        // Values come flat, row after row: with 2 columns, index 4 is the first column of the
        // third row. The list must hold columns times rows values.
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            fail();
    }

private:
    [[noreturn]] void fail() const { throw DbError(QStringLiteral("bulk insert"), m_query.lastError().text(), m_text); }

    QSqlQuery m_query;
    QString m_text;
};

}   // namespace

const ErpBackend *ErpBackend::find(const Connection &c)
{
    const Backend backend = c.backend();
    for (const ErpBackend *b : all())
        if (b->backend() == backend)
            return b;
    return nullptr;
}

const ErpBackend &ErpBackend::of(const Connection &c)
{
    if (const ErpBackend *b = find(c))
        return *b;
    QStringList names;
    for (const ErpBackend *b : all())
        names << b->displayName();
    // Three names read "A, B and C"; fewer than two take the plain join, which also keeps last()
    // off an empty list.
    const QString list = names.size() < 2
        ? names.join(QString())
        : names.mid(0, names.size() - 1).join(QLatin1String(", ")) + QLatin1String(" and ") + names.last();
    throw DbError(QStringLiteral("create ERP schema"),
                  QStringLiteral("The ERP stand-in is available on %1 only").arg(list));
}

QString ErpBackend::dropIndex(const IndexLine &index) const
{
    return QStringLiteral("DROP INDEX %1.%2").arg(index.schema, index.name);
}

// The caller owns the batch and should destroy it before c closes, as its query runs on c's
// database.
std::unique_ptr<ErpBackend::RowBatch> ErpBackend::prepareRows(Connection &c, const QString &table,
                                                              const QStringList &columns, int rows) const
{
    return std::make_unique<MultiRowInsert>(c, table, columns, rows);
}

void ErpBackend::run(Connection &c, const QString &sql)
{
    runSqlScript(c, sql);
}

// Takes the first column of the first row; further rows and columns are ignored.
qint64 ErpBackend::scalar(Connection &c, const QString &sql)
{
    Query q(&c);
    q.setSql(sql);
    q.open();
    return q.field(0).asLargeInt();
}
