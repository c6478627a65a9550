/*
 * Cuts an SQL script into statements and runs them one by one on a connection. The cutting looks
 * for terminators only in the code pieces of scanSql, and each statement is translated by the
 * connection's dialect just before it runs. No transaction is opened here, so when a statement
 * fails, undoing the earlier ones is up to the caller.
 */
#include "data/sqlscript.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/sqlscanner.h"
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Only blanks, or a comment, from i to the end of the line.
bool restOfLineBlank(const QString &s, qsizetype i)
{
    // The carriage return is skipped so that files with CRLF line ends split the same way.
    while (i < s.size() && (s.at(i) == u' ' || s.at(i) == u'\t' || s.at(i) == u'\r'))
        ++i;
    return i >= s.size() || s.at(i) == u'\n' || QStringView(s).mid(i).startsWith(QLatin1String("--"))
        || QStringView(s).mid(i).startsWith(QLatin1String("/*"));
}

// A line holding only "/" around position i.
bool slashLine(const QString &s, qsizetype i)
{
    // On the first line no newline is found, and -1 + 1 gives position 0.
    const qsizetype from = s.lastIndexOf(u'\n', i) + 1;
    qsizetype to = s.indexOf(u'\n', i);
    to = to < 0 ? s.size() : to;
    return QStringView(s).mid(from, to - from).trimmed() == QLatin1String("/");
}

// The statement without the blank and comment lines before it.
QString statementText(QStringView piece)
{
    piece = piece.trimmed();
    while (piece.startsWith(QLatin1String("--"))) {
        const qsizetype nl = piece.indexOf(u'\n');
        piece = nl < 0 ? QStringView() : piece.mid(nl + 1).trimmed();
    }
    return piece.toString();
}

}   // namespace

QStringList splitSqlScript(const QString &script)
{
    QStringList out;
    qsizetype from = 0;
    // The start moves on even when the piece holds only blanks or comments and is not kept.
    auto take = [&](qsizetype end, qsizetype next) {
        const QString stmt = statementText(QStringView(script).mid(from, end - from));
        if (!sqlWithoutComments(stmt).trimmed().isEmpty())
            out << stmt;
        from = next;
    };
    scanSql(script, [&](const SqlToken &t) {
        if (t.kind != SqlToken::Code)
            return;
        for (qsizetype i = t.start; i < t.end; ++i) {
            const QChar c = script.at(i);
            if (i < from)
                continue;
            // In "SELECT 1; SELECT 2;" only the last semicolon ends its line, so both stay in one
            // statement.
            if ((c == u';' && restOfLineBlank(script, i + 1)) || (c == u'/' && slashLine(script, i)))
                take(i, i + 1);
        }
    });
    // The last statement needs no terminator.
    take(script.size(), script.size());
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
