/*
 * Keeps one Qt database connection, opened on first need, together with its dialect, its
 * transaction state and its open native cursors. Statements reach the database through db(), which
 * first makes the cursors let go of the session; the transaction methods use m_db directly and so
 * do that themselves. A held transaction turns the inner start, commit and rollback calls into
 * no-ops until endHold().
 */
#include "data/connection.h"
#include "data/dberror.h"
#include "data/queryinterrupt.h"
#include "data/nativecursor.h"
#include <QAtomicInt>
#include <QSqlError>

namespace {
QAtomicInt g_counter;
}

// Qt registers connections by name, and a repeated name would replace the earlier one. The counter
// keeps them apart: an empty name gives orbex#0 if it is the first connection, then orbex#1.
Connection::Connection(const QString &name)
    : m_name(QStringLiteral("%1#%2")
                 .arg(name.isEmpty() ? QStringLiteral("orbex") : name)
                 .arg(g_counter.fetchAndAddRelaxed(1)))
{
}

Connection::~Connection()
{
    close();
    // Our copy must go before removeDatabase, since Qt expects no copy in use when a connection is
    // removed.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Connection::setParam(const QString &name, const QString &value)
{
    m_params.insert(name.toUpper(), value);
}

void Connection::removeParam(const QString &name)
{
    m_params.remove(name.toUpper());
}

QString Connection::param(const QString &name) const
{
    // A missing name gives an empty string; hasParam() tells it from a parameter set to empty.
    return m_params.value(name.toUpper());
}

bool Connection::hasParam(const QString &name) const
{
    return m_params.contains(name.toUpper());
}

const Dialect &Connection::dialect() const
{
    // Built on first use and again once the database text has changed, which ends references
    // returned earlier.
    if (!m_dialect || m_dialectFor != m_database) {
        auto self = const_cast<Connection *>(this);
        self->m_dialect = Dialect::forDatabase(m_database);
        self->m_dialectFor = m_database;
    }
    return *m_dialect;
}

QSqlDatabase &Connection::db()
{
    releaseSessions();
    return m_db;
}

void Connection::releaseSessions()
{
    // Loops over a copy, so that a change to m_cursors during a call cannot upset the iteration.
    const QSet<NativeCursor *> cursors = m_cursors;
    for (NativeCursor *c : cursors)
        c->releaseSession();
}

void Connection::open()
{
    if (isOpen())
        return;
    if (m_database.trimmed().isEmpty())
        throw DbError(QStringLiteral("connect"),
                      QStringLiteral("Cannot connect: no database server is set (empty connection settings)"));
    // Called for its effect: it makes m_dialect match the current database text before the pointer
    // is used directly.
    dialect();
    m_dialect->setMayCreate(m_mayCreate);
    const Dialect &d = *m_dialect;
    if (!QSqlDatabase::isDriverAvailable(d.driverName()))
        throw DbError(QStringLiteral("connect"),
                      QStringLiteral("Cannot connect to \"%1\": the %2 database driver (Qt %3) is not installed")
                          .arg(m_database, d.name(), d.driverName()));
    // The name is still registered after an earlier open. It is added afresh because the database
    // text, and with it the driver, may have changed.
    if (QSqlDatabase::contains(m_name)) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_db = QSqlDatabase::addDatabase(d.driverName(), m_name);
    m_tableCache.clear();
    d.configure(m_db, m_database, m_user, m_password);
    if (!m_db.open()) {
        const QString msg = m_db.lastError().text();
        m_db.close();
        throw DbError(QStringLiteral("connect"), msg.trimmed().isEmpty() ? QStringLiteral("connection failed") : msg);
    }
    QueryInterrupt::attach(*this, m_db);
    // The database already counts as open here, so ensureOpen() inside afterConnect does not enter
    // open() again.
    try {
        d.prepareSession(m_db);
        if (m_clock.isValid())
            d.setServerClock(m_db, m_clock);
        if (afterConnect)
            afterConnect(*this);
    } catch (...) {
        // Detached while the database is still open, as in close().
        QueryInterrupt::detach(*this);
        m_db.close();
        m_inTransaction = false;
        throw;
    }
}

void Connection::endCursors()
{
    // A backend may refuse to close with statements of ours still open.
    const QSet<NativeCursor *> cursors = m_cursors;
    for (NativeCursor *c : cursors)
        c->closeForConnection();
}

void Connection::close()
{
    endCursors();
    QueryInterrupt::detach(*this);
    if (m_db.isValid() && m_db.isOpen()) {
        // Goes to m_db directly because rollback() does nothing while the transaction is held.
        if (m_inTransaction)
            m_db.rollback();
        m_db.close();
    }
    m_inTransaction = false;
    m_held = false;
}

bool Connection::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

void Connection::ensureOpen()
{
    if (!isOpen())
        open();
}

void Connection::holdTransaction()
{
    // Started before the flag is set, so a failed start leaves no hold. Holds are not counted: a
    // second call changes nothing, and one endHold() ends them.
    startTransaction();
    m_held = true;
}

void Connection::endHold(bool commitIt)
{
    // Cleared first, or the commit or rollback below would return without acting.
    m_held = false;
    if (commitIt)
        commit();
    else
        rollback();
}

void Connection::startTransaction()
{
    ensureOpen();
    // Inside a hold the caller joins the open transaction. Without one, a second start raises an
    // error, as transactions do not nest.
    if (m_held)
        return;
    if (m_inTransaction)
        throw DbError(QStringLiteral("start transaction"), QStringLiteral("A transaction is already active"));
    releaseSessions();
    if (!m_db.transaction())
        throw DbError(QStringLiteral("start transaction"), m_db.lastError().text());
    m_inTransaction = true;
}

void Connection::commit()
{
    // With no transaction open this does nothing and raises nothing.
    if (!m_inTransaction || m_held)
        return;
    m_inTransaction = false;
    releaseSessions();
    if (!m_db.commit())
        throw DbError(QStringLiteral("commit"), m_db.lastError().text());
}

void Connection::rollback()
{
    if (!m_inTransaction || m_held)
        return;
    m_inTransaction = false;
    releaseSessions();
    if (!m_db.rollback())
        throw DbError(QStringLiteral("rollback"), m_db.lastError().text());
}

void Connection::setServerClock(const QDateTime &clock)
{
    // Kept even when closed: open() applies it to each new session.
    m_clock = clock;
    if (isOpen())
        dialect().setServerClock(db(), clock);
}

const QList<ColumnInfo> &Connection::tableColumns(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_tableCache.find(key);
    // Names differing only in case share an entry, and a hit needs no open connection. A failed
    // lookup raises before anything is stored. The returned reference lasts until open() clears
    // the cache.
    if (it == m_tableCache.end()) {
        ensureOpen();
        it = m_tableCache.insert(key, dialect().tableColumns(db(), table));
    }
    return *it;
}
