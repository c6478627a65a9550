/*
 * Runs one statement through libpq in single-row mode and hands out its rows as Qt's driver would.
 * Opening prepares and describes the statement, sends it and fetches the first result at once, so
 * a failure to start shows there; a null cursor sends the caller to Qt's driver. Each step forward
 * then replaces the current one-row result, which the reading methods parse. While results are
 * pending the session takes no other command, so they must be drained before it is used again,
 * whether the read ends, fails or is abandoned.
 */
#include "data/backends/postgresql/postgrescursor.h"
#include "data/backends/postgresql/libpq.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/utf8text.h"
#include <QCoreApplication>
#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <cstdlib>

namespace {
// libpq's result states and the type OIDs of pg_type, stable across versions.
enum : int { ResCommandOk = 1, ResTuplesOk = 2, ResSingleTuple = 9 };
enum : int { TransIdle = 0 };
constexpr int kSqlStateField = 'C';
constexpr int kVarHdrSz = 4;
enum : unsigned {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    AbstimeOid = 702,
    ReltimeOid = 703,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    TimetzOid = 1266,
    BitOid = 1560,
    VarbitOid = 1562,
    NumericOid = 1700
};

const LibPq &pq()
{
    return LibPq::get();
}

// The type Qt's driver gives a column of this type.
QMetaType::Type metaTypeOf(unsigned oid)
{
    switch (oid) {
    case BoolOid: return QMetaType::Bool;
    case Int8Oid: return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid: return QMetaType::Int;
    case NumericOid:
    case Float4Oid:
    case Float8Oid: return QMetaType::Double;
    case DateOid: return QMetaType::QDate;
    default: return QMetaType::QString;
    }
}

// Types whose value or field the driver makes in ways of its own (time
// zones, byte escapes, bit lengths, system identifiers): their statements
// stay with the driver.
bool readsAsDriver(unsigned oid)
{
    switch (oid) {
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
    case ByteaOid:
    case AbstimeOid:
    case ReltimeOid:
    case TimeOid:
    case TimetzOid:
    case TimestampOid:
    case TimestamptzOid:
    case BitOid:
    case VarbitOid: return false;
    default: return true;
    }
}

// The error Qt's driver raises, word for word: libpq's message of the
// session, the SQLSTATE of the result when there is one.
DbError driverError(const QString &op, const char *what, void *conn, const PgResult *result,
                    const QString &statementText)
{
    // Reads the session's latest message, so it has to be called before further libpq calls can
    // replace it. With a result the SQLSTATE is added in brackets, as in (42P01); without one the
    // code stays empty.
    QString message = QString::fromUtf8(pq().errorMessage(conn));
    QString code;
    if (result) {
        code = QString::fromLatin1(pq().resultErrorField(result, kSqlStateField));
        message += QStringLiteral("(%1)").arg(code);
    }
    const QSqlError error(QStringLiteral("QPSQL: ") + QCoreApplication::translate("QPSQLResult", what), message,
                          QSqlError::StatementError, code);
    return DbError(op, error.text(), statementText, error.nativeErrorCode());
}

// Qt's driver turns each ? outside quotes into $n.
QByteArray numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    // The quote that ends the current quoted stretch, null outside one. So a = ? and b = '?'
    // becomes a = $1 and b = '?'. A doubled quote closes and reopens the stretch, which leaves the
    // rest of the literal protected.
    QChar closing;
    int count = 0;
    for (const QChar ch : sql) {
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            out += ch;
        } else if (ch == u'?') {
            out += u'$' + QString::number(++count);
        } else {
            if (ch == u'\'' || ch == u'"' || ch == u'`')
                closing = ch;
            out += ch;
        }
    }
    return out.toUtf8();
}

// A bound value as the text libpq sends, the same the driver writes into its
// EXECUTE; false for a value of another kind.
bool parameterText(const QVariant &value, QByteArray *text, bool *null)
{
    *null = value.isNull();
    if (*null)
        return true;
    // A date passes only when it is already text, as PostgresDialect::bindValue makes it; a date
    // variant sends the whole statement to the driver.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: *text = value.toString().toUtf8(); return true;
    default: return false;
    }
}
}

std::unique_ptr<PostgresCursor> PostgresCursor::open(Connection &connection, const QString &sql,
                                                     const QVariantList &values, const QString &op,
                                                     const QString &statementText)
{
    const LibPq &lib = pq();
    // A statement is about to run: a read holding the session lets it go.
    QSqlDatabase &db = connection.db();
    void *conn = lib.ok ? pgConnectionOf(db) : nullptr;
    // A failed statement inside a transaction would end it: only idle
    // sessions are read here.
    if (!conn || lib.transactionStatus(conn) != TransIdle)
        return {};

    // params points into the byte arrays of texts, so texts is sized beforehand and must stay
    // unchanged until the statement is sent.
    QList<QByteArray> texts(values.size());
    QVector<const char *> params(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        bool null = false;
        if (!parameterText(values.at(i), &texts[i], &null))
            return {};
        // A null pointer is SQL null to libpq; an empty text still has a pointer and is sent as
        // empty.
        params[i] = null ? nullptr : texts[i].constData();
    }

    // The unnamed statement, described before it runs: one that reads a type
    // of the driver's own goes the driver's way. A failure to prepare is
    // raised, not tried again: it may be a stop asked for while the statement
    // waited for a lock.
    PgResult *prepared = lib.prepare(conn, "", numberedPlaceholders(sql).constData(), 0, nullptr);
    if (!prepared || lib.resultStatus(prepared) != ResCommandOk) {
        // Built before the result is cleared, because the SQLSTATE is read out of it.
        const DbError error = driverError(op, "Unable to prepare statement", conn, prepared, statementText);
        if (prepared)
            lib.clear(prepared);
        throw error;
    }
    lib.clear(prepared);
    PgResult *described = lib.describePrepared(conn, "");
    // A statement without result columns, such as a plain insert, is not read here. It has only
    // been prepared so far, so the driver can still run it without its effects happening twice.
    bool usable = described && lib.resultStatus(described) == ResCommandOk && lib.nfields(described) > 0;
    for (int i = 0; usable && i < lib.nfields(described); ++i)
        usable = readsAsDriver(lib.ftype(described, i));
    if (!usable) {
        if (described)
            lib.clear(described);
        return {};
    }

    // Created before the statement is sent, so that a throw below destroys it and takes it off the
    // connection again. Its destructor drains only once m_pending is set.
    std::unique_ptr<PostgresCursor> cursor(
        new PostgresCursor(connection, conn, statementText, db.numericalPrecisionPolicy() == QSql::HighPrecision));
    cursor->initColumns(described);
    lib.clear(described);

    // Null lengths and formats mean that every parameter is text, and the final 0 asks for text
    // results, which readRow() parses.
    if (!lib.sendQueryPrepared(conn, "", int(params.size()), params.constData(), nullptr, nullptr, 0))
        throw driverError(op, "Unable to send query", conn, nullptr, statementText);
    // Has to follow the send directly, before any result is fetched; without this mode libpq would
    // collect the whole result in memory first.
    if (lib.setSingleRowMode(conn) <= 0) {
        cursor->drain();
        return {};
    }
    cursor->m_pending = true;
    // The statement runs now, as the driver's exec does; a failure is the open's.
    PgResult *first = lib.getResult(conn);
    const int status = first ? lib.resultStatus(first) : -1;
    if (status == ResSingleTuple) {
        // The row is already fetched, so the first next() must only announce it and not fetch
        // another.
        cursor->m_row = first;
        cursor->m_firstPending = true;
        return cursor;
    }
    if (status == ResTuplesOk) {   // no row
        lib.clear(first);
        // The empty closing result is not the end for libpq: the session is free only after
        // getResult has returned null.
        cursor->drain();
        return cursor;
    }
    const DbError error = driverError(op, "Unable to create query", conn, first, statementText);
    if (first)
        lib.clear(first);
    cursor->drain();
    throw error;
}

PostgresCursor::PostgresCursor(Connection &connection, void *conn, const QString &statementText, bool highPrecision)
    : m_conn(conn), m_statementText(statementText), m_highPrecision(highPrecision)
{
    registerWith(connection);
}

PostgresCursor::~PostgresCursor()
{
    finish();
}

void PostgresCursor::initColumns(PgResult *described)
{
    const LibPq &lib = pq();
    const int n = lib.nfields(described);
    m_types.resize(n);
    for (int i = 0; i < n; ++i) {
        const unsigned oid = lib.ftype(described, i);
        m_types[i] = int(oid);
        const QMetaType type(metaTypeOf(oid));
        QSqlField f(QString::fromUtf8(lib.fname(described, i)), type);
        f.setValue(QVariant(type));
        f.setSqlType(int(oid));
        int length = lib.fsize(described, i);
        int precision = lib.fmod(described, i);
        // A numeric's modifier packs both sizes plus the header: numeric(10,2) arrives as 655366,
        // which gives length 10 and precision 2. Without declared sizes it is -1 and both stay -1.
        if (oid == NumericOid) {
            if (precision != -1) {
                length = precision >> 16;
                precision = (precision - kVarHdrSz) & 0xffff;
            }
        } else if (length == -1 && precision >= kVarHdrSz) {
            // varchar(20) arrives with size -1 and modifier 24, which gives length 20. An integer
            // keeps its fixed size and modifier -1.
            length = precision - kVarHdrSz;
            precision = -1;
        }
        f.setLength(length);
        f.setPrecision(precision);
        m_record.append(f);
    }
}

void PostgresCursor::drain()
{
    // The remaining rows are still received and thrown away one by one, so leaving a long read
    // early takes time in proportion to what is left.
    while (PgResult *r = pq().getResult(m_conn))
        pq().clear(r);
    m_pending = false;
}

void PostgresCursor::finish()
{
    // Runs at the end of the rows and again from the destructor, so each step must bear being
    // repeated.
    if (m_pending)
        drain();
    if (m_row) {
        pq().clear(m_row);
        m_row = nullptr;
    }
    m_firstPending = false;
    unregister();
}

void PostgresCursor::closeForConnection()
{
    // The hook runs while the current row is still readable; finish() then frees it.
    if (m_row && beforeClose)
        beforeClose(*this);
    finish();
}

void PostgresCursor::releaseSession()
{
    // The current row stays readable; the rows after it are gone.
    if (m_pending) {
        drain();
        m_lost = true;
    }
}

bool PostgresCursor::next()
{
    // A session released before this call still yields the first row; the loss is raised by the
    // next one.
    if (m_firstPending) {
        m_firstPending = false;
        return true;
    }
    const LibPq &lib = pq();
    if (m_row) {
        lib.clear(m_row);
        m_row = nullptr;
    }
    if (m_lost) {
        // Reset so that the loss is raised once; later calls find nothing pending and return
        // false.
        m_lost = false;
        finish();
        throw driverError(QStringLiteral("fetch"),
                          "Query results lost - probably discarded on executing another SQL query.", m_conn, nullptr,
                          m_statementText);
    }
    if (!m_pending) {
        finish();
        return false;
    }
    PgResult *r = lib.getResult(m_conn);
    const int status = r ? lib.resultStatus(r) : -1;
    if (status == ResSingleTuple) {
        m_row = r;
        return true;
    }
    if (status == ResTuplesOk) {
        lib.clear(r);
        finish();
        return false;
    }
    // A failure can come after rows were already handed out, for instance when the statement is
    // cancelled half-way.
    const DbError error = driverError(QStringLiteral("fetch"), "Unable to get result", m_conn, r, m_statementText);
    if (r)
        lib.clear(r);
    finish();
    throw error;
}

void PostgresCursor::readRow(QVector<QVariant> &row) const
{
    const LibPq &lib = pq();
    const int n = m_record.count();
    row.resize(n);
    for (int i = 0; i < n; ++i) {
        const unsigned oid = unsigned(m_types.at(i));
        const QMetaType type(metaTypeOf(oid));
        // Each result holds a single row, hence row 0 throughout. Without a current row every
        // column reads as a null of its type.
        if (!m_row || lib.getisnull(m_row, 0, i)) {
            row[i] = QVariant(type);
            continue;
        }
        const char *val = lib.getvalue(m_row, 0, i);
        switch (type.id()) {
        case QMetaType::Bool: row[i] = QVariant(val[0] == 't'); break;
        case QMetaType::LongLong:
            // Only negative numbers give a signed variant: 5 becomes an unsigned long long
            // although the field's type is LongLong.
            if (val[0] == '-')
                row[i] = QByteArray::fromRawData(val, qstrlen(val)).toLongLong();
            else
                row[i] = QByteArray::fromRawData(val, qstrlen(val)).toULongLong();
            break;
        case QMetaType::Int: row[i] = std::atoi(val); break;
        case QMetaType::Double: {
            // With high precision, which PostgresDialect::configure sets, a numeric stays text and
            // 12.50 keeps its last zero, though its field is declared Double. Float columns still
            // become doubles.
            if (oid == NumericOid && m_highPrecision) {
                row[i] = QString::fromLatin1(val);
                break;
            }
            bool ok = false;
            double d = QByteArray::fromRawData(val, qstrlen(val)).toDouble(&ok);
            if (!ok) {
                if (qstricmp(val, "NaN") == 0)
                    d = qQNaN();
                else if (qstricmp(val, "Infinity") == 0)
                    d = qInf();
                else if (qstricmp(val, "-Infinity") == 0)
                    d = -qInf();
                else {
                    row[i] = QVariant();
                    break;
                }
            }
            row[i] = d;
            break;
        }
        // Relies on the ISO datestyle that PostgresDialect::prepareSession sets.
        case QMetaType::QDate: row[i] = QDate::fromString(QString::fromLatin1(val), Qt::ISODate); break;
        default: row[i] = QString::fromUtf8(val, lib.getlength(m_row, 0, i)); break;
        }
    }
}

bool PostgresCursor::isNull(int i) const
{
    return !m_row || pq().getisnull(m_row, 0, i);
}

bool PostgresCursor::appendText(int i, QByteArray &out, bool numericColumn, bool *numeric) const
{
    *numeric = false;
    const LibPq &lib = pq();
    // An ended read has no text: the row kept at the end (beforeClose) does.
    if (!m_row)
        return false;
    // A null counts as handled: true with nothing appended, just like an empty string. isNull()
    // tells them apart.
    if (lib.getisnull(m_row, 0, i))
        return true;
    const QMetaType::Type type = metaTypeOf(unsigned(m_types.at(i)));
    const char *val = lib.getvalue(m_row, 0, i);
    const int length = lib.getlength(m_row, 0, i);
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
        // The server's digits are the number's shortest text already.
        out.append(val, length);
        *numeric = true;
        return true;
    }
    // False leaves out untouched, and the caller has to make the text from the value. This
    // includes text held in a column the caller treats as numeric.
    if (type != QMetaType::QString || numericColumn)
        return false;
    appendValidUtf8(out, val, size_t(length));
    return true;
}
