/*
 * Keeps the ERP's schemas as attached SQLite files and does per file what a server would do per
 * schema. The emptiness check, the drop, the load setting and the statistics each walk
 * SqliteDialect::schemas() and address one attached file at a time. Sequences are table rows here,
 * so moving one is an UPDATE.
 */
#include "schema/backends/sqlite/sqliteerpbackend.h"
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include <QDir>

// The password is not used: there is no server to log in to. The folder has to exist before the
// open, because SQLite creates files but not directories.
void SqliteErpBackend::openCreating(Connection &c, const QString &) const
{
    const QString folder = databaseFolder(c);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw DbError(QStringLiteral("Cannot create the database folder \"%1\"").arg(folder));
    // The one place that makes the database files.
    c.setMayCreateDatabase(true);
    c.open();
}

QString SqliteErpBackend::databaseFolder(const Connection &c) const
{
    return SqliteDialect::folderOf(c.database());
}

// Any placeholder other than id and number becomes TEXT, so the result is never empty and a
// misspelt placeholder raises no error on this backend.
QString SqliteErpBackend::columnType(const QString &placeholder) const
{
    // Dates as ISO text.
    if (placeholder == QLatin1String("id"))
        return QStringLiteral("INTEGER");
    if (placeholder == QLatin1String("number"))
        return QStringLiteral("REAL");
    return QStringLiteral("TEXT");
}

QString SqliteErpBackend::createIndex(const IndexLine &index) const
{
    // SQLite takes the schema on the index name and refuses it on the table, which must lie in the
    // same file: CREATE INDEX orbex_ven.ix ON t (a).
    return QStringLiteral("CREATE INDEX %1.%2 ON %3 %4").arg(index.schema, index.name, index.table, index.columns);
}

bool SqliteErpBackend::isEmpty(Connection &c) const
{
    for (const QString &s : SqliteDialect::schemas())
        // SQLite's own tables (ANALYZE's sqlite_stat1) do not count: drop keeps them.
        if (scalar(c,
                   QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type IN ('table', 'view')"
                                  " AND name NOT LIKE 'sqlite_%'")
                       .arg(s))
            > 0)
            return false;
    return true;
}

void SqliteErpBackend::drop(Connection &c) const
{
    // One transaction over all the files, so the drops take effect together at the commit.
    Transaction t(c);
    for (const QString &s : SqliteDialect::schemas()) {
        QStringList statements;
        {
            // The names are collected first and the query ends with this block, because SQLite
            // refuses to drop a table while a SELECT is still reading. Indexes need no statement
            // of their own: they go with their tables.
            Query q(&c);
            q.setSql(QStringLiteral("SELECT type, name FROM %1.sqlite_master WHERE type IN ('table', 'view')"
                                    " AND name NOT LIKE 'sqlite_%'")
                         .arg(s));
            for (q.open(); !q.eof(); q.next())
                statements << QStringLiteral("DROP %1 IF EXISTS %2.\"%3\"")
                                  .arg(q.field(0).asString().toUpper(), s, q.field(1).asString());
        }
        for (const QString &sql : statements)
            run(c, sql);
    }
    t.commit();
}

QStringList SqliteErpBackend::objectScripts() const
{
    return {QStringLiteral(":/schema/sql/sqlite_sequences.sql")};
}

void SqliteErpBackend::setSequence(Connection &c, const QString &name, qint64 value) const
{
    // A name without a row in the table matches nothing, and the UPDATE then changes nothing.
    Query q(&c);
    q.setSql(QStringLiteral("UPDATE orbex_ven.orbex_sequences SET last_value = :value WHERE sequence_name = :name"));
    q.paramByName(QStringLiteral("value")).setAsInteger(value);
    q.paramByName(QStringLiteral("name")).setAsString(name);
    q.execSql();
}

void SqliteErpBackend::beginBulkLoad(Connection &c) const
{
    // Throw-away data: skip the flushes to disk while loading. SQLite takes
    // it outside a transaction only: a build in one makes it first.
    if (c.inTransaction())
        return;
    // The setting belongs to each attached file, so it is made for every schema; it lasts as long
    // as the connection.
    for (const QString &s : SqliteDialect::schemas())
        run(c, QStringLiteral("PRAGMA %1.synchronous = OFF").arg(s));
}

void SqliteErpBackend::gatherStatistics(Connection &c) const
{
    for (const QString &s : SqliteDialect::schemas())
        run(c, QStringLiteral("ANALYZE %1").arg(s));
}
