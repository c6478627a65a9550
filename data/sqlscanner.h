#pragma once
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

// The one reader of SQL text in the dataset layer. It tells apart code,
// comments (-- to the end of the line, /* ... */), string literals ('...',
// '' inside), quoted names ("...", "" inside), PostgreSQL dollar bodies
// ($$...$$ or $tag$...$tag$) and named parameters (:name in code, not the
// PostgreSQL cast ::). An unterminated literal, name, body or comment runs to
// the end of the text.
struct SqlToken
{
    enum Kind { Code, Comment, String, QuotedName, DollarBody, Parameter };
    Kind kind;
    qsizetype start;
    qsizetype end;   // one past the last character
};

// Calls onToken for each piece of the text, in order; together they cover it.
void scanSql(QStringView sql, const std::function<void(const SqlToken &)> &onToken);

// The parameters' names in order of appearance (a name may repeat), with
// where each :name stands.
struct SqlParameter
{
    QString name;
    qsizetype start;
    qsizetype end;
};
QList<SqlParameter> sqlParameters(QStringView sql);

// The text with every comment replaced by one space; literals untouched.
QString sqlWithoutComments(QStringView sql);

// The pieces of the code, blanks and comments left out: words (letters,
// digits, _ and $), quoted names, each other character of code on its own
// (Symbol), and literals, dollar bodies and parameters whole (Other).
struct SqlLexeme
{
    enum Kind { Word, QuotedName, Symbol, Other };
    Kind kind;
    qsizetype start;
    qsizetype end;
};
QList<SqlLexeme> sqlLexemes(QStringView sql);

// Each call of a schema-qualified function in the code: schema.name then "(",
// blanks allowed before the parenthesis; start and end span "schema.name".
struct SqlQualifiedCall
{
    QString schema;
    QString name;
    qsizetype start;
    qsizetype end;
};
QList<SqlQualifiedCall> sqlQualifiedCalls(QStringView sql);

// The first table named by a FROM at the outermost level of the statement
// ("schema.table", or a quoted name without its quotes); empty when none.
QString sqlFirstTable(QStringView sql);
