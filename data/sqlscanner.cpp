/*
 * Cuts SQL text into pieces in a single pass and answers questions about them. scanSql does the
 * cutting and reports positions, not copies; the parameter list, the comment stripping and the
 * lexemes are each a filter over its pieces. The search for tables and qualified calls works one
 * level higher, on the lexemes, so a FROM or a parenthesis inside a literal or comment can't
 * mislead it. Positions refer to the text passed in, so they must be used with that same text.
 */
#include "data/sqlscanner.h"

namespace {

// The $ belongs to words, so v$session is one word, but the scan for parameter names stops at it.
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
            // A doubled quote is content, so both are stepped over: in 'it''s' the pair at 3 and 4
            // is skipped, the quote at 6 closes, and 7 is returned.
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
    // $$ gives 2 and $fn$ gives 4. A tag can't start with a digit, so a positional $1 stays code.
    if (j < s.size() && s.at(j) == u'$' && (j == i + 1 || !s.at(i + 1).isDigit()))
        return j + 1 - i;
    return 0;
}

}   // namespace

void scanSql(QStringView s, const std::function<void(const SqlToken &)> &onToken)
{
    const qsizetype n = s.size();
    qsizetype code = 0;   // start of the pending code piece
    // Empty code pieces are not reported, so two other pieces may follow each other directly.
    auto flushCode = [&](qsizetype upTo) {
        if (upTo > code)
            onToken({SqlToken::Code, code, upTo});
    };
    // Reports the code before a piece first, which keeps the order: "a=:x" gives code 0 to 2, then
    // a parameter 2 to 4.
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
            // The newline is left to the code that follows, so removing the comment keeps the line
            // break.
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
            // Only the same tag closes the body, so a $$ within $fn$ ... $fn$ is part of it.
            const qsizetype close = s.indexOf(s.mid(i, len), i + len);
            const qsizetype end = close < 0 ? n : close + len;
            piece(SqlToken::DollarBody, i, end);
            i = end;
        } else if (c == u':' && next == u':') {
            // Both colons are passed at once; otherwise the second one in x::int would start a
            // parameter named int.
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
        // The name goes without its colon, while start and end include it, so that a caller can
        // replace the whole :name.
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

QList<SqlLexeme> sqlLexemes(QStringView sql)
{
    QList<SqlLexeme> out;
    scanSql(sql, [&](const SqlToken &t) {
        if (t.kind == SqlToken::Comment)
            return;
        if (t.kind != SqlToken::Code) {
            out.push_back({t.kind == SqlToken::QuotedName ? SqlLexeme::QuotedName : SqlLexeme::Other, t.start, t.end});
            return;
        }
        for (qsizetype i = t.start; i < t.end;) {
            if (sql.at(i).isSpace()) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            // A word takes as many characters as it can within its code piece; any other character
            // stands alone, so "a.b(" gives four lexemes.
            if (isWordChar(sql.at(i)))
                while (j < t.end && isWordChar(sql.at(j)))
                    ++j;
            out.push_back({isWordChar(sql.at(i)) ? SqlLexeme::Word : SqlLexeme::Symbol, i, j});
            i = j;
        }
    });
    return out;
}

namespace {

bool isSymbol(QStringView sql, const SqlLexeme &l, QChar c)
{
    return l.kind == SqlLexeme::Symbol && sql.at(l.start) == c;
}

// The name a FROM names from lexeme k on: parts joined by dots written
// right after a part; quoted parts without their quotes. Empty when the FROM
// is followed by something else (a subselect).
QString tableAt(QStringView sql, const QList<SqlLexeme> &lx, qsizetype k)
{
    QString table;
    for (; k < lx.size(); k += 2) {   // a part, then its dot
        const SqlLexeme &part = lx.at(k);
        if (part.kind == SqlLexeme::Word)
            table += sql.mid(part.start, part.end - part.start);
        else if (part.kind == SqlLexeme::QuotedName)
            table += sql.mid(part.start + 1, part.end - part.start - 2)
                         .toString()
                         .replace(QLatin1String("\"\""), QLatin1String("\""));
        else
            break;
        // The dot must touch the part before it. For s."T" x the loop adds s, the dot and T, then
        // stops because x is no dot.
        if (k + 1 >= lx.size() || !isSymbol(sql, lx.at(k + 1), u'.') || lx.at(k + 1).start != part.end)
            break;
        table += u'.';
    }
    return table;
}

}   // namespace

QList<SqlQualifiedCall> sqlQualifiedCalls(QStringView sql)
{
    const QList<SqlLexeme> lx = sqlLexemes(sql);
    QList<SqlQualifiedCall> out;
    // A call needs four lexemes: schema, dot, name and parenthesis.
    for (qsizetype k = 0; k + 3 < lx.size(); ++k) {
        const SqlLexeme &schema = lx.at(k), &dot = lx.at(k + 1), &name = lx.at(k + 2);
        const bool qualified = schema.kind == SqlLexeme::Word && isSymbol(sql, dot, u'.')
            && name.kind == SqlLexeme::Word && dot.start == schema.end && name.start == dot.end;
        // Not the tail of a longer dotted name.
        const bool first = k == 0 || !isSymbol(sql, lx.at(k - 1), u'.') || lx.at(k - 1).end != schema.start;
        if (!qualified || !first || !isSymbol(sql, lx.at(k + 3), u'('))
            continue;
        out.push_back({sql.mid(schema.start, schema.end - schema.start).toString(),
                       sql.mid(name.start, name.end - name.start).toString(), schema.start, name.end});
        // With the loop's own step, the search goes on at the parenthesis, so calls among the
        // arguments are found too.
        k += 2;
    }
    return out;
}

QString sqlFirstTable(QStringView sql)
{
    const QList<SqlLexeme> lx = sqlLexemes(sql);
    // Only a FROM outside parentheses counts: "SELECT (SELECT 1 FROM a) FROM b" gives b.
    int depth = 0;
    for (qsizetype k = 0; k < lx.size(); ++k) {
        const SqlLexeme &l = lx.at(k);
        if (isSymbol(sql, l, u'('))
            ++depth;
        else if (isSymbol(sql, l, u')'))
            --depth;
        else if (depth == 0 && l.kind == SqlLexeme::Word
                 && sql.mid(l.start, l.end - l.start).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0) {
            // FROM ( subselect ): not a table; look for the next FROM.
            QString table = tableAt(sql, lx, k + 1);
            if (!table.isEmpty())
                return table;
        }
    }
    return {};
}
