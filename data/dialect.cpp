/*
 * Picks the dialect for a database text and supplies the defaults that a backend keeps unless it
 * overrides them. The null results of openCursor() and interrupter() tell callers that the backend
 * offers nothing of its own there.
 */
#include "data/dialect.h"
#include "data/backends/registry.h"
#include "data/dberror.h"
#include "data/nativecursor.h"
#include "data/sessioninterrupter.h"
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
    // The first backend that accepts the text wins, so the registry's order decides when two would
    // serve it.
    for (const RegisteredBackend &b : registeredBackends())
        if (b.serves(database))
            return b.make();
    throw DbError(QStringLiteral("connect"), QStringLiteral("No backend serves the database %1").arg(database));
}

std::unique_ptr<NativeCursor> Dialect::openCursor(Connection &, const QString &, const QVariantList &, const QString &,
                                                  const QString &) const
{
    return {};
}

std::unique_ptr<SessionInterrupter> Dialect::interrupter(QSqlDatabase &) const
{
    return {};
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
    // "AB  " has size 4 and stops at end 2; a text of blanks only becomes empty.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

QVariant Dialect::bindValue(ParamType type, const QVariant &value) const
{
    // A parameter typed Null binds as null even if its value holds something.
    if (value.isNull() || type == ParamType::Null)
        return QVariant();
    return value;
}

QString Dialect::createSessionTable(const QString &table, const QString &select) const
{
    // A table that already exists stays as it is, old rows included; emptySessionTable() clears
    // them.
    return QStringLiteral("create temporary table if not exists %1 as\n%2").arg(table, select);
}

QString Dialect::emptySessionTable(const QString &table) const
{
    return QStringLiteral("delete from %1").arg(table);
}
