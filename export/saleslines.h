#pragma once
#include "data/query.h"
#include "data/readcursor.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <optional>

class Connection;

// The integration's sales lines of a period (export/sql/Q_LinhasPeriodo.sql),
// which the sales files read as `linha_periodo_neogrid`. A writable session
// writes them once into its temporary table; a read-only one (a standby, a
// read-only transaction, SQLite's query_only) cannot, so each query that
// reads them gets the rule in front as `with linha_periodo_neogrid as (...)`.
class SalesLines
{
public:
    // Which lines: the sale lines from `salesFrom`, the returns from `from`,
    // both up to `to`.
    struct Window
    {
        int id = 0;
        QDate salesFrom, from, to;
        bool operator==(const Window &) const = default;
    };

    explicit SalesLines(Connection &connection);

    // Makes the window's lines readable. Within a `Keep` the table keeps
    // them for the next file of the same window; otherwise they are written
    // on every call.
    void prepare(const Window &window);
    // Makes a query that reads the table read the prepared lines.
    void attach(ReadCursor &query);

    // The lines of one integration, kept across its files and emptied at
    // its end.
    class Keep
    {
    public:
        explicit Keep(SalesLines &lines) : m_lines(lines) { m_lines.m_keep = true; }
        ~Keep();
        Keep(const Keep &) = delete;
        Keep &operator=(const Keep &) = delete;

    private:
        SalesLines &m_lines;
    };

    // The query text with the lines' rule in front as a WITH item; the query
    // must start with `select` or `with` (comments aside).
    static QString withLinesInFront(const QString &sql, const QString &rule);

private:
    bool readInline();
    void empty();

    Connection &m_connection;
    Query m_insert;
    std::optional<bool> m_inline;     // decided by the session, once
    std::optional<Window> m_window;   // the lines prepared (in the table, or to bind)
    bool m_keep = false;
    // The text each query was given with the rule in front.
    QHash<const ReadCursor *, QString> m_withRule;
};
