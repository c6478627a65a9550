// Query: cached updates (the statements built from the field flags, apply,
// commit, cancel) and the key-flag routines.
#include "data/query.h"
#include "data/dberror.h"
#include "data/query_p.h"
#include "data/sqlscanner.h"
#include <QSqlError>
#include <QSqlQuery>

using namespace QueryDetail;

// A table set explicitly wins over the first outer FROM of the text; the result can be empty,
// which resolveUpdateTable turns into an error.
QString Query::updateTableName() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    return sqlFirstTable(sqlText());
}

// Does its work once: the flag is set last, so a call that throws is tried again in full next
// time.
void Query::resolveUpdateTable()
{
    if (m_tableResolved)
        return;
    const QString table = updateTableName();
    if (table.isEmpty())
        throw DbError(QStringLiteral("apply"), QStringLiteral("No update table for the query"), sqlText());
    const QList<ColumnInfo> &cols = connection()->tableColumns(table);
    QStringList keys;
    // Names are compared in upper case, which relies on tableColumns giving its column names that
    // way.
    for (const QString &k : m_keyFields)
        keys << k.toUpper();
    // The table's primary key counts only when no key fields were named.
    if (keys.isEmpty())
        for (const ColumnInfo &c : cols)
            if (c.primaryKey)
                keys << c.name;
    for (auto &f : m_fields) {
        const QString up = f->m_name.toUpper();
        auto it = std::find_if(cols.begin(), cols.end(), [&](const ColumnInfo &c) { return c.name == up; });
        if (it == cols.end())
            continue;
        // The flag is only added here; a field that already had pfInKey keeps it even if it is not
        // among these keys.
        if (keys.contains(up))
            f->m_flags |= pfInKey;
        // A primary key column is not made required by this step, even when it is NOT NULL.
        if (it->notNull && !it->primaryKey)
            f->m_required = true;
    }
    m_tableResolved = true;
}

namespace {

// A value as the column takes it: a number typed into a numeric field as text
// binds as a number.
QPair<ParamType, QVariant> boundValue(bool numericColumn, QVariant v)
{
    // In a numeric column the text "12.50" binds as the number 12.5, while "abc" does not parse
    // and stays text.
    if (!v.isNull() && numericColumn && v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double dv = v.toString().toDouble(&ok);
        if (ok)
            v = dv;
    }
    return {paramTypeOf(v), v};
}

}   // namespace

// A statement being built, with its values in the order of their placeholders. Since binding is by
// position, bind() must be called in the order its results appear in the SQL.
struct Query::Write
{
    QString sql;
    QList<QPair<ParamType, QVariant>> values;
    const Dialect *dialect = nullptr;

    QString bind(bool numericColumn, const QVariant &v)
    {
        values << boundValue(numericColumn, v);
        return dialect->placeholder(values.last().first);
    }
};

// Builds the condition from the row's original values, since those are what the database should
// still hold. The first flag that yields a field decides: with one key field present, fields
// marked only pfInWhere are not compared.
QString Query::whereOf(const Row &row, const QSet<QString> &columns, Write &w) const
{
    // The key fields, else every field marked for the WHERE.
    QList<Field *> where;
    for (ProviderFlag flag : {pfInKey, pfInWhere}) {
        for (auto &f : m_fields)
            if (columns.contains(f->m_name.toUpper()) && (f->m_flags & flag))
                where << f.get();
        if (!where.isEmpty())
            break;
    }
    if (where.isEmpty())
        throw DbError(QStringLiteral("apply"), QStringLiteral("Unable to locate the record: no key fields"), sqlText());
    QStringList parts;
    for (Field *f : where) {
        // In SQL "= NULL" is never true, so a null original needs IS NULL, and then no value is
        // bound.
        const QVariant o = row.orig.value(f->m_index);
        parts << f->m_name
                + (o.isNull() ? QLatin1String(" IS NULL") : QLatin1String(" = ") + w.bind(f->m_numericColumn, o));
    }
    return parts.join(QLatin1String(" AND "));
}

// Names and marks grow together, one pair per field. A null value is listed too, so the column
// receives an explicit NULL and not its default.
Query::Write Query::insertOf(const Row &row, const QString &table, const QSet<QString> &columns) const
{
    Write w{{}, {}, &connection()->dialect()};
    QStringList names, marks;
    for (auto &f : m_fields) {
        if (!columns.contains(f->m_name.toUpper()) || !(f->m_flags & pfInUpdate))
            continue;
        names << f->m_name;
        marks << w.bind(f->m_numericColumn, row.cur.value(f->m_index));
    }
    if (names.isEmpty())
        throw DbError(QStringLiteral("apply"), QStringLiteral("No fields to insert"), sqlText());
    w.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
    return w;
}

Query::Write Query::updateOf(const Row &row, const QString &table, const QSet<QString> &columns) const
{
    Write w{{}, {}, &connection()->dialect()};
    QStringList sets;
    for (auto &f : m_fields) {
        if (!columns.contains(f->m_name.toUpper()) || !(f->m_flags & pfInUpdate))
            continue;
        // Unchanged fields stay out of the SET, so the statement does not overwrite what others
        // wrote to those columns.
        if (sameValue(row.cur.value(f->m_index), row.orig.value(f->m_index)))
            continue;
        sets << f->m_name + QLatin1String(" = ") + w.bind(f->m_numericColumn, row.cur.value(f->m_index));
    }
    if (sets.isEmpty())
        return w;   // nothing changed: no statement
    // Must follow the SET loop: in "SET a = ?, b = ? WHERE id = ?" the values have to be a, b, id.
    const QString where = whereOf(row, columns, w);
    w.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QLatin1String(", ")), where);
    return w;
}

Query::Write Query::deleteOf(const Row &row, const QString &table, const QSet<QString> &columns) const
{
    Write w{{}, {}, &connection()->dialect()};
    const QString where = whereOf(row, columns, w);
    w.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
    return w;
}

// Builds the statement for the row's status, then runs it. A row without a statement, such as a
// modified one with equal values, returns normally, and applyUpdates counts it as applied.
void Query::applyRow(Row &row)
{
    const QString table = updateTableName();
    QSet<QString> columns;
    // Fields that are not columns of the update table, such as those of a joined table, are left
    // out of the statement by this set.
    for (const ColumnInfo &c : connection()->tableColumns(table))
        columns.insert(c.name);
    Write w;
    if (row.status == Row::Inserted)
        w = insertOf(row, table, columns);
    else if (row.status == Row::Modified)
        w = updateOf(row, table, columns);
    else if (row.status == Row::Deleted)
        w = deleteOf(row, table, columns);
    if (w.sql.isEmpty())
        return;
    const Dialect &d = connection()->dialect();
    QSqlQuery q(connection()->db());
    if (!q.prepare(d.translate(w.sql)))
        throw DbError(QStringLiteral("apply"), q.lastError().text(), w.sql);
    for (const auto &bv : std::as_const(w.values))
        q.addBindValue(d.bindValue(bv.first, bv.second));
    if (!q.exec())
        throw DbError(QStringLiteral("apply"), q.lastError().text(), w.sql);
    // Zero rows means the WHERE no longer matched. Qt reports -1 when the driver can't tell the
    // count, and that passes.
    if (row.status != Row::Inserted && q.numRowsAffected() == 0)
        throw DbError(
            QStringLiteral("apply"),
            QStringLiteral(
                "Update command updated [0] instead of [1] record (the record was changed or deleted by another user)"),
            w.sql);
}

// Tries each pending row and returns how many failed. A negative maxErrors sets no limit, 0 stops
// at the first failure, and 2 stops at the third. Failed rows stay pending for the next call.
int Query::applyUpdates(int maxErrors)
{
    // An edit still open is posted first, so that it is among the rows gathered below.
    if (m_state == State::Insert || m_state == State::Edit)
        post();
    if (!updatesPending())
        return 0;
    resolveUpdateTable();
    std::vector<Row *> pending;
    // Deletions go first, so that a new row can take a key that a deleted one gives up. The
    // pointers lead into m_deleted and m_rows, which must not change size until the loop ends.
    for (Row &r : m_deleted)
        if (!r.applied)
            pending.push_back(&r);
    for (Row &r : m_rows)
        if (r.status != Row::Unchanged && !r.applied)
            pending.push_back(&r);
    int errors = 0;
    for (Row *r : pending) {
        try {
            applyRow(*r);
            // The status stays as it was until commitUpdates or cancelUpdates; this mark alone
            // keeps the row from being sent twice.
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

// Makes the current values the originals for every row, without looking at the applied mark. Call
// it after applyUpdates has succeeded, as a change not yet sent would no longer count as pending.
void Query::commitUpdates()
{
    for (Row &r : m_rows) {
        r.status = Row::Unchanged;
        r.orig = r.cur;
        r.applied = false;
    }
    m_deleted.clear();
}

// Undoes only what was not applied. Applied rows keep their new values, unapplied inserts vanish,
// and unapplied edits go back to their originals.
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
    // A row whose deletion was not applied comes back at the end of the list, not at its former
    // place. One already deleted in the database stays gone.
    for (Row &r : m_deleted) {
        if (r.applied)
            continue;
        r.status = Row::Unchanged;
        r.cur = r.orig;
        kept.push_back(std::move(r));
    }
    m_deleted.clear();
    m_rows = std::move(kept);
    // Row positions have shifted, so the cursor returns to the first row, or to the end when no
    // row is left.
    m_cursor = 0;
    m_eof = m_rows.empty();
}

// Uses the same test as the gathering in applyUpdates; the two and changeCount must agree on what
// is pending.
bool Query::updatesPending() const
{
    for (const Row &r : m_deleted)
        if (!r.applied)
            return true;
    for (const Row &r : m_rows)
        if (r.status != Row::Unchanged && !r.applied)
            return true;
    return false;
}

int Query::changeCount() const
{
    int n = 0;
    for (const Row &r : m_deleted)
        if (!r.applied)
            ++n;
    for (const Row &r : m_rows)
        if (r.status != Row::Unchanged && !r.applied)
            ++n;
    return n;
}

// ---- Update flags

void SetFlagKey(Query &dataSet, const QStringList &keys)
{
    // Key names must match in case here, unlike in resolveUpdateTable. A key field has its flags
    // replaced by these three; another field loses only pfInWhere and keeps a pfInKey it had.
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
        // Replaces all the field's flags, so pass every flag it should keep. A later
        // resolveUpdateTable can still add pfInKey or make the field required again.
        f.setProviderFlags(flags);
        f.setRequired(false);
    }
}
