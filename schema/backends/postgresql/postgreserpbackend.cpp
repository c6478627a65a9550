/*
 * Creates, empties and tunes the ERP's schemas on a PostgreSQL server by composing SQL text, most
 * of it sent through the base class's run and scalar. Opening tries the database first and makes
 * it only when the server reports it missing. The emptiness check, the drop, the schema creation
 * and the statistics take their names from ErpSchema::schemas(), so they cover the same set.
 */
#include "schema/backends/postgresql/postgreserpbackend.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/sqlscript.h"
#include "schema/erpschema.h"
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The database of the server text, made through the server's maintenance database.
void createDatabase(const Connection &c, const QString &password)
{
    QUrl url(c.database());
    // The URL's path keeps its leading slash: "/orbex" gives "orbex". The name becomes part of the
    // CREATE DATABASE text, which takes no parameters, so it has to pass the pattern first; an
    // empty name fails as well.
    const QString name = url.path().mid(1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw DbError(QStringLiteral("Database name \"%1\" must be letters, digits and underscores").arg(name));
    // Only the path changes, so the host and port stay those of the target.
    url.setPath(QStringLiteral("/postgres"));
    Connection admin(QStringLiteral("orbex-erp-admin"));
    admin.setDatabase(url.toString());
    admin.setUserName(c.userName());
    admin.setPassword(password);
    admin.open();
    runSqlScript(admin, QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
}

// The schema names as SQL literals for an IN list: orbex and orbex_ven give 'orbex','orbex_ven'.
QString schemaList()
{
    QStringList quoted;
    for (const QString &s : ErpSchema::schemas())
        quoted << u'\'' + s + u'\'';
    return quoted.join(u',');
}

}   // namespace

void PostgresErpBackend::openCreating(Connection &c, const QString &password) const
{
    try {
        c.open();
        return;
    } catch (const DbError &e) {
        // An error without this text, such as a refused password, goes on to the caller and
        // nothing is created.
        if (!e.message().contains(QLatin1String("does not exist")))
            throw;
    }
    createDatabase(c, password);
    c.open();
}

QString PostgresErpBackend::columnType(const QString &placeholder) const
{
    // Read once, on the first call. A line counts only when it has exactly two words, so a type
    // written as two words would be skipped. An unknown placeholder gives an empty string, which
    // tableStatements in erpschema.cpp turns into an error.
    static const QHash<QString, QString> types = [] {
        QHash<QString, QString> map;
        QFile f(QStringLiteral(":/schema/backends/postgresql/column_types.txt"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("the PostgreSQL column types are not in the program's resources");
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QStringList words = line.simplified().split(u' ');
            if (words.size() == 2 && !words.first().startsWith(u'#'))
                map.insert(words.first(), words.last());
        }
        return map;
    }();
    return types.value(placeholder);
}

QString PostgresErpBackend::createIndex(const IndexLine &index) const
{
    // PostgreSQL keeps an index in its table's schema, so the index name stands unqualified.
    return QStringLiteral("CREATE INDEX %1 ON %2.%3 %4").arg(index.name, index.schema, index.table, index.columns);
}

bool PostgresErpBackend::isEmpty(Connection &c) const
{
    // The Oracle-semantics functions and their dual do not count: they may be
    // installed first.
    return scalar(c,
                  QStringLiteral("SELECT count(*) FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace "
                                 "WHERE n.nspname IN (%1) AND k.relkind IN ('r', 'p', 'v', 'm', 'S') "
                                 "AND NOT (n.nspname = 'orbex_ven' AND k.relname = 'dual')")
                      .arg(schemaList()))
        == 0;
}

void PostgresErpBackend::drop(Connection &c) const
{
    // CASCADE takes the functions and sequences too, and whatever depends on them from another
    // schema.
    run(c, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(ErpSchema::schemas().join(QLatin1String(", "))));
}

void PostgresErpBackend::createSchemas(Connection &c) const
{
    // Schemas may already be there when isEmpty says true, since it counts relations and not
    // schemas; hence IF NOT EXISTS.
    for (const QString &s : ErpSchema::schemas())
        run(c, QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(s));
}

QStringList PostgresErpBackend::objectScripts() const
{
    // The roles' rights, so a login that owns nothing can run the module:
    // the ERP's own, the export role's reading of the ERP, then the module's
    // (the shipped scripts).
    return {QStringLiteral(":/schema/sql/postgresql_sequences.sql"),
            QStringLiteral(":/schema/sql/postgresql_host_functions.sql"),
            QStringLiteral(":/schema/sql/postgresql_host_grants.sql"),
            QStringLiteral(":/schema/sql/postgresql_export_grants.sql"),
            QStringLiteral(":/schema/sql/postgresql_module_grants.sql")};
}

void PostgresErpBackend::setSequence(Connection &c, const QString &name, qint64 value) const
{
    // setval marks the value as used: after 100, with an increment of 1, nextval gives 101.
    run(c, QStringLiteral("SELECT setval('orbex_ven.%1', %2)").arg(name).arg(value));
}

void PostgresErpBackend::gatherStatistics(Connection &c) const
{
    // The ERP's tables only: a plain ANALYZE run by a schema owner who is no
    // superuser warned once for every shared catalogue it may not analyze.
    QStringList tables;
    {
        Query q(&c);
        q.setSql(QStringLiteral("SELECT schemaname || '.' || tablename FROM pg_tables WHERE schemaname IN (%1)")
                     .arg(schemaList()));
        for (q.open(); !q.eof(); q.next())
            tables << q.field(0).asString();
    }
    run(c, QStringLiteral("ANALYZE ") + tables.join(QLatin1String(", ")));
}
