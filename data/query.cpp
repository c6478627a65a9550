// Query: opening and browsing the buffered rows, and editing them.
#include "data/query.h"
#include "data/dberror.h"
#include "data/query_p.h"
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

using namespace QueryDetail;

Query::Query(Connection *connection) : QueryBase(connection) {}

Query::~Query() = default;

void Query::setSql(const QString &text)
{
    // Both clauses are dropped but the markers stay, so setWhere and setOrderBy must follow
    // setSql.
    m_base = text;
    m_where.clear();
    m_orderBy.clear();
    compose();
}

void Query::setWhere(const QString &condition)
{
    m_where = condition;
    compose();
}

void Query::setOrderBy(const QString &order)
{
    m_orderBy = order;
    compose();
}

void Query::setClauseMarkers(const QString &where, const QString &orderBy)
{
    m_whereMarker = where;
    m_orderByMarker = orderBy;
    compose();
}

// Rebuilds the text from its parts each time, so setting a clause again replaces the earlier one.
void Query::compose()
{
    QString text = m_base;
    const auto clause = [&](const QString &marker, const char *keyword, const QString &body) {
        // The marker line is written even when the clause is empty. The body comes without its
        // keyword: "id = 1" becomes "WHERE id = 1".
        if (!marker.isEmpty())
            text += u'\n' + marker;
        if (!body.isEmpty())
            text += u'\n' + QLatin1String(keyword) + body;
    };
    clause(m_whereMarker, "WHERE ", m_where);
    clause(m_orderByMarker, "ORDER BY ", m_orderBy);
    // The qualified call matters: this class's own setSql would clear the clauses and call
    // compose() again without end.
    QueryBase::setSql(text);
}

// Leaves m_state to the caller. Deletes still waiting under cached updates are dropped with the
// rows.
void Query::clearAll()
{
    clearFields();
    m_rows.clear();
    m_deleted.clear();
    m_cursor = 0;
    m_eof = true;
    m_editIndex = -1;
    m_tableResolved = false;
}

void Query::close()
{
    clearAll();
    m_state = State::Inactive;
}

void Query::open()
{
    // Closing first means that a failure while running or fetching leaves the query Inactive
    // rather than browsing old rows.
    close();
    requireConnection();
    std::unique_ptr<QSqlQuery> q = runSelect(statement(QStringLiteral("open")));
    readRows(*q);
    m_cursor = 0;
    m_eof = m_rows.empty();
    // With cached updates the update table is looked up now; a DbError is swallowed, so the rows
    // can still be read.
    if (m_cachedUpdates) {
        try {
            resolveUpdateTable();
        } catch (const DbError &) {
        }
    }
    // Set before the event, so that the handler can already browse and edit.
    m_state = State::Browse;
    if (afterOpen)
        afterOpen(*this);
}

void Query::readRows(QSqlQuery &q)
{
    const int n = fieldCount();
    while (q.next()) {
        Row r;
        r.cur.resize(n);
        for (int i = 0; i < n; ++i)
            r.cur[i] = q.value(i);
        // The second copy is the baseline that currentOld() reports after cur has been edited.
        r.orig = r.cur;
        m_rows.push_back(std::move(r));
    }
    // next() returns false at the end and on failure alike, so the error is checked after the
    // loop. Rows already read are then discarded rather than shown as a complete result.
    if (q.lastError().isValid()) {
        const DbError error = fetchError(q);
        clearAll();
        throw error;
    }
}

void Query::first()
{
    m_cursor = 0;
    m_eof = m_rows.empty();
}

void Query::next()
{
    // Posting an insert moves the cursor to the appended last row, so this call then sets the end
    // flag.
    if (m_state == State::Insert || m_state == State::Edit)
        post();
    if (m_cursor + 1 < int(m_rows.size()))
        ++m_cursor;
    else
        m_eof = true;
}

bool Query::isEmpty() const
{
    // A row being inserted lives in the buffer, not in m_rows, yet counts as content.
    return m_rows.empty() && m_state != State::Insert;
}

QVariant Query::currentValue(int index) const
{
    // Unposted changes are visible here, whereas valueAt() and locate() read the stored rows.
    if (m_state == State::Insert || m_state == State::Edit)
        return m_buffer.cur.value(index);
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return {};
    return m_rows[m_cursor].cur.value(index);
}

QVariant Query::currentOld(int index) const
{
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.orig.value(index);
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return {};
    return m_rows[m_cursor].orig.value(index);
}

void Query::moveTo(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_cursor = row;
    m_eof = false;
}

QVariant Query::valueAt(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return {};
    return m_rows[row].cur[column];
}

bool Query::locate(const QStringList &fieldNames, const QVariantList &values)
{
    // Names are resolved once, before the scan. A missing value is compared as an invalid
    // QVariant, an empty name list matches the first row, and a failed search leaves the cursor
    // where it was.
    QList<int> idx;
    for (const QString &n : fieldNames)
        idx << fieldByName(n).index();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k)
            match = sameValue(m_rows[r].cur[idx[k]], values.value(k));
        if (match) {
            m_cursor = r;
            m_eof = false;
            return true;
        }
    }
    return false;
}

void Query::setCurrent(int index, const QVariant &v)
{
    if (m_state != State::Insert && m_state != State::Edit)
        return QueryBase::setCurrent(index, v);   // raises
    m_buffer.cur[index] = v;
}

void Query::checkBrowse(const char *op) const
{
    if (m_state == State::Inactive)
        throw DbError(QString::fromLatin1(op), QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::insert()
{
    checkBrowse("insert");
    // If this post raises on a required field, the earlier edit stays open and no new row is
    // started.
    if (m_state != State::Browse)
        post();
    m_buffer = Row();
    m_buffer.cur.resize(fieldCount());
    m_buffer.orig.resize(fieldCount());
    m_buffer.status = Row::Inserted;
    // No stored row stands behind the buffer yet. The cursor is not moved, so cancel() returns to
    // the row that was current.
    m_editIndex = -1;
    m_state = State::Insert;
    if (afterInsert)
        afterInsert(*this);
}

void Query::edit()
{
    checkBrowse("edit");
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_rows.empty() || (m_eof && m_cursor >= int(m_rows.size())))
        throw DbError(QStringLiteral("edit"), QStringLiteral("Cannot edit an empty dataset"));
    // Edits go to a copy, which is why cancel() need not restore anything in m_rows.
    m_buffer = m_rows[m_cursor];
    m_editIndex = m_cursor;
    m_state = State::Edit;
}

void Query::post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    // Checked before anything changes, so the row stays in its edit state and can be completed.
    if (m_checkRequired) {
        for (auto &f : m_fields)
            if (f->m_required && m_buffer.cur.value(f->m_index).isNull())
                throw DbError(QStringLiteral("post"), QStringLiteral("Field '%1' must have a value").arg(f->m_name));
    }
    int rowIndex;
    if (m_state == State::Insert) {
        Row r = m_buffer;
        r.status = Row::Inserted;
        r.applied = false;
        r.orig = QVector<QVariant>(fieldCount());
        // A new row goes to the end, wherever the cursor stood.
        m_rows.push_back(std::move(r));
        rowIndex = int(m_rows.size()) - 1;
    } else {
        Row &r = m_rows[m_editIndex];
        // Only cur is replaced. Under cached updates a value fetched as 5 and posted as 6, then 7,
        // still has 5 in orig.
        r.cur = m_buffer.cur;
        // A row already stored (unchanged or applied) now differs from it; an
        // insert not yet applied stays an insert.
        if (r.status == Row::Unchanged || r.applied)
            r.status = Row::Modified;
        r.applied = false;
        rowIndex = m_editIndex;
    }
    m_rows[rowIndex].orig.resize(fieldCount());
    m_state = State::Browse;
    m_cursor = rowIndex;
    m_eof = false;
    m_editIndex = -1;
    // Without cached updates the row is applied at once and its values become the new baseline;
    // otherwise its status keeps the change pending.
    if (!m_cachedUpdates) {
        resolveUpdateTable();
        applyRow(m_rows[rowIndex]);
        m_rows[rowIndex].status = Row::Unchanged;
        m_rows[rowIndex].orig = m_rows[rowIndex].cur;
        m_rows[rowIndex].applied = false;
    }
    if (afterPost)
        afterPost(*this);
}

void Query::cancel()
{
    if (m_state == State::Insert || m_state == State::Edit) {
        m_state = State::Browse;
        m_editIndex = -1;
        m_eof = m_rows.empty();
        if (m_cursor >= int(m_rows.size()))
            m_cursor = std::max(0, int(m_rows.size()) - 1);
    }
}

void Query::remove()
{
    checkBrowse("delete");
    // Deleting during an insert just abandons the new row, and afterDelete does not run.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_rows.empty())
        throw DbError(QStringLiteral("delete"), QStringLiteral("Cannot delete from an empty dataset"));
    Row r = m_rows[m_cursor];
    m_rows.erase(m_rows.begin() + m_cursor);
    // After removing the last of three rows the cursor goes from 2 to 1; after a middle row it
    // stays, now on the following one.
    if (m_cursor >= int(m_rows.size()))
        m_cursor = std::max(0, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    // An insert not yet applied has nothing stored to delete, so erasing it from memory is enough.
    // Other rows are applied now or kept in m_deleted.
    if (!(r.status == Row::Inserted && !r.applied)) {
        r.status = Row::Deleted;
        r.applied = false;
        if (!m_cachedUpdates) {
            resolveUpdateTable();
            applyRow(r);
        } else {
            m_deleted.push_back(std::move(r));
        }
    }
    if (afterDelete)
        afterDelete(*this);
}
