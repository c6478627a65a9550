#include "data/backends/postgresql/postgresdialect.h"
#include "data/dberror.h"
#include "data/sqlscript.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

bool PostgresDialect::serves(const QString &database)
{
    return database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

void PostgresDialect::configure(QSqlDatabase &db, const QString &database, const QString &user,
                                const QString &password) const
{
    const QUrl url(database);
    // A bare database name parses as a URL without a host and is refused here. The message shows
    // the address with any password removed.
    if (!url.isValid() || url.host().isEmpty())
        throw DbError(QStringLiteral("connect"),
                      QStringLiteral("Invalid PostgreSQL address: %1").arg(url.toDisplayString(QUrl::RemovePassword)));
    db.setHostName(url.host());
    // 5432 is used when the address gives no port.
    db.setPort(url.port(5432));
    QString name = url.path();
    // The URL path carries a leading slash: /sales must become sales. An address with no path
    // falls back to the postgres database.
    if (name.startsWith(u'/'))
        name.remove(0, 1);
    db.setDatabaseName(name.isEmpty() ? QStringLiteral("postgres") : name);
    // Credentials passed as arguments win over those in the address, each on its own: a given user
    // can be combined with the address's password.
    db.setUserName(!user.isEmpty() ? user : url.userName());
    db.setPassword(!password.isEmpty() ? password : url.password());
    // Seconds, so an unreachable server gives an error instead of a long wait.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    // Keeps numeric results as text, so digits beyond a double's precision survive the fetch.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

void PostgresDialect::prepareSession(QSqlDatabase &db) const
{
    runStatement(db, QStringLiteral("SET client_encoding = 'UTF8'"));
    runStatement(db, QStringLiteral("SET datestyle = 'ISO, YMD'"));
    runStatement(db, QStringLiteral("SET client_min_messages = warning"));
    // The Oracle-semantics functions in orbex_ven must win over the built-ins
    // of the same signature (to_char 'SSSSS' zero-padded, lpad of '' null...);
    // public comes after pg_catalog, so nothing in it shadows a built-in.
    runStatement(db, QStringLiteral("SET search_path = orbex_ven, pg_catalog, public"));
    // A schema the login may not use is left out of the search in silence, and
    // the first call then names a missing dual: say what is missing instead.
    QSqlQuery usage(db);
    if (usage.exec(QStringLiteral("SELECT has_schema_privilege(oid, 'USAGE') FROM pg_namespace "
                                  "WHERE nspname = 'orbex_ven'"))
        && usage.next() && !usage.value(0).toBool())
        throw DbError(QStringLiteral("connect"),
                      QStringLiteral("permission denied for schema orbex_ven: the login %1 is a member of neither "
                                     "orbex_neogrid_export (the export's role) nor orbex_user (the console's)")
                          .arg(db.userName()));
    // The export's statements are costed high enough for JIT compilation,
    // which took a second of each (the same as running it) at a million
    // invoice items and never paid back.
    runStatement(db, QStringLiteral("SET jit = off"));
    // The export's period lines live in a temporary table, read through the
    // session's own buffers: room for them at a million items, still bounded.
    runStatement(db, QStringLiteral("SET temp_buffers = '32MB'"));
    // A lock is waited for as long as SQLite's busy timeout, not without end.
    runStatement(db, QStringLiteral("SET lock_timeout = '30s'"));
    // The sales files sort their lines in memory up to here (about 30 MB at a
    // million items), not in a merge on disk: 0.94x the export's time. One
    // statement runs at a time per session, so this bounds each connection.
    runStatement(db, QStringLiteral("SET work_mem = '64MB'"));
}

QString PostgresDialect::placeholder(ParamType type) const
{
    // Typed placeholders: the server cannot infer a type for a parameter
    // given to an overloaded function such as to_char(:d, 'YYYYMMDD').
    switch (type) {
    case ParamType::Float: return QStringLiteral("CAST(? AS numeric)");
    case ParamType::Integer: return QStringLiteral("CAST(? AS bigint)");
    case ParamType::Date: return QStringLiteral("CAST(? AS date)");
    case ParamType::DateTime: return QStringLiteral("CAST(? AS timestamp)");
    case ParamType::String: return QStringLiteral("CAST(? AS text)");
    // Types without a case above, Null among them, go out with no cast.
    default: return QStringLiteral("?");
    }
}

QVariant PostgresDialect::bindValue(ParamType type, const QVariant &value) const
{
    // Must come first: converting a null further down would turn it into 0 or an empty date text.
    if (value.isNull() || type == ParamType::Null)
        return QVariant();
    // A date-time given for a Date parameter loses its time: 2024-03-05 14:30 is sent as
    // 2024-03-05.
    if (type == ParamType::Date && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (type == ParamType::Date && value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Milliseconds are kept here, unlike in setServerClock, which writes whole seconds.
    if (type == ParamType::DateTime && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (type == ParamType::Float)
        return value.toDouble();
    if (type == ParamType::Integer)
        return value.toLongLong();
    // Strings pass unchanged, and so does a value whose type matches no branch, such as a text
    // given for a Date, which the server's cast then has to read.
    return value;
}

QList<ColumnInfo> PostgresDialect::tableColumns(QSqlDatabase &db, const QString &table) const
{
    QString schema = QStringLiteral("public"), name = table;
    const int dot = table.indexOf(u'.');
    // Splits at the first dot: stock.items is looked up as items in schema stock, while plain
    // items is looked up in public. A dot in first position does not count as a separator.
    if (dot > 0) {
        schema = table.left(dot);
        name = table.mid(dot + 1);
    }
    QSqlQuery q(db);
    // EXISTS gives one flag per column, so a composite key marks each of its columns without
    // repeating rows. The join compares schema and table as well as constraint name, because
    // PostgreSQL lets different tables reuse a constraint name.
    q.prepare(QStringLiteral(
        "SELECT c.column_name, c.is_nullable, "
        "  EXISTS (SELECT 1 FROM information_schema.table_constraints tc "
        "          JOIN information_schema.key_column_usage k ON k.constraint_name = tc.constraint_name "
        "           AND k.table_schema = tc.table_schema AND k.table_name = tc.table_name "
        "          WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = c.table_schema "
        "            AND tc.table_name = c.table_name AND k.column_name = c.column_name) "
        "FROM information_schema.columns c WHERE c.table_schema = ? AND c.table_name = ? ORDER BY c.ordinal_position"));
    // Unquoted names are stored in lower case and these comparisons are case-sensitive, so ITEMS
    // has to be asked for as items.
    q.addBindValue(schema.toLower());
    q.addBindValue(name.toLower());
    if (!q.exec())
        throw DbError(QStringLiteral("table info"), q.lastError().text());
    // An unknown table is not an error: the query returns no rows and the list stays empty.
    QList<ColumnInfo> cols;
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString().toUpper();
        c.notNull = q.value(1).toString() == QLatin1String("NO");
        c.primaryKey = q.value(2).toBool();
        cols << c;
    }
    return cols;
}

void PostgresDialect::setServerClock(QSqlDatabase &db, const QDateTime &clock) const
{
    QSqlQuery q(db);
    // The last argument, false, makes the setting last for the session and not just the current
    // transaction.
    q.prepare(QStringLiteral("SELECT set_config('orbex.server_clock', ?, false)"));
    // An invalid clock binds a null string in place of a time.
    q.addBindValue(clock.isValid() ? clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
    if (!q.exec())
        throw DbError(QStringLiteral("server clock"), q.lastError().text());
}

bool PostgresDialect::isFixedChar(const QSqlDatabase &, int typeId) const
{
    return typeId == 1042;   // bpchar
}

bool PostgresDialect::isReadOnlySession(QSqlDatabase &db) const
{
    QSqlQuery q(db);
    // Evaluated left to right: a query that fails or returns no row answers false, the same as a
    // writable session.
    return q.exec(QStringLiteral("show transaction_read_only")) && q.next()
        && q.value(0).toString() == QLatin1String("on");
}

QString PostgresDialect::emptySessionTable(const QString &table) const
{
    // A table name cannot be bound, so it enters the text as given, and gatherStatistics does the
    // same.
    return QStringLiteral("truncate table %1").arg(table);
}

QString PostgresDialect::sequenceUsable(const QString &sequence) const
{
    // nextval needs USAGE (or UPDATE).
    return QStringLiteral("select case when has_sequence_privilege('%1', 'USAGE') "
                          "or has_sequence_privilege('%1', 'UPDATE') then 1 else 0 end")
        .arg(sequence);
}

QString PostgresDialect::gatherStatistics(const QString &table) const
{
    return QStringLiteral("analyze %1").arg(table);
}

QString PostgresDialect::compatFunctionsScript() const
{
    // Whoever installs them here makes databases; a DBA's schema owner runs the
    // shipped script into the schema that exists.
    return QStringLiteral("CREATE SCHEMA IF NOT EXISTS orbex_ven;\n")
        + readSqlResource(QStringLiteral(":/data/backends/postgresql/postgresql_compat.sql"));
}
