#include "console/consolesql.h"
#include "data/sqlscript.h"
#include <QRegularExpression>

QString ConsoleSql::text(const QString &name)
{
    return readSqlResource(QStringLiteral(":/console/sql/%1.sql").arg(name)).trimmed();
}

QString ConsoleSql::withIntegrationKey(const QString &name, qint64 idIntegracao)
{
    static const QRegularExpression parameter(QStringLiteral(":id_integracao_neogrid\\b"));
    QString sql = text(name);
    sql.replace(parameter, QString::number(idIntegracao));
    return sql;
}
