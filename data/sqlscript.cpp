#include "data/sqlscript.h"
#include "data/connection.h"
#include "data/dberror.h"
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

QStringList splitSqlScript(const QString &script)
{
    QStringList out;
    QString cur;
    bool inQuote = false, inDollar = false;
    const QStringList lines = script.split(u'\n');
    for (const QString &rawLine : lines) {
        const QString line = rawLine;
        const QString trimmed = line.trimmed();
        if (!inQuote && !inDollar && (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty()) && cur.trimmed().isEmpty())
            continue;
        if (!inQuote && !inDollar && trimmed == QLatin1String("/")) {
            if (!cur.trimmed().isEmpty()) out << cur.trimmed();
            cur.clear();
            continue;
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (!inDollar && c == u'\'') inQuote = !inQuote;
            else if (!inQuote && c == u'$' && i + 1 < line.size() && line.at(i + 1) == u'$') { inDollar = !inDollar; ++i; }
            else if (!inQuote && !inDollar && c == u'-' && i + 1 < line.size() && line.at(i + 1) == u'-') break;
        }
        cur += line + u'\n';
        if (!inQuote && !inDollar && trimmed.endsWith(u';')) {
            QString stmt = cur.trimmed();
            stmt.chop(1);
            if (!stmt.trimmed().isEmpty()) out << stmt.trimmed();
            cur.clear();
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

void runSqlScript(Connection &c, const QString &script)
{
    c.ensureOpen();
    for (const QString &stmt : splitSqlScript(script)) {
        QSqlQuery q(c.db());
        if (!q.exec(c.dialect().translate(stmt)))
            throw DbError(QStringLiteral("script"), q.lastError().text(), stmt);
    }
}

QString readSqlResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read SQL file %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}
