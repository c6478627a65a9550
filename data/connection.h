#pragma once
#include "data/dialect.h"
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <functional>
#include <memory>

// A database connection with parameters, open on demand, an after-connect
// event and transactions. The backend follows from the database text.
class NativeCursor;

class Connection
{
public:
    explicit Connection(const QString &name = QString());
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString connectionName() const { return m_name; }
    void setDatabase(const QString &database) { m_database = database; }
    QString database() const { return m_database; }
    void setUserName(const QString &user) { m_user = user; }
    QString userName() const { return m_user; }
    void setPassword(const QString &password) { m_password = password; }
    // Lets open() create a database that does not exist (SQLite files); off
    // by default, so a wrong folder is an error and nothing appears there.
    void setMayCreateDatabase(bool mayCreate) { m_mayCreate = mayCreate; }

    // Extra named parameters ("DEFAULT COMPANY"); names compare without case.
    void setParam(const QString &name, const QString &value);
    void removeParam(const QString &name);
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;

    // Runs after every successful connect; an exception closes the connection
    // again and leaves open() with that exception.
    std::function<void(Connection &)> afterConnect;

    void open();
    void close();
    bool isOpen() const;
    // Opens the connection when closed: what a query does before it runs.
    void ensureOpen();

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // One transaction around a whole build: while it is held, the scoped
    // transactions inside it join it (their commits and rollbacks wait for
    // the end of the hold), so a build stopped half way leaves nothing.
    void holdTransaction();
    void endHold(bool commit);

    // Fixes the SQL clock server_now() for this session (tests); invalid = real clock.
    void setServerClock(const QDateTime &clock);

    // The database for a statement: a native read that holds the session
    // lets it go first (NativeCursor::releaseSession).
    QSqlDatabase &db();
    // The database for what runs no statement (its driver, its handle).
    const QSqlDatabase &peekDb() const { return m_db; }
    const Dialect &dialect() const;
    Backend backend() const { return dialect().backend(); }

    // Columns of an update table, cached per connection.
    const QList<ColumnInfo> &tableColumns(const QString &table);

private:
    friend class NativeCursor;
    void endCursors();
    void releaseSessions();

    QString m_name;
    QString m_database, m_user, m_password;
    QMap<QString, QString> m_params;   // key: upper-case name
    QSqlDatabase m_db;
    std::unique_ptr<Dialect> m_dialect;
    QString m_dialectFor;
    bool m_inTransaction = false;
    bool m_held = false;
    bool m_mayCreate = false;
    QDateTime m_clock;
    QMap<QString, QList<ColumnInfo>> m_tableCache;
    QSet<NativeCursor *> m_cursors;   // open native statements, ended before the database closes
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Connection &c) : m_c(c) { m_c.startTransaction(); }
    // Takes the transaction already open on `c` as its own, or starts one:
    // for a step that ends whatever transaction it runs in.
    enum JoinTag { JoinOpen };
    Transaction(Connection &c, JoinTag) : m_c(c)
    {
        if (!m_c.inTransaction())
            m_c.startTransaction();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction()
    {
        if (!m_done)
            try {
                m_c.rollback();
            } catch (...) {
            }
    }
    void commit()
    {
        m_c.commit();
        m_done = true;
    }

private:
    Connection &m_c;
    bool m_done = false;
};
