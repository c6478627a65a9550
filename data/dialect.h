#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class Connection;
class NativeCursor;
class SessionInterrupter;

// Untyped: text whose type the server infers from where it stands, as it does
// for a quoted literal (a search value compared with a column of any type).
enum class ParamType { Unknown, Float, Integer, Date, DateTime, String, Null, Untyped };

struct ColumnInfo
{
    QString name;   // upper case
    bool notNull = false;
    bool primaryKey = false;
};

enum class Backend { SQLite, PostgreSQL, Oracle };

// What differs between backends, with portable defaults; one subclass each.
class Dialect
{
public:
    virtual ~Dialect() = default;
    virtual Backend backend() const = 0;
    virtual QString name() const = 0;
    virtual QString driverName() const = 0;

    // Configures the QSqlDatabase from the connection's database text, user and password.
    virtual void configure(QSqlDatabase &db, const QString &database, const QString &user,
                           const QString &password) const = 0;
    // Runs right after the driver connected, before the connection's after-connect event.
    virtual void prepareSession(QSqlDatabase &db) const { Q_UNUSED(db); }

    // The positional placeholder for one bound value of this type.
    virtual QString placeholder(ParamType type) const
    {
        Q_UNUSED(type);
        return QStringLiteral("?");
    }
    // The value handed to the driver for a parameter.
    virtual QVariant bindValue(ParamType type, const QVariant &value) const;
    // Final text handed to the driver (after named parameters became placeholders).
    virtual QString translate(const QString &sql) const { return sql; }

    // Columns of a (schema-qualified) table, in table order; empty when unknown.
    virtual QList<ColumnInfo> tableColumns(QSqlDatabase &db, const QString &table) const = 0;

    // Fixes the clock that the SQL function server_now() reports on this session;
    // an invalid value returns it to the real clock. Tests use it.
    virtual void setServerClock(QSqlDatabase &db, const QDateTime &clock) const = 0;

    // Why sessions of this database cannot write while other sessions read;
    // empty when they can. A caller running sessions side by side runs them
    // one at a time instead.
    virtual QString concurrentWriteProblem(QSqlDatabase &db) const
    {
        Q_UNUSED(db);
        return {};
    }

    // Whether a driver-reported column is a fixed-length CHAR column.
    virtual bool isFixedChar(const QSqlDatabase &db, int typeId) const
    {
        Q_UNUSED(db);
        Q_UNUSED(typeId);
        return false;
    }
    // A CHAR column's value as the module reads it: without the blanks that
    // pad it to the column's length (other characters at the end stay).
    static QString withoutPadding(QString text);

    // Whether the session may not write (a read-only standby, SQLite's
    // query_only): nothing temporary can be made there. A failed check counts
    // as writable, so the write itself says what is wrong.
    virtual bool isReadOnlySession(QSqlDatabase &db) const
    {
        Q_UNUSED(db);
        return false;
    }
    // The statement that makes the session's own table from a query unless
    // it exists; empty where the table is part of the schema.
    virtual QString createSessionTable(const QString &table, const QString &select) const;
    // The statement that empties a session table.
    virtual QString emptySessionTable(const QString &table) const;
    // The statement that gathers a table's planner statistics; empty where
    // the planner needs none.
    virtual QString gatherStatistics(const QString &table) const
    {
        Q_UNUSED(table);
        return {};
    }
    // A select of one value, 1 when the session may draw from the sequence,
    // else 0; empty where a backend keeps no privileges on sequences.
    virtual QString sequenceUsable(const QString &sequence) const
    {
        Q_UNUSED(sequence);
        return {};
    }
    // The script that installs the Oracle-semantics functions in the
    // database; empty where they come with each connection or are built in.
    virtual QString compatFunctionsScript() const { return {}; }

    // A forward-only read of a statement (placeholders bound to `values`)
    // past the driver, running to its first row; null where the driver's
    // own read serves. Failures raise DbError with `op` and `statementText`.
    virtual std::unique_ptr<NativeCursor> openCursor(Connection &connection, const QString &sql,
                                                     const QVariantList &values, const QString &op,
                                                     const QString &statementText) const;
    // What stops the open session's running statement from another thread;
    // null where nothing can.
    virtual std::unique_ptr<SessionInterrupter> interrupter(QSqlDatabase &db) const;

    // The backend the database text names, asked of each registered backend
    // in turn (data/backends/registry.cpp).
    static std::unique_ptr<Dialect> forDatabase(const QString &database);
    // The ERP's schemas, in creation order: every backend reaches the ERP's
    // objects under these names.
    static const QStringList &erpSchemas();

    // Whether opening may create database files that do not exist yet. Only
    // the tools that create an ERP database set it: a session never does.
    void setMayCreate(bool mayCreate) { m_mayCreate = mayCreate; }
    bool mayCreate() const { return m_mayCreate; }

protected:
    // Runs one statement while preparing the session; a failure raises.
    static void runStatement(QSqlDatabase &db, const QString &sql);

private:
    bool m_mayCreate = false;
};
