#pragma once
#include "data/connection.h"
#include "data/datatypes.h"
#include "data/dberror.h"
#include "data/sqlscanner.h"
#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

enum ProviderFlag { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

class QueryBase;
class Query;
class QSqlRecord;

// A named parameter: every occurrence of :name in the text takes this value.
class Param
{
public:
    QString name() const { return m_name; }
    ParamType type() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_type == ParamType::Null || m_value.isNull(); }

    void setAsFloat(double v)
    {
        m_type = ParamType::Float;
        m_value = v;
    }
    void setAsInteger(qint64 v)
    {
        m_type = ParamType::Integer;
        m_value = v;
    }
    void setAsDate(const QDate &v)
    {
        m_type = ParamType::Date;
        m_value = v;
    }
    void setAsDateTime(const QDateTime &v)
    {
        m_type = ParamType::DateTime;
        m_value = v;
    }
    void setAsString(const QString &v)
    {
        m_type = ParamType::String;
        m_value = v;
    }
    void setAsUntyped(const QString &v)
    {
        m_type = ParamType::Untyped;
        m_value = v;
    }
    void clear()
    {
        m_type = ParamType::Null;
        m_value = QVariant();
    }
    // Takes the variant's own type (a double binds as float, a QDate as date...).
    void setValue(const QVariant &v);

private:
    friend class QueryBase;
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
    QString asString() const;   // null as empty; numbers in plain decimal text
    // The same, reading the value once and telling whether it is a number.
    QString asString(bool *numeric) const;
    // asString(numeric) appended as UTF-8; straight from SQLite when the row
    // comes from there, without making a QString of each value.
    void appendUtf8(QByteArray &out, bool *numeric) const;
    qint32 asInteger() const;   // null as 0
    qint64 asLargeInt() const;
    double asFloat() const;   // null as 0
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool isNumeric() const;   // the current value is a number
    bool isFixedChar() const { return m_fixedChar; }

    // Only in an editable query's insert or edit state.
    void setValue(const QVariant &v);
    void clear() { setValue(QVariant()); }
    QVariant oldValue() const;

    ProviderFlags providerFlags() const { return m_flags; }
    void setProviderFlags(ProviderFlags f) { m_flags = f; }
    bool required() const { return m_required; }
    void setRequired(bool r) { m_required = r; }

private:
    friend class QueryBase;
    friend class Query;
    QueryBase *m_query = nullptr;
    QString m_name;
    int m_index = 0;
    DataType m_dataType = DataType::Unknown;
    bool m_numericColumn = false;
    bool m_fixedChar = false;
    ProviderFlags m_flags = ProviderFlags(pfInUpdate) | pfInWhere;
    bool m_required = false;
};

// What both kinds of dataset share: the connection, the SQL text with its
// parameters (read once, when the text is set), the result's fields and the
// statement handed to the driver. Use Query (query.h) for a screen's
// editable rows and ReadCursor (readcursor.h) to read a result once.
class QueryBase
{
public:
    QueryBase(const QueryBase &) = delete;
    QueryBase &operator=(const QueryBase &) = delete;

    void setConnection(Connection *c) { m_connection = c; }
    Connection *connection() const { return m_connection; }

    // The whole text; its parameters are found here, once. A parameter of
    // the same name as before keeps its value.
    void setSql(const QString &text);
    const QString &sqlText() const { return m_text; }

    Param &paramByName(const QString &name);   // raises when absent
    Param *findParam(const QString &name);
    QList<Param> params() const { return m_params; }

    // A statement without result rows.
    void execSql();

    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int i) { return *m_fields.at(i); }
    Field &fieldByName(const QString &name);   // raises when absent
    Field *findField(const QString &name);

protected:
    explicit QueryBase(Connection *connection);
    virtual ~QueryBase();

    // The text with a value in place of each parameter, as the driver takes it.
    struct Statement
    {
        QString driverSql;
        QVariantList values;
    };
    // Raises with `op` when a parameter has no value.
    Statement statement(const QString &op) const;
    void requireConnection() const;
    void exec(QSqlQuery &q, const Statement &s, const QString &op) const;
    // Runs the SELECT forward-only and reads its fields; raises when the
    // statement returns no rows at all (not a SELECT).
    std::unique_ptr<QSqlQuery> runSelect(const Statement &s);
    void readFields(const QSqlRecord &rec);
    DbError noResultSet() const;
    DbError fetchError(const QSqlQuery &q) const;
    void clearFields() { m_fields.clear(); }

    // The current row, as the kind of dataset keeps it.
    virtual QVariant currentValue(int index) const = 0;
    // Whether the current row's value is null, without making the row's values.
    virtual bool currentIsNull(int index) const;
    virtual QVariant currentOld(int index) const;
    virtual void setCurrent(int index, const QVariant &v);
    virtual bool appendNativeText(int index, QByteArray &out, bool numericColumn, bool *numeric) const;

    std::vector<std::unique_ptr<Field>> m_fields;

private:
    friend class Field;
    Connection *m_connection = nullptr;
    QString m_text;
    QString m_code;                      // the text without comments
    QList<SqlParameter> m_occurrences;   // each :name of m_code
    QList<Param> m_params;               // one per name, in order of appearance
};
