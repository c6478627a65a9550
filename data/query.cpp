#include "data/query.h"
#include "data/dberror.h"
#include "data/numbertext.h"
#include "data/query_p.h"
#include "data/sqlscanner.h"
#include "data/backends/sqlite/sqlitecursor.h"
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

using namespace QueryDetail;

namespace {

// The names written in double quotes keep their case as field names.
QSet<QString> quotedIdentifiers(const QString &sql)
{
    QSet<QString> out;
    scanSql(sql, [&](const SqlToken &t) {
        if (t.kind == SqlToken::QuotedName && t.end - t.start >= 2)
            out.insert(sql.mid(t.start + 1, t.end - t.start - 2));
    });
    return out;
}

} // namespace

// ---- Param

void Param::setValue(const QVariant &v)
{
    m_type = paramTypeOf(v);
    m_value = v;
}

// ---- Field

QVariant Field::value() const { return m_query->currentValue(m_index); }
bool Field::isNull() const { return value().isNull(); }
QVariant Field::oldValue() const { return m_query->currentOld(m_index); }

bool Field::isNumeric() const
{
    const QVariant v = value();
    if (v.isNull())
        return m_numericColumn;
    return isNumericVariant(v) || (m_numericColumn && v.typeId() == QMetaType::QString);
}

void Field::appendUtf8(QByteArray &out, bool *numeric) const
{
    if (!m_fixedChar && m_query->appendNativeText(m_index, out, m_numericColumn, numeric))
        return;
    out += asString(numeric).toUtf8();
}

bool Query::appendNativeText(int index, QByteArray &out, bool numericColumn, bool *numeric) const
{
    if (!m_native || m_eof || m_state != State::Browse)
        return false;
    return m_native->appendText(index, out, numericColumn, numeric);
}

QString Field::asString() const
{
    return asString(nullptr);
}

QString Field::asString(bool *numeric) const
{
    const QVariant v = value();
    const bool isNumber = !v.isNull() && (isNumericVariant(v) || (m_numericColumn && v.typeId() == QMetaType::QString));
    if (numeric)
        *numeric = isNumber;
    if (v.isNull())
        return QString();
    if (isNumber)
        return numberText(v);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return m_fixedChar ? Dialect::withoutPadding(v.toString()) : v.toString();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return isNumericVariant(v) ? v.toDouble() : (ok ? d : 0);
}

qint64 Field::asLargeInt() const
{
    return qRound64(asFloat());
}

qint32 Field::asInteger() const
{
    return qint32(asLargeInt());
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return asDateTime().date();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) dt = d.startOfDay();
    }
    return dt;
}

void Field::setValue(const QVariant &v)
{
    m_query->setCurrent(m_index, v);
}

// ---- Query

Query::Query(Connection *connection) : m_connection(connection) {}

Query::~Query() = default;

void Query::clearAll()
{
    m_stream.reset();
    m_native.reset();
    m_streamRow.clear();
    m_rowRead = true;
    m_rows.clear();
    m_deleted.clear();
    m_fields.clear();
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

void Query::readFields(const QSqlRecord &rec)
{
    const QSet<QString> quoted = quotedIdentifiers(sqlText());
    const QSqlDatabase &db = m_connection->db();
    m_fields.clear();
    for (int i = 0; i < rec.count(); ++i) {
        auto f = std::make_unique<Field>();
        f->m_query = this;
        f->m_index = i;
        const QString raw = rec.fieldName(i);
        f->m_name = quoted.contains(raw) ? raw : raw.toUpper();
        const QSqlField sf = rec.field(i);
        DataType source = DataType::Unknown;
        switch (sf.metaType().id()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short:
            source = DataType::Int64; f->m_numericColumn = true; break;
        case QMetaType::Double:
            f->m_numericColumn = true;
            if (sf.precision() > 0) source = DataType::FmtBcd;
            else if (sf.length() > 0) source = DataType::Bcd;
            else source = DataType::Double;
            break;
        case QMetaType::QDate: source = DataType::Date; break;
        case QMetaType::QDateTime: source = DataType::DateTime; break;
        case QMetaType::QByteArray: source = DataType::Blob; break;
        default: source = DataType::String; break;
        }
        f->m_dataType = mapDataType(source, sf.length(), std::max(0, sf.precision()));
        f->m_fixedChar = m_connection->dialect().isFixedChar(db, sf.typeID());
        m_fields.push_back(std::move(f));
    }
}

void Query::fetchRow()
{
    if (m_native) {
        bool got = false;
        try {
            got = m_native->next();
        } catch (...) {
            m_native.reset();
            m_eof = true;
            m_streamRow.clear();
            throw;
        }
        if (got) {
            // Values are made when asked for: the export writes most fields
            // straight from the statement.
            m_rowRead = false;
            m_eof = false;
            ++m_cursor;
            return;
        }
        m_native.reset();
        m_rowRead = true;
    }
    if (m_stream && m_stream->next()) {
        const int n = fieldCount();
        m_streamRow.resize(n);
        for (int i = 0; i < n; ++i)
            m_streamRow[i] = m_stream->value(i);
        m_eof = false;
        ++m_cursor;
        return;
    }
    m_eof = true;
    m_streamRow.clear();
    if (!m_stream)
        return;
    // A row the server failed to produce ends the result like the last row
    // does: only the driver's error tells them apart.
    const QSqlError error = m_stream->lastError();
    m_stream->finish();
    if (error.isValid()) {
        m_stream.reset();
        throw DbError(QStringLiteral("fetch"), error.text(), sqlText(), error.nativeErrorCode());
    }
}

void Query::open()
{
    close();
    requireConnection();
    QString driverSql;
    QStringList order;
    prepareText(driverSql, order);
    const auto noResultSet = [this] {
        return DbError(QStringLiteral("open"), QStringLiteral("The statement returns no result set"), sqlText());
    };
    // Export reads on SQLite go past Qt's driver: it converts every text to
    // UTF-16 and caches each row, a large share of a big export's time.
    sqlite3 *handle = m_forwardOnly ? SqliteCursor::handleOf(*m_connection) : nullptr;
    std::unique_ptr<QSqlQuery> q;
    if (handle) {
        auto cursor = std::make_unique<SqliteCursor>(*m_connection, handle, driverSql,
                                                     bindValues(order, QStringLiteral("open")),
                                                     QStringLiteral("open"), sqlText());
        if (!cursor->isSelect())
            throw noResultSet();
        readFields(cursor->record());
        // A connection closed under the read leaves the current row readable.
        cursor->beforeClose = [this](const SqliteCursor &c) {
            if (!m_rowRead) {
                c.readRow(m_streamRow);
                m_rowRead = true;
            }
        };
        m_native = std::move(cursor);
    } else {
        q = std::make_unique<QSqlQuery>(m_connection->db());
        q->setForwardOnly(true);
        bindAndExec(*q, driverSql, order, QStringLiteral("open"));
        if (!q->isSelect())
            throw noResultSet();
        readFields(q->record());
    }
    if (m_forwardOnly) {
        m_stream = std::move(q);
        m_cursor = -1;
        try {
            fetchRow();
        } catch (...) {
            clearAll();
            throw;
        }
    } else {
        const int n = fieldCount();
        while (q->next()) {
            Row r;
            r.cur.resize(n);
            for (int i = 0; i < n; ++i)
                r.cur[i] = q->value(i);
            r.orig = r.cur;
            m_rows.push_back(std::move(r));
        }
        if (q->lastError().isValid()) {
            const QSqlError error = q->lastError();
            clearAll();
            throw DbError(QStringLiteral("fetch"), error.text(), sqlText(), error.nativeErrorCode());
        }
        m_cursor = 0;
        m_eof = m_rows.empty();
        if (m_cachedUpdates) {
            try { resolveUpdateTable(); } catch (const DbError &) {}
        }
    }
    m_state = State::Browse;
    if (afterOpen)
        afterOpen(*this);
}

void Query::execSql()
{
    requireConnection();
    QString driverSql;
    QStringList order;
    prepareText(driverSql, order);
    QSqlQuery q(m_connection->db());
    bindAndExec(q, driverSql, order, QStringLiteral("execute"));
}

void Query::first()
{
    if (m_forwardOnly) {
        if (m_cursor > 0)
            throw DbError(QStringLiteral("first"), QStringLiteral("A forward-only query cannot go back"));
        return;
    }
    m_cursor = 0;
    m_eof = m_rows.empty();
}

void Query::next()
{
    if (m_state == State::Insert || m_state == State::Edit)
        post();
    if (m_forwardOnly) {
        if (!m_eof)
            fetchRow();
        return;
    }
    if (m_cursor + 1 < int(m_rows.size()))
        ++m_cursor;
    else
        m_eof = true;
}

bool Query::eof() const { return m_eof; }

bool Query::isEmpty() const
{
    if (m_forwardOnly)
        return m_cursor <= 0 && m_eof;
    return m_rows.empty() && m_state != State::Insert;
}

int Query::recordCount() const
{
    return m_forwardOnly ? -1 : int(m_rows.size());
}

int Query::visibleRowCount() const { return int(m_rows.size()); }

void Query::moveTo(int row)
{
    if (m_forwardOnly || row < 0 || row >= int(m_rows.size()))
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
    if (m_forwardOnly)
        throw DbError(QStringLiteral("locate"), QStringLiteral("A forward-only query cannot locate"));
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

Field *Query::findField(const QString &name)
{
    for (auto &f : m_fields)
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &Query::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DbError(QStringLiteral("field"), QStringLiteral("Field '%1' not found").arg(name), sqlText());
}

QVariant Query::currentValue(int index) const
{
    if (m_state == State::Insert || m_state == State::Edit)
        return m_buffer.cur.value(index);
    if (m_forwardOnly) {
        if (m_eof)
            return QVariant();
        if (!m_rowRead) {
            m_native->readRow(m_streamRow);
            m_rowRead = true;
        }
        return m_streamRow.value(index);
    }
    if (m_eof && m_rows.empty())
        return {};
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return {};
    return m_rows[m_cursor].cur.value(index);
}

QVariant Query::currentOld(int index) const
{
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.orig.value(index);
    if (m_forwardOnly || m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return {};
    return m_rows[m_cursor].orig.value(index);
}

void Query::setCurrent(int index, const QVariant &v)
{
    if (m_state != State::Insert && m_state != State::Edit)
        throw DbError(QStringLiteral("set field"), QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer.cur[index] = v;
}

void Query::checkBrowse(const char *op) const
{
    if (m_state == State::Inactive)
        throw DbError(QString::fromLatin1(op), QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_forwardOnly)
        throw DbError(QString::fromLatin1(op), QStringLiteral("A forward-only query cannot be edited"));
}

void Query::insert()
{
    checkBrowse("insert");
    if (m_state != State::Browse)
        post();
    m_buffer = Row();
    m_buffer.cur.resize(fieldCount());
    m_buffer.orig.resize(fieldCount());
    m_buffer.status = Row::Inserted;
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
    m_buffer = m_rows[m_cursor];
    m_editIndex = m_cursor;
    m_state = State::Edit;
}

void Query::post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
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
        m_rows.push_back(std::move(r));
        rowIndex = int(m_rows.size()) - 1;
    } else {
        Row &r = m_rows[m_editIndex];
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
    if (m_cursor >= int(m_rows.size()))
        m_cursor = std::max(0, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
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
