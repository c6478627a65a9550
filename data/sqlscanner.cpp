#include "data/sqlscanner.h"

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The end of a literal or quoted name that opens at i with quote q.
qsizetype quotedEnd(QStringView s, qsizetype i, QChar q)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (s.at(j) == q) {
            if (j + 1 < n && s.at(j + 1) == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

// The length of a dollar-quote tag ($$ or $tag$) opening at i, or 0.
qsizetype dollarTag(QStringView s, qsizetype i)
{
    // A $ inside a word (an identifier like v$session) opens nothing.
    if (i > 0 && isWordChar(s.at(i - 1)))
        return 0;
    qsizetype j = i + 1;
    while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
        ++j;
    if (j < s.size() && s.at(j) == u'$' && (j == i + 1 || !s.at(i + 1).isDigit()))
        return j + 1 - i;
    return 0;
}

} // namespace

void scanSql(QStringView s, const std::function<void(const SqlToken &)> &onToken)
{
    const qsizetype n = s.size();
    qsizetype code = 0;   // start of the pending code piece
    auto flushCode = [&](qsizetype upTo) {
        if (upTo > code)
            onToken({SqlToken::Code, code, upTo});
    };
    auto piece = [&](SqlToken::Kind kind, qsizetype start, qsizetype end) {
        flushCode(start);
        onToken({kind, start, end});
        code = end;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = quotedEnd(s, i, c);
            piece(c == u'\'' ? SqlToken::String : SqlToken::QuotedName, i, end);
            i = end;
        } else if (c == u'-' && next == u'-') {
            qsizetype end = s.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            piece(SqlToken::Comment, i, end);
            i = end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            piece(SqlToken::Comment, i, end);
            i = end;
        } else if (c == u'$' && dollarTag(s, i) > 0) {
            const qsizetype len = dollarTag(s, i);
            const qsizetype close = s.indexOf(s.mid(i, len), i + len);
            const qsizetype end = close < 0 ? n : close + len;
            piece(SqlToken::DollarBody, i, end);
            i = end;
        } else if (c == u':' && next == u':') {
            i += 2;   // PostgreSQL cast
        } else if (c == u':' && (next.isLetterOrNumber() || next == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                ++j;
            piece(SqlToken::Parameter, i, j);
            i = j;
        } else {
            ++i;
        }
    }
    flushCode(n);
}

QList<SqlParameter> sqlParameters(QStringView sql)
{
    QList<SqlParameter> out;
    scanSql(sql, [&](const SqlToken &t) {
        if (t.kind == SqlToken::Parameter)
            out.push_back({sql.mid(t.start + 1, t.end - t.start - 1).toString(), t.start, t.end});
    });
    return out;
}

QString sqlWithoutComments(QStringView sql)
{
    QString out;
    out.reserve(sql.size());
    scanSql(sql, [&](const SqlToken &t) {
        if (t.kind == SqlToken::Comment)
            out += u' ';
        else
            out += sql.mid(t.start, t.end - t.start);
    });
    return out;
}

QString sqlFirstTable(QStringView sql)
{
    // Words of the code at depth 0 (outside parentheses), quoted names as words.
    int depth = 0;
    bool afterFrom = false, wantPart = false, done = false;
    QString table;
    scanSql(sql, [&](const SqlToken &t) {
        if (done)
            return;
        if (t.kind == SqlToken::QuotedName) {
            if (afterFrom && (table.isEmpty() || wantPart)) {
                table += sql.mid(t.start + 1, t.end - t.start - 2).toString().replace(QLatin1String("\"\""), QLatin1String("\""));
                wantPart = false;
            } else if (afterFrom) {
                done = true;
            }
            return;
        }
        if (t.kind != SqlToken::Code) {
            if (afterFrom && !table.isEmpty() && t.kind != SqlToken::Comment)
                done = true;
            return;
        }
        const QStringView code = sql.mid(t.start, t.end - t.start);
        qsizetype i = 0;
        while (i < code.size() && !done) {
            const QChar c = code.at(i);
            if (afterFrom) {
                if (c == u'.' && !table.isEmpty() && !wantPart) {
                    table += u'.';
                    wantPart = true;
                    ++i;
                } else if (isWordChar(c) && (table.isEmpty() || wantPart)) {
                    qsizetype j = i;
                    while (j < code.size() && isWordChar(code.at(j)))
                        ++j;
                    table += code.mid(i, j - i);
                    wantPart = false;
                    i = j;
                } else if (c.isSpace() && (table.isEmpty() || wantPart)) {
                    ++i;
                } else if (table.isEmpty()) {
                    // FROM ( subselect ): not a table; look for the next FROM.
                    afterFrom = false;
                } else {
                    done = true;
                }
                continue;
            }
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                --depth;
            } else if (isWordChar(c)) {
                qsizetype j = i;
                while (j < code.size() && isWordChar(code.at(j)))
                    ++j;
                if (depth == 0 && code.mid(i, j - i).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0)
                    afterFrom = true;
                i = j;
                continue;
            }
            ++i;
        }
    });
    return table;
}
