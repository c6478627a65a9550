#include "data/dialect.h"
#include "data/backends/oracle/oracledialect.h"
#include "data/backends/postgresql/postgresdialect.h"
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/dberror.h"
#include <QSqlError>
#include <QSqlQuery>

void Dialect::runStatement(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(QStringLiteral("prepare session"), q.lastError().text(), sql);
}

std::unique_ptr<Dialect> Dialect::forDatabase(const QString &database)
{
    if (database.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return std::make_unique<SqliteDialect>();
    if (database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return std::make_unique<PostgresDialect>();
    return std::make_unique<OracleDialect>();
}

const QStringList &Dialect::erpSchemas()
{
    static const QStringList s = {QStringLiteral("orbex"),     QStringLiteral("orbex_fis"),
                                  QStringLiteral("orbex_mat"), QStringLiteral("orbex_ven"),
                                  QStringLiteral("orbex_fin"), QStringLiteral("orbex_nfe")};
    return s;
}

QString Dialect::withoutPadding(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

QVariant Dialect::bindValue(ParamType type, const QVariant &value) const
{
    if (value.isNull() || type == ParamType::Null)
        return QVariant();
    return value;
}

QString Dialect::createSessionTable(const QString &table, const QString &select) const
{
    return QStringLiteral("create temporary table if not exists %1 as\n%2").arg(table, select);
}

QString Dialect::emptySessionTable(const QString &table) const
{
    return QStringLiteral("delete from %1").arg(table);
}
