#pragma once
#include "data/connection.h"
#include "data/datatypes.h"
#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

enum ProviderFlag { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

class Query;
class SqliteCursor;

// A named parameter: every occurrence of :name in the text takes this value.
class Param
{
public:
    QString name() const { return m_name; }
    ParamType type() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_type == ParamType::Null || m_value.isNull(); }

    void setAsFloat(double v) { m_type = ParamType::Float; m_value = v; }
    void setAsInteger(qint64 v) { m_type = ParamType::Integer; m_value = v; }
    void setAsDate(const QDate &v) { m_type = ParamType::Date; m_value = v; }
    void setAsDateTime(const QDateTime &v) { m_type = ParamType::DateTime; m_value = v; }
    void setAsString(const QString &v) { m_type = ParamType::String; m_value = v; }
    void setAsUntyped(const QString &v) { m_type = ParamType::Untyped; m_value = v; }
    void clear() { m_type = ParamType::Null; m_value = QVariant(); }
    // Takes the variant's own type (a double binds as float, a QDate as date...).
    void setValue(const QVariant &v);

private:
    friend class Query;
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    QVariant m_value;
};

// A result column of the current row. Names are as Oracle reports them:
// unquoted names in upper case, quoted aliases as written.
class Field
{
public:
    QString fieldName() const { return m_name; }
    int index() const { return m_index; }
    DataType dataType() const { return m_dataType; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;      // null as empty; numbers in plain decimal text
    // The same, reading the value once and telling whether it is a number.
    QString asString(bool *numeric) const;
    // asString(numeric) appended as UTF-8; straight from SQLite when the row
    // comes from there, without making a QString of each value.
    void appendUtf8(QByteArray &out, bool *numeric) const;
    qint32 asInteger() const;      // null as 0
    qint64 asLargeInt() const;
    double asFloat() const;        // null as 0
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool isNumeric() const;        // the current value is a number
    bool isFixedChar() const { return m_fixedChar; }

    // Only in insert or edit state.
    void setValue(const QVariant &v);
    void clear() { setValue(QVariant()); }
    QVariant oldValue() const;

    ProviderFlags providerFlags() const { return m_flags; }
    void setProviderFlags(ProviderFlags f) { m_flags = f; }
    bool required() const { return m_required; }
    void setRequired(bool r) { m_required = r; }

private:
    friend class Query;
    Query *m_query = nullptr;
    QString m_name;
    int m_index = 0;
    DataType m_dataType = DataType::Unknown;
    bool m_numericColumn = false;
    bool m_fixedChar = false;
    ProviderFlags m_flags = ProviderFlags(pfInUpdate) | pfInWhere;
    bool m_required = false;
};

// A query with named parameters, browse/insert/edit states and cached updates.
class Query
{
public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit Query(Connection *connection = nullptr);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setConnection(Connection *c) { m_connection = c; }
    Connection *connection() const { return m_connection; }

    // The SQL text, held as lines.
    QStringList &sql() { return m_sql; }
    void setSql(const QString &text);
    QString sqlText() const { return m_sql.join(u'\n'); }

    Param &paramByName(const QString &name);
    Param *findParam(const QString &name);
    QList<Param> params() const { return m_params; }

    // Results read once front to back: rows are not kept, memory stays flat.
    void setForwardOnly(bool on) { m_forwardOnly = on; }
    bool isForwardOnly() const { return m_forwardOnly; }

    void open();
    void close();
    void execSql();          // a statement without result rows
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    void first();
    void next();
    bool eof() const;
    bool isEmpty() const;
    int recordCount() const;    // -1 in forward-only mode
    int recNo() const { return m_cursor; }
    bool locate(const QStringList &fieldNames, const QVariantList &values);

    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int i) { return *m_fields.at(i); }
    Field &fieldByName(const QString &name);   // raises when absent
    Field *findField(const QString &name);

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
    QString updateTableName() const;     // explicit, else the first table of FROM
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
    int visibleRowCount() const;
    void moveTo(int row);

private:
    friend class Field;
    struct Row {
        QVector<QVariant> cur;
        QVector<QVariant> orig;
        enum Status { Unchanged, Modified, Inserted, Deleted } status = Unchanged;
        bool applied = false;
    };

    void requireConnection() const;
    void prepareText(QString &driverSql, QStringList &order) const;
    QVariantList bindValues(const QStringList &order, const QString &op);
    void bindAndExec(QSqlQuery &q, const QString &driverSql, const QStringList &order, const QString &op);
    void readFields(const QSqlRecord &rec);
    void fetchRow();
    bool appendNativeText(int index, QByteArray &out, bool numericColumn, bool *numeric) const;
    void resolveUpdateTable();
    void checkBrowse(const char *op) const;
    void applyRow(Row &row);
    QVariant currentValue(int index) const;
    QVariant currentOld(int index) const;
    void setCurrent(int index, const QVariant &v);
    void clearAll();

    Connection *m_connection = nullptr;
    QStringList m_sql;
    QList<Param> m_params;
    bool m_forwardOnly = false;
    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;

    // Buffered rows (deleted ones are moved to m_deleted).
    std::vector<Row> m_rows;
    std::vector<Row> m_deleted;
    int m_cursor = 0;
    bool m_eof = true;

    // Forward-only cursor.
    std::unique_ptr<QSqlQuery> m_stream;
    std::unique_ptr<SqliteCursor> m_native;   // the same on SQLite, past Qt's driver
    mutable QVector<QVariant> m_streamRow;
    mutable bool m_rowRead = true;   // m_streamRow holds the native row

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
