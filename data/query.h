#pragma once
#include "data/querybase.h"
#include <QVector>
#include <functional>
#include <vector>

// The editable dataset of the screens: every row of the result kept, browse,
// insert and edit states, and cached updates.
class Query : public QueryBase
{
public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit Query(Connection *connection = nullptr);
    ~Query() override;

    // The base text; drops the condition and the order.
    void setSql(const QString &text);
    // A SELECT composed of the base text, then a condition and an order, each
    // on lines of its own: "WHERE condition" and "ORDER BY order", put after
    // their marker lines when markers are set (comments that stay in the text
    // while their clause is empty). An empty text drops the clause. The
    // parameters are read again from the composed text; values set for the
    // same names are kept.
    void setWhere(const QString &condition);
    void setOrderBy(const QString &order);
    void setClauseMarkers(const QString &where, const QString &orderBy);

    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    void first();
    void next();
    bool eof() const { return m_eof; }
    bool isEmpty() const;
    int recordCount() const { return int(m_rows.size()); }
    int recNo() const { return m_cursor; }
    bool locate(const QStringList &fieldNames, const QVariantList &values);

    // Editing.
    void insert();
    void append() { insert(); }
    void edit();
    void post();
    void cancel();
    void remove();   // the current row

    void setCheckRequired(bool on) { m_checkRequired = on; }

    // Cached updates: post and remove collect changes; apply writes them.
    void setCachedUpdates(bool on) { m_cachedUpdates = on; }
    bool cachedUpdates() const { return m_cachedUpdates; }
    void setUpdateTableName(const QString &t) { m_updateTable = t; }
    QString updateTableName() const;   // explicit, else the first table of FROM
    void setKeyFields(const QStringList &names) { m_keyFields = names; }
    // Writes the pending changes; returns the number of rows that failed,
    // without raising. maxErrors -1: no limit.
    int applyUpdates(int maxErrors = -1);
    void commitUpdates();
    void cancelUpdates();
    bool updatesPending() const;
    int changeCount() const;
    QString lastApplyError() const { return m_lastApplyError; }

    // Events.
    std::function<void(Query &)> afterOpen;
    std::function<void(Query &)> afterInsert;
    std::function<void(Query &)> afterPost;
    std::function<void(Query &)> afterDelete;

    // Raw row values, for item models.
    QVariant valueAt(int row, int column) const;
    int visibleRowCount() const { return int(m_rows.size()); }
    void moveTo(int row);

private:
    struct Row
    {
        QVector<QVariant> cur;
        QVector<QVariant> orig;
        enum Status { Unchanged, Modified, Inserted, Deleted } status = Unchanged;
        bool applied = false;
    };
    // One statement of applyRow: its text and the values it binds.
    struct Write;

    void compose();
    void readRows(QSqlQuery &q);
    void resolveUpdateTable();
    void checkBrowse(const char *op) const;
    void applyRow(Row &row);
    Write insertOf(const Row &row, const QString &table, const QSet<QString> &columns) const;
    Write updateOf(const Row &row, const QString &table, const QSet<QString> &columns) const;
    Write deleteOf(const Row &row, const QString &table, const QSet<QString> &columns) const;
    QString whereOf(const Row &row, const QSet<QString> &columns, Write &w) const;
    QVariant currentValue(int index) const override;
    QVariant currentOld(int index) const override;
    void setCurrent(int index, const QVariant &v) override;
    void clearAll();

    QString m_base, m_where, m_orderBy, m_whereMarker, m_orderByMarker;
    State m_state = State::Inactive;

    // Buffered rows (deleted ones are moved to m_deleted).
    std::vector<Row> m_rows;
    std::vector<Row> m_deleted;
    int m_cursor = 0;
    bool m_eof = true;

    // Edit buffer.
    Row m_buffer;
    int m_editIndex = -1;

    bool m_cachedUpdates = false;
    bool m_checkRequired = true;
    QString m_updateTable;
    QStringList m_keyFields;
    bool m_tableResolved = false;
    QString m_lastApplyError;
};

// Update-flag routines that screens call from their main query's after-open
// event (exposed by the form framework as well).
// Named fields (exact, case-sensitive) become the key; every other field loses pfInWhere.
void SetFlagKey(Query &dataSet, const QStringList &keys);
// Named fields (case-insensitive lookup) get exactly these flags and become
// optional; an unknown name raises, leaving earlier names changed.
void SetFlagField(Query &dataSet, const QStringList &fields, ProviderFlags flags);
