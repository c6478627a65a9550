#include "schema/erpschema.h"
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/sqlscript.h"
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char kOperation[] = "create ERP schema";

void exec(Connection &c, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(c.db());
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = ok && q.exec();
    }
    if (!ok)
        throw DbError(QString::fromLatin1(kOperation), q.lastError().text(), sql);
}

qint64 scalar(Connection &c, const QString &sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql) || !q.next())
        throw DbError(QString::fromLatin1(kOperation), q.lastError().text(), sql);
    return q.value(0).toLongLong();
}

// Fills the column-type placeholders of a table script for the backend.
QString tableScript(const QString &resource, Backend backend)
{
    QString sql = readSqlResource(resource);
    const bool pg = backend == Backend::PostgreSQL;
    const std::pair<const char *, const char *> types[] = {
        {"${id}", pg ? "numeric" : "INTEGER"},
        {"${number}", pg ? "numeric" : "REAL"},
        {"${text}", pg ? "varchar" : "TEXT"},
        {"${date}", pg ? "date" : "TEXT"},
        {"${datetime}", pg ? "timestamp" : "TEXT"},
        {"${clob}", pg ? "text" : "TEXT"},
    };
    for (const auto &[token, type] : types)
        sql.replace(QLatin1String(token), QLatin1String(type));
    if (!pg) {
        // SQLite names the schema on the index, not on the table.
        static const QRegularExpression index(QStringLiteral(R"(CREATE INDEX (\w+) ON (\w+)\.(\w+))"));
        sql.replace(index, QStringLiteral("CREATE INDEX \\2.\\1 ON \\3"));
    }
    return sql;
}

// The CREATE INDEX statements of the host tables' script, for the backend.
QStringList hostIndexStatements(Backend backend)
{
    QStringList out;
    for (const QString &s : splitSqlScript(tableScript(QStringLiteral(":/schema/sql/host_tables.sql"), backend))) {
        QStringList lines;
        for (const QString &line : s.split(u'\n'))
            if (!line.trimmed().startsWith(QLatin1String("--")) && !line.trimmed().isEmpty())
                lines << line.trimmed();
        const QString statement = lines.join(u' ');
        if (statement.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive))
            out << statement;
    }
    return out;
}

QString roleSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    return QString::fromLatin1(salt.toHex());
}

QString schemaList()
{
    QStringList quoted;
    for (const QString &s : ErpSchema::schemas())
        quoted << u'\'' + s + u'\'';
    return quoted.join(u',');
}

} // namespace

const QStringList &ErpSchema::schemas()
{
    return SqliteDialect::schemas();
}

bool ErpSchema::isEmpty(Connection &c)
{
    c.ensureOpen();
    if (c.backend() == Backend::PostgreSQL) {
        // Functions do not count: the Oracle-semantics ones may be installed first.
        return scalar(c, QStringLiteral("SELECT count(*) FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace "
                                        "WHERE n.nspname IN (%1) AND k.relkind IN ('r', 'p', 'v', 'm', 'S')")
                             .arg(schemaList())) == 0;
    }
    for (const QString &s : schemas())
        if (scalar(c, QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type IN ('table', 'view')").arg(s)) > 0)
            return false;
    return true;
}

void ErpSchema::drop(Connection &c)
{
    c.ensureOpen();
    if (c.backend() == Backend::PostgreSQL) {
        exec(c, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schemas().join(QLatin1String(", "))));
        return;
    }
    Transaction t(c);
    for (const QString &s : schemas()) {
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("SELECT type, name FROM %1.sqlite_master WHERE type IN ('table', 'view')"
                                   " AND name NOT LIKE 'sqlite_%'").arg(s)))
            throw DbError(QStringLiteral("drop ERP schema"), q.lastError().text());
        QStringList statements;
        while (q.next())
            statements << QStringLiteral("DROP %1 IF EXISTS %2.\"%3\"")
                              .arg(q.value(0).toString().toUpper(), s, q.value(1).toString());
        q.finish();
        for (const QString &sql : statements)
            exec(c, sql);
    }
    t.commit();
}

void ErpSchema::dropHostIndexes(Connection &c)
{
    // PostgreSQL: CREATE INDEX name ON schema.table; SQLite: CREATE INDEX schema.name ON table.
    static const QRegularExpression name(QStringLiteral(R"(CREATE INDEX (?:(\w+)\.)?(\w+) ON (?:(\w+)\.)?\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString &s : hostIndexStatements(c.backend())) {
        const auto m = name.match(s);
        if (!m.hasMatch())
            throw DbError(QString::fromLatin1(kOperation), QStringLiteral("Unexpected index statement"), s);
        const QString schema = m.captured(1).isEmpty() ? m.captured(3) : m.captured(1);
        exec(c, QStringLiteral("DROP INDEX %1.%2").arg(schema, m.captured(2)));
    }
}

void ErpSchema::createHostIndexes(Connection &c)
{
    for (const QString &s : hostIndexStatements(c.backend()))
        exec(c, s);
}

void ErpSchema::create(Connection &c, const QString &rolePassword)
{
    if (rolePassword.isEmpty())
        throw DbError(QString::fromLatin1(kOperation), QStringLiteral("The ERP application role password is empty"));
    c.ensureOpen();
    if (!isEmpty(c))
        throw DbError(QString::fromLatin1(kOperation),
                      QStringLiteral("The database already holds ERP tables; drop them first (orbex-erp create --force)"));
    const Backend backend = c.backend();
    if (backend != Backend::SQLite && backend != Backend::PostgreSQL)
        throw DbError(QString::fromLatin1(kOperation),
                      QStringLiteral("The ERP stand-in is available on SQLite and PostgreSQL only"));
    const bool pg = backend == Backend::PostgreSQL;

    Transaction t(c);
    if (pg)
        for (const QString &s : schemas())
            exec(c, QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(s));
    runSqlScript(c, tableScript(QStringLiteral(":/schema/sql/host_tables.sql"), backend));
    runSqlScript(c, tableScript(QStringLiteral(":/schema/sql/module_tables.sql"), backend));
    if (pg) {
        runSqlScript(c, readSqlResource(QStringLiteral(":/schema/sql/postgresql_sequences.sql")));
        runSqlScript(c, readSqlResource(QStringLiteral(":/schema/sql/postgresql_host_functions.sql")));
        // The application role's rights, so a login that owns nothing can run
        // the module: the ERP's own, then the module's (the shipped script's).
        runSqlScript(c, readSqlResource(QStringLiteral(":/schema/sql/postgresql_host_grants.sql")));
        runSqlScript(c, readSqlResource(QStringLiteral(":/schema/sql/postgresql_module_grants.sql")));
    } else {
        runSqlScript(c, readSqlResource(QStringLiteral(":/schema/sql/sqlite_sequences.sql")));
    }

    exec(c, QStringLiteral("INSERT INTO orbex.config_orbex (id_config, nome_sistema, versao) VALUES (1, 'ORBEX ERP', '1.0')"));
    const QString salt = roleSalt();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((salt + rolePassword).toUtf8(), QCryptographicHash::Sha256).toHex());
    exec(c, QStringLiteral("INSERT INTO orbex.role_password (role_name, salt, password_hash) VALUES ('ORBEX_USER', ?, ?)"),
         {salt, hash});
    t.commit();
}
