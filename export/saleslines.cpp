#include "export/saleslines.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/dialect.h"
#include "data/sqlscanner.h"
#include "data/sqlscript.h"

namespace {
const QString kTable = QStringLiteral("linha_periodo_neogrid");

QString exportSql(const char *name)
{
    return readSqlResource(QStringLiteral(":/export/sql/%1.sql").arg(QString::fromLatin1(name)));
}

// Where the first word of code starts, past blanks and comments; -1 when none.
qsizetype firstWordAt(const QString &sql)
{
    qsizetype at = -1;
    scanSql(sql, [&](const SqlToken &t) {
        if (at >= 0 || t.kind == SqlToken::Comment)
            return;
        for (qsizetype i = t.start; i < t.end; ++i)
            if (!sql.at(i).isSpace()) {
                at = i;
                return;
            }
    });
    return at;
}

bool wordAt(const QString &sql, qsizetype at, QLatin1String word)
{
    const qsizetype end = at + word.size();
    return QStringView(sql).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0
        && (end == sql.size() || !(sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'));
}
}

SalesLines::SalesLines(Connection &connection) : m_connection(connection)
{
    m_insert.setConnection(&connection);
    m_insert.setSql(QStringLiteral("insert into %1\n").arg(kTable) + exportSql("Q_LinhasPeriodo"));
}

SalesLines::Keep::~Keep()
{
    m_lines.m_keep = false;
    try {
        m_lines.empty();
    } catch (const std::exception &) {
        // The next integration writes its own lines over them.
    }
}

QString SalesLines::withLinesInFront(const QString &sql, const QString &rule)
{
    const QString item = QStringLiteral("%1 as (\n%2\n)").arg(kTable, rule);
    const qsizetype at = firstWordAt(sql);
    if (at >= 0 && wordAt(sql, at, QLatin1String("select")))
        return QStringLiteral("with ") + item + u'\n' + sql;
    // A query with WITH items of its own takes ours as the first of them
    // (PostgreSQL's RECURSIVE would have to come first: not taken).
    if (at >= 0 && wordAt(sql, at, QLatin1String("with"))) {
        const QString rest = sql.mid(at + 4);
        const qsizetype next = firstWordAt(rest);
        if (next >= 0 && !wordAt(rest, next, QLatin1String("recursive")))
            return sql.left(at) + QStringLiteral("with ") + item + u',' + rest;
    }
    throw DbError(
        QStringLiteral("Uma consulta que lê as linhas do período não começa por select ou with: %1").arg(sql.left(80)));
}

bool SalesLines::readInline()
{
    if (!m_inline)
        m_inline = m_connection.dialect().isReadOnlySession(m_connection.db());
    return *m_inline;
}

void SalesLines::prepare(const Window &window)
{
    if (readInline()) {
        m_window = window;
        return;
    }
    if (m_keep && m_window == window)
        return;
    const Dialect &dialect = m_connection.dialect();
    // Every time: a connection opened again has lost its temporary tables. On
    // Oracle the table is a global temporary table of the module's schema.
    const QString create = dialect.createSessionTable(kTable, exportSql("T_LinhaPeriodo"));
    if (!create.isEmpty())
        runSqlScript(m_connection, create);
    empty();
    m_insert.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(window.id);
    m_insert.paramByName(QStringLiteral("inicio_vendas")).setAsDate(window.salesFrom);
    m_insert.paramByName(QStringLiteral("data_inicial")).setAsDate(window.from);
    m_insert.paramByName(QStringLiteral("data_final")).setAsDate(window.to);
    m_insert.execSql();
    m_window = window;
    const QString analyze = dialect.gatherStatistics(kTable);
    if (!analyze.isEmpty())
        runSqlScript(m_connection, analyze);
}

void SalesLines::attach(ReadCursor &query)
{
    if (!m_window || !readInline())
        return;
    // Once per text: the query keeps the rule in front afterwards, unless
    // someone gives it another text.
    static const QString rule = exportSql("Q_LinhasPeriodo");
    auto given = m_withRule.find(&query);
    if (given == m_withRule.end() || *given != query.sqlText()) {
        query.setSql(withLinesInFront(query.sqlText(), rule));
        m_withRule.insert(&query, query.sqlText());
    }
    const auto set = [&](const char *name, auto apply) {
        if (Param *p = query.findParam(QString::fromLatin1(name)))
            apply(*p);
    };
    set("id_integracao_neogrid", [&](Param &p) { p.setAsFloat(m_window->id); });
    set("inicio_vendas", [&](Param &p) { p.setAsDate(m_window->salesFrom); });
    set("data_inicial", [&](Param &p) { p.setAsDate(m_window->from); });
    set("data_final", [&](Param &p) { p.setAsDate(m_window->to); });
}

void SalesLines::empty()
{
    m_window.reset();
    // Emptied whether or not this object wrote it: an earlier engine on the
    // same connection may have left its lines there.
    if (m_inline && !*m_inline)
        runSqlScript(m_connection, m_connection.dialect().emptySessionTable(kTable));
}
