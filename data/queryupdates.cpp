// Query: cached updates (the statements built from the field flags, apply,
// commit, cancel) and the key-flag routines.
#include "data/query.h"
#include "data/dberror.h"
#include "data/query_p.h"
#include "data/sqlscanner.h"
#include <QSqlError>
#include <QSqlQuery>

using namespace QueryDetail;

QString Query::updateTableName() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    return sqlFirstTable(sqlText());
}

void Query::resolveUpdateTable()
{
    if (m_tableResolved)
        return;
    const QString table = updateTableName();
    if (table.isEmpty())
        throw DbError(QStringLiteral("apply"), QStringLiteral("No update table for the query"), sqlText());
    const QList<ColumnInfo> &cols = m_connection->tableColumns(table);
    QStringList keys;
    for (const QString &k : m_keyFields)
        keys << k.toUpper();
    if (keys.isEmpty())
        for (const ColumnInfo &c : cols)
            if (c.primaryKey) keys << c.name;
    for (auto &f : m_fields) {
        const QString up = f->m_name.toUpper();
        auto it = std::find_if(cols.begin(), cols.end(), [&](const ColumnInfo &c) { return c.name == up; });
        if (it == cols.end())
            continue;
        if (keys.contains(up))
            f->m_flags |= pfInKey;
        if (it->notNull && !it->primaryKey)
            f->m_required = true;
    }
    m_tableResolved = true;
}

void Query::applyRow(Row &row)
{
    const QString table = updateTableName();
    const QList<ColumnInfo> &cols = m_connection->tableColumns(table);
    QSet<QString> colSet;
    for (const ColumnInfo &c : cols)
        colSet.insert(c.name);
    const Dialect &d = m_connection->dialect();

    auto bindType = [&](const Field &f, QVariant v) -> QPair<ParamType, QVariant> {
        if (!v.isNull() && f.m_numericColumn && v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double dv = v.toString().toDouble(&ok);
            if (ok) v = dv;
        }
        return {paramTypeOf(v), v};
    };

    QString sql;
    QList<QPair<ParamType, QVariant>> values;
    auto whereClause = [&]() {
        QList<Field *> where;
        for (auto &f : m_fields)
            if (colSet.contains(f->m_name.toUpper()) && (f->m_flags & pfInKey))
                where << f.get();
        if (where.isEmpty())
            for (auto &f : m_fields)
                if (colSet.contains(f->m_name.toUpper()) && (f->m_flags & pfInWhere))
                    where << f.get();
        if (where.isEmpty())
            throw DbError(QStringLiteral("apply"), QStringLiteral("Unable to locate the record: no key fields"), sqlText());
        QStringList parts;
        for (Field *f : where) {
            const QVariant o = row.orig.value(f->m_index);
            if (o.isNull()) {
                parts << f->m_name + QLatin1String(" IS NULL");
            } else {
                auto bv = bindType(*f, o);
                parts << f->m_name + QLatin1String(" = ") + d.placeholder(bv.first);
                values << bv;
            }
        }
        return parts.join(QLatin1String(" AND "));
    };

    if (row.status == Row::Inserted) {
        QStringList names, marks;
        for (auto &f : m_fields) {
            if (!colSet.contains(f->m_name.toUpper()) || !(f->m_flags & pfInUpdate))
                continue;
            auto bv = bindType(*f, row.cur.value(f->m_index));
            names << f->m_name;
            marks << d.placeholder(bv.first);
            values << bv;
        }
        if (names.isEmpty())
            throw DbError(QStringLiteral("apply"), QStringLiteral("No fields to insert"), sqlText());
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
    } else if (row.status == Row::Modified) {
        QStringList sets;
        for (auto &f : m_fields) {
            if (!colSet.contains(f->m_name.toUpper()) || !(f->m_flags & pfInUpdate))
                continue;
            if (sameValue(row.cur.value(f->m_index), row.orig.value(f->m_index)))
                continue;
            auto bv = bindType(*f, row.cur.value(f->m_index));
            sets << f->m_name + QLatin1String(" = ") + d.placeholder(bv.first);
            values << bv;
        }
        if (sets.isEmpty())
            return;
        const QString where = whereClause();
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QLatin1String(", ")), where);
    } else if (row.status == Row::Deleted) {
        const QString where = whereClause();
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
    } else {
        return;
    }

    QSqlQuery q(m_connection->db());
    if (!q.prepare(d.translate(sql)))
        throw DbError(QStringLiteral("apply"), q.lastError().text(), sql);
    for (const auto &bv : values)
        q.addBindValue(d.bindValue(bv.first, bv.second));
    if (!q.exec())
        throw DbError(QStringLiteral("apply"), q.lastError().text(), sql);
    if (row.status != Row::Inserted && q.numRowsAffected() == 0)
        throw DbError(QStringLiteral("apply"),
                      QStringLiteral("Update command updated [0] instead of [1] record (the record was changed or deleted by another user)"), sql);
}

int Query::applyUpdates(int maxErrors)
{
    if (m_state == State::Insert || m_state == State::Edit)
        post();
    if (!updatesPending())
        return 0;
    resolveUpdateTable();
    std::vector<Row *> pending;
    for (Row &r : m_deleted)
        if (!r.applied) pending.push_back(&r);
    for (Row &r : m_rows)
        if (r.status != Row::Unchanged && !r.applied) pending.push_back(&r);
    int errors = 0;
    for (Row *r : pending) {
        try {
            applyRow(*r);
            r->applied = true;
            // What is stored now is what a later change must find.
            r->orig = r->cur;
        } catch (const DbError &e) {
            ++errors;
            m_lastApplyError = e.message();
            if (maxErrors >= 0 && errors > maxErrors)
                break;
        }
    }
    return errors;
}

void Query::commitUpdates()
{
    for (Row &r : m_rows) {
        r.status = Row::Unchanged;
        r.orig = r.cur;
        r.applied = false;
    }
    m_deleted.clear();
}

void Query::cancelUpdates()
{
    if (m_state == State::Insert || m_state == State::Edit)
        cancel();
    std::vector<Row> kept;
    for (Row &r : m_rows) {
        if (r.applied) {
            r.status = Row::Unchanged;
            r.orig = r.cur;
            r.applied = false;
            kept.push_back(std::move(r));
        } else if (r.status == Row::Inserted) {
            continue;
        } else {
            if (r.status == Row::Modified)
                r.cur = r.orig;
            r.status = Row::Unchanged;
            kept.push_back(std::move(r));
        }
    }
    for (Row &r : m_deleted) {
        if (r.applied)
            continue;
        r.status = Row::Unchanged;
        r.cur = r.orig;
        kept.push_back(std::move(r));
    }
    m_deleted.clear();
    m_rows = std::move(kept);
    m_cursor = 0;
    m_eof = m_rows.empty();
}

bool Query::updatesPending() const
{
    for (const Row &r : m_deleted)
        if (!r.applied) return true;
    for (const Row &r : m_rows)
        if (r.status != Row::Unchanged && !r.applied) return true;
    return false;
}

int Query::changeCount() const
{
    int n = 0;
    for (const Row &r : m_deleted)
        if (!r.applied) ++n;
    for (const Row &r : m_rows)
        if (r.status != Row::Unchanged && !r.applied) ++n;
    return n;
}

// ---- Update flags

void SetFlagKey(Query &dataSet, const QStringList &keys)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        Field &f = dataSet.field(i);
        if (keys.contains(f.fieldName(), Qt::CaseSensitive))
            f.setProviderFlags(ProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
        else
            f.setProviderFlags(f.providerFlags() & ~ProviderFlags(pfInWhere));
    }
}

void SetFlagField(Query &dataSet, const QStringList &fields, ProviderFlags flags)
{
    for (const QString &name : fields) {
        Field &f = dataSet.fieldByName(name);
        f.setProviderFlags(flags);
        f.setRequired(false);
    }
}
