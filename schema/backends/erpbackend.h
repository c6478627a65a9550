#pragma once
#include "data/dialect.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class Connection;

// A CREATE INDEX line of the table scripts, "CREATE INDEX name ON
// schema.table (columns)": each backend writes it in its own form.
struct IndexLine
{
    QString name;
    QString schema;
    QString table;
    QString columns;   // the parenthesised list as written
};

// What the ERP stand-in asks of one backend: column types, the index forms,
// its catalogue, the objects it keeps its own way, creating a database and
// loading rows in bulk. One subclass per folder under schema/backends/.
class ErpBackend
{
public:
    virtual ~ErpBackend() = default;
    virtual Backend backend() const = 0;
    // The backend's name in messages ("SQLite").
    virtual QString displayName() const = 0;

    // The stand-in for the connection's backend; null where there is none.
    static const ErpBackend *find(const Connection &c);
    // The same; raises where there is none.
    static const ErpBackend &of(const Connection &c);

    // Opens the connection; a database that does not exist yet is created
    // first (a server's through an administration connection with the
    // connection's user and this password).
    virtual void openCreating(Connection &c, const QString &password) const = 0;
    // The folder that holds the database files; empty where it is a server's.
    virtual QString databaseFolder(const Connection &c) const
    {
        Q_UNUSED(c);
        return {};
    }

    // Whether a build runs in one transaction (Connection::holdTransaction),
    // so that only a complete build takes the target's place and a build
    // that stops leaves the target as it was: true for every stand-in here
    // (SQLite's attached files roll back together after a kill).
    virtual bool buildsInOneTransaction() const { return false; }

    // The column type a table script's placeholder stands for (${id}: "id").
    virtual QString columnType(const QString &placeholder) const = 0;
    virtual QString createIndex(const IndexLine &index) const = 0;
    virtual QString dropIndex(const IndexLine &index) const;

    // Whether no table or sequence exists in the ERP's schemas.
    virtual bool isEmpty(Connection &c) const = 0;
    // Removes every object of the ERP's schemas.
    virtual void drop(Connection &c) const = 0;
    // Makes the ERP's schemas where they are database objects.
    virtual void createSchemas(Connection &c) const { Q_UNUSED(c); }
    // The scripts (resources) that follow the tables: sequences, functions, grants.
    virtual QStringList objectScripts() const = 0;
    // Moves a key sequence of orbex_ven to a value taken by hand.
    virtual void setSequence(Connection &c, const QString &name, qint64 value) const = 0;

    // Before a load of throw-away data.
    virtual void beginBulkLoad(Connection &c) const { Q_UNUSED(c); }
    // Fresh planner statistics, after a load.
    virtual void gatherStatistics(Connection &c) const = 0;

    // Writes a fixed number of rows of one table per call.
    class RowBatch
    {
    public:
        virtual ~RowBatch() = default;
        // The rows' values one row after the other.
        virtual void write(const QVariantList &values) = 0;
    };
    // The statement that writes `rows` rows at once: one multi-row INSERT,
    // prepared once.
    virtual std::unique_ptr<RowBatch> prepareRows(Connection &c, const QString &table, const QStringList &columns,
                                                  int rows) const;

protected:
    // One statement without values (DDL, which PostgreSQL cannot prepare).
    static void run(Connection &c, const QString &sql);
    // The first column of the first row, as a number.
    static qint64 scalar(Connection &c, const QString &sql);

private:
    // Every backend with a stand-in (schema/backends/registry.cpp).
    static const QList<const ErpBackend *> &all();
};
