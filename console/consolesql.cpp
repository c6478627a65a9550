/*
 * Loads query texts from the program's resources by name and can write an integration's number
 * into them in place of its parameter.
 */
#include "console/consolesql.h"
#include "data/sqlscanner.h"
#include "data/sqlscript.h"

QString ConsoleSql::text(const QString &name)
{
    return readSqlResource(QStringLiteral(":/console/sql/%1.sql").arg(name)).trimmed();
}

QString ConsoleSql::withIntegrationKey(const QString &name, qint64 idIntegracao)
{
    const QString sql = text(name);
    const QString key = QString::number(idIntegracao);
    QString out;
    qsizetype last = 0;
    for (const SqlParameter &p : sqlParameters(sql)) {
        if (p.name.compare(QLatin1String("id_integracao_neogrid"), Qt::CaseInsensitive) != 0)
            continue;
        // p.start and p.end count in sql, not in out, so replacements already made do not shift
        // them.
        out += QStringView(sql).mid(last, p.start - last);
        out += key;
        last = p.end;
    }
    out += QStringView(sql).mid(last);
    return out;
}
