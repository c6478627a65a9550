// What both datasets share: the text and its parameters, the fields, and the
// statement handed to the driver.
#include "data/querybase.h"
#include "data/dberror.h"
#include "data/numbertext.h"
#include "data/query_p.h"
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using namespace QueryDetail;

namespace {

// The names written in double quotes keep their case as field names.
QSet<QString> quotedIdentifiers(const QString &sql)
{
    // The token's range includes both quotes: a name of 3 characters spans 5, and mid() takes the
    // 3 between them. The length test leaves out a lone quote.
    QSet<QString> out;
    scanSql(sql, [&](const SqlToken &t) {
        if (t.kind == SqlToken::QuotedName && t.end - t.start >= 2)
            out.insert(sql.mid(t.start + 1, t.end - t.start - 2));
    });
    return out;
}

// The pointer leads into the list itself and is const when the list is, so it holds only until the
// list changes. Names match without regard to case, and the first match wins.
template <typename List>
auto findByName(List &list, const QString &name) -> decltype(&list.first())
{
    for (auto &p : list)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Gives the type before the mapping rules. `numeric` is reported apart from it, because a numeric
// column's values may still arrive as strings and must then be formatted as numbers.
DataType sourceType(const QSqlField &sf, bool &numeric)
{
    numeric = false;
    switch (sf.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: numeric = true; return DataType::Int64;
    case QMetaType::Double:
        // A floating column with precision 2 is FmtBcd; with length 5 and precision 0 it is Bcd;
        // with neither it is a plain Double.
        numeric = true;
        if (sf.precision() > 0)
            return DataType::FmtBcd;
        return sf.length() > 0 ? DataType::Bcd : DataType::Double;
    case QMetaType::QDate: return DataType::Date;
    case QMetaType::QDateTime: return DataType::DateTime;
    case QMetaType::QByteArray: return DataType::Blob;
    default: return DataType::String;
    }
}

}   // namespace

// ---- Param

void Param::setValue(const QVariant &v)
{
    // The type follows the value at each call. statement() refuses a parameter whose type is still
    // Unknown.
    m_type = paramTypeOf(v);
    m_value = v;
}

// ---- Field

QVariant Field::value() const
{
    // A field stores no value, only its index: the dataset answers for its current row, so one
    // Field object serves every row.
    return m_query->currentValue(m_index);
}
bool Field::isNull() const
{
    return m_query->currentIsNull(m_index);
}
QVariant Field::oldValue() const
{
    return m_query->currentOld(m_index);
}
void Field::setValue(const QVariant &v)
{
    m_query->setCurrent(m_index, v);
}

bool Field::isNumeric() const
{
    // A null value has no useful type of its own, so the column's type decides. asString() differs
    // here: it reports a null as not numeric.
    const QVariant v = value();
    if (v.isNull())
        return m_numericColumn;
    return isNumericVariant(v) || (m_numericColumn && v.typeId() == QMetaType::QString);
}

void Field::appendUtf8(QByteArray &out, bool *numeric) const
{
    // A fixed-length column skips the native path, since its padding is cut in asString(). An
    // appendNativeText() that returns false must leave `out` untouched, or the text would appear
    // twice.
    if (!m_fixedChar && m_query->appendNativeText(m_index, out, m_numericColumn, numeric))
        return;
    out += asString(numeric).toUtf8();
}

QString Field::asString() const
{
    return asString(nullptr);
}

QString Field::asString(bool *numeric) const
{
    const QVariant v = value();
    // Text counts as a number only in a numeric column: there "25000.0000" comes out as "25000",
    // while the same characters in a text column stay as they are.
    const bool isNumber = !v.isNull() && (isNumericVariant(v) || (m_numericColumn && v.typeId() == QMetaType::QString));
    // Set before the null return, so the caller's flag is filled in on every path.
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
    // Text is parsed as a number whatever the column's type; text that does not parse gives 0, as
    // null does.
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return isNumericVariant(v) ? v.toDouble() : (ok ? d : 0);
}

qint64 Field::asLargeInt() const
{
    // Rounds to the nearest whole number instead of cutting: 2.6 gives 3.
    return qRound64(asFloat());
}

qint32 Field::asInteger() const
{
    return qint32(asLargeInt());
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text takes the parsing in asDateTime(); a null ends there as an invalid date.
    return asDateTime().date();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // The first 19 characters hold "yyyy-MM-dd HH:mm:ss", so a fraction of a second after them is
    // dropped. If neither full form fits, the first 10 are tried as a date and give the start of
    // that day; otherwise the result is invalid.
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// ---- QueryBase: text and parameters

QueryBase::QueryBase(Connection *connection) : m_connection(connection) {}

QueryBase::~QueryBase() = default;

void QueryBase::setSql(const QString &text)
{
    // m_text stays as written for error messages and quoted names, while m_code is what runs. The
    // occurrences hold positions in m_code, so the two must be replaced together.
    m_text = text;
    // Without comments: the PostgreSQL driver turns each ? into $n skipping
    // only literals, so an apostrophe in a comment would hide those after it.
    m_code = sqlWithoutComments(text);
    m_occurrences = sqlParameters(m_code);
    QList<Param> fresh;
    for (const SqlParameter &occurrence : std::as_const(m_occurrences)) {
        // A name used several times has one Param but keeps all its occurrences, so setting it
        // once serves each place.
        if (findByName(fresh, occurrence.name))
            continue;
        Param p;
        // Keep the value already set for a parameter of the same name.
        if (const Param *old = findByName(m_params, occurrence.name))
            p = *old;
        // The match ignores case, so a kept parameter takes the spelling of the new text.
        p.m_name = occurrence.name;
        fresh << p;
    }
    // Replaces the whole list: a Param pointer or reference obtained before setSql() must not be
    // used after it.
    m_params = fresh;
}

Param *QueryBase::findParam(const QString &name)
{
    return findByName(m_params, name);
}

Param &QueryBase::paramByName(const QString &name)
{
    Param *p = findParam(name);
    if (!p)
        throw DbError(QStringLiteral("parameter"), QStringLiteral("Parameter '%1' not found").arg(name), m_text);
    return *p;
}

void QueryBase::requireConnection() const
{
    if (!m_connection)
        throw DbError(QStringLiteral("open"), QStringLiteral("Query has no connection"));
    m_connection->ensureOpen();
}

// Needs a connection, which requireConnection() checks beforehand. Copies m_code piece by piece,
// putting a placeholder where each parameter stood. A name that occurs twice yields two
// placeholders and two entries in `values`, because binding goes by position.
QueryBase::Statement QueryBase::statement(const QString &op) const
{
    const Dialect &d = m_connection->dialect();
    Statement s;
    qsizetype last = 0;
    for (const SqlParameter &occurrence : m_occurrences) {
        const Param *p = findByName(m_params, occurrence.name);
        if (!p || p->m_type == ParamType::Unknown)
            throw DbError(op, QStringLiteral("Parameter '%1' has no value").arg(occurrence.name), m_text);
        s.driverSql += QStringView(m_code).mid(last, occurrence.start - last);
        // A null value asks for the Null placeholder whatever its type, while bindValue() still
        // receives the parameter's own type.
        s.driverSql += d.placeholder(p->isNull() ? ParamType::Null : p->m_type);
        s.values << d.bindValue(p->m_type, p->m_value);
        last = occurrence.end;
    }
    s.driverSql += QStringView(m_code).mid(last);
    // The values are already in order here, so a dialect's translate() must keep the number and
    // order of the placeholders.
    s.driverSql = d.translate(s.driverSql);
    return s;
}

// Errors carry m_text, the text the caller set, and not the rewritten driver text.
void QueryBase::exec(QSqlQuery &q, const Statement &s, const QString &op) const
{
    if (!q.prepare(s.driverSql))
        throw DbError(op, q.lastError().text(), m_text, q.lastError().nativeErrorCode());
    for (const QVariant &v : s.values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(op, q.lastError().text(), m_text, q.lastError().nativeErrorCode());
}

void QueryBase::execSql()
{
    // Must come first: both the database handle and statement() use m_connection without checking
    // it.
    requireConnection();
    QSqlQuery q(m_connection->db());
    exec(q, statement(QStringLiteral("execute")), QStringLiteral("execute"));
}

// ---- QueryBase: fields and the read path

std::unique_ptr<QSqlQuery> QueryBase::runSelect(const Statement &s)
{
    auto q = std::make_unique<QSqlQuery>(m_connection->db());
    // Has to be set before the statement runs to take effect; the driver then need not keep rows
    // already passed.
    q->setForwardOnly(true);
    exec(*q, s, QStringLiteral("open"));
    // Whether there is a result set is known only after execution, so this cannot be tested
    // earlier.
    if (!q->isSelect())
        throw noResultSet();
    // The fields come from the result's description, not from a row, so an empty result has them
    // too.
    readFields(q->record());
    return q;
}

DbError QueryBase::noResultSet() const
{
    return DbError(QStringLiteral("open"), QStringLiteral("The statement returns no result set"), m_text);
}

DbError QueryBase::fetchError(const QSqlQuery &q) const
{
    const QSqlError error = q.lastError();
    return DbError(QStringLiteral("fetch"), error.text(), m_text, error.nativeErrorCode());
}

void QueryBase::readFields(const QSqlRecord &rec)
{
    const QSet<QString> quoted = quotedIdentifiers(m_text);
    const QSqlDatabase &db = m_connection->peekDb();
    // Destroys the earlier Field objects: pointers from findField() do not survive another open.
    m_fields.clear();
    for (int i = 0; i < rec.count(); ++i) {
        auto f = std::make_unique<Field>();
        f->m_query = this;
        f->m_index = i;
        const QString raw = rec.fieldName(i);
        // An unquoted column such as id becomes ID; one written in double quotes in the statement
        // keeps its case.
        f->m_name = quoted.contains(raw) ? raw : raw.toUpper();
        const QSqlField sf = rec.field(i);
        const DataType source = sourceType(sf, f->m_numericColumn);
        // Qt reports an unknown precision as a negative number, which is passed on as scale 0.
        f->m_dataType = mapDataType(source, sf.length(), std::max(0, sf.precision()));
        f->m_fixedChar = m_connection->dialect().isFixedChar(db, sf.typeID());
        m_fields.push_back(std::move(f));
    }
}

Field *QueryBase::findField(const QString &name)
{
    // When two columns share a name, the first in the select list is found; the other is reachable
    // only by its position.
    for (auto &f : m_fields)
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &QueryBase::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DbError(QStringLiteral("field"), QStringLiteral("Field '%1' not found").arg(name), m_text);
}

// Default for a dataset that keeps no original values; Query overrides it.
QVariant QueryBase::currentOld(int) const
{
    return {};
}

void QueryBase::setCurrent(int, const QVariant &)
{
    // A dataset that does not override this is read-only: Field::setValue() always raises there.
    throw DbError(QStringLiteral("set field"), QStringLiteral("Dataset not in edit or insert mode"));
}

bool QueryBase::currentIsNull(int index) const
{
    // Fetches the whole value just to test it; a dataset that can tell more cheaply may override
    // this.
    return currentValue(index).isNull();
}

bool QueryBase::appendNativeText(int, QByteArray &, bool, bool *) const
{
    // False sends appendUtf8() through the value and asString().
    return false;
}
