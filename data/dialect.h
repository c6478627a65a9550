#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

struct sqlite3;

// Untyped: text whose type the server infers from where it stands, as it does
// for a quoted literal (a search value compared with a column of any type).
enum class ParamType { Unknown, Float, Integer, Date, DateTime, String, Null, Untyped };

struct ColumnInfo
{
    QString name;      // upper case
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
    virtual QString placeholder(ParamType type) const { Q_UNUSED(type); return QStringLiteral("?"); }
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
    virtual QString concurrentWriteProblem(QSqlDatabase &db) const { Q_UNUSED(db); return {}; }

    // Whether a driver-reported column is a fixed-length CHAR column.
    virtual bool isFixedChar(const QSqlDatabase &db, int typeId) const { Q_UNUSED(db); Q_UNUSED(typeId); return false; }
    // A CHAR column's value as the module reads it: without the blanks that
    // pad it to the column's length (other characters at the end stay).
    static QString withoutPadding(QString text);

    static std::unique_ptr<Dialect> forDatabase(const QString &database);

    // Whether opening may create database files that do not exist yet. Only
    // the tools that create an ERP database set it: a session never does.
    void setMayCreate(bool mayCreate) { m_mayCreate = mayCreate; }
    bool mayCreate() const { return m_mayCreate; }

private:
    bool m_mayCreate = false;
};

// "sqlite:/folder": one file per ERP schema, attached under the schema's name.
class SqliteDialect : public Dialect
{
public:
    // How long a statement waits for another connection's lock.
    static constexpr int kBusyTimeoutMs = 30000;
    static const QStringList &schemas();
    static QString folderOf(const QString &database);

    Backend backend() const override { return Backend::SQLite; }
    QString name() const override { return QStringLiteral("sqlite"); }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    void configure(QSqlDatabase &db, const QString &database, const QString &user,
                   const QString &password) const override;
    void prepareSession(QSqlDatabase &db) const override;
    QVariant bindValue(ParamType type, const QVariant &value) const override;
    QString translate(const QString &sql) const override;
    QList<ColumnInfo> tableColumns(QSqlDatabase &db, const QString &table) const override;
    void setServerClock(QSqlDatabase &db, const QDateTime &clock) const override;
    // Files in rollback-journal mode: a commit waits for every reader of the
    // file to finish and fails after the busy timeout. WAL lets them pass.
    QString concurrentWriteProblem(QSqlDatabase &db) const override;

private:
    mutable QString m_folder;
    // Functions registered on the session as schema__name (the host
    // database's own, added by the host process), by qualified name, lower
    // case: translate() turns orbex.f( into orbex__f(.
    mutable QStringList m_qualifiedFunctions;
};

// "postgresql://host:port/dbname": native schemas, Oracle-semantics functions
// installed by the schema scripts.
class PostgresDialect : public Dialect
{
public:
    Backend backend() const override { return Backend::PostgreSQL; }
    QString name() const override { return QStringLiteral("postgresql"); }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    void configure(QSqlDatabase &db, const QString &database, const QString &user,
                   const QString &password) const override;
    void prepareSession(QSqlDatabase &db) const override;
    QString placeholder(ParamType type) const override;
    QVariant bindValue(ParamType type, const QVariant &value) const override;
    QList<ColumnInfo> tableColumns(QSqlDatabase &db, const QString &table) const override;
    void setServerClock(QSqlDatabase &db, const QDateTime &clock) const override;
    bool isFixedChar(const QSqlDatabase &db, int typeId) const override;
};

// Any other text is an Oracle net service name, served by Qt's QOCI driver when installed.
class OracleDialect : public Dialect
{
public:
    Backend backend() const override { return Backend::Oracle; }
    QString name() const override { return QStringLiteral("oracle"); }
    QString driverName() const override { return QStringLiteral("QOCI"); }
    void configure(QSqlDatabase &db, const QString &database, const QString &user,
                   const QString &password) const override;
    QList<ColumnInfo> tableColumns(QSqlDatabase &db, const QString &table) const override;
    void setServerClock(QSqlDatabase &db, const QDateTime &clock) const override;
    // CHAR and NCHAR columns, which the OCI reports as SQLT_AFC.
    bool isFixedChar(const QSqlDatabase &db, int typeId) const override;
    static constexpr int kSqltAfc = 96;
};
