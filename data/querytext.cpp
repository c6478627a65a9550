// Query: its SQL text and named parameters, and the statement handed to the driver.
#include "data/query.h"
#include "data/dberror.h"
#include "data/query_p.h"
#include "data/sqlscanner.h"
#include <QSqlError>
#include <QSqlQuery>

using namespace QueryDetail;

// Rebuilds the parameter list from the new text. Names are matched without case, so :Id and :ID
// share one entry, spelled as first met. A parameter the new text no longer has is dropped with
// its value.
void Query::setSql(const QString &text)
{
    m_sql = text.split(u'\n');
    QList<Param> fresh;
    for (const SqlParameter &param : sqlParameters(text)) {
        const QString &name = param.name;
        bool known = false;
        for (const Param &p : fresh)
            known = known || p.m_name.compare(name, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        Param p;
        p.m_name = name;
        // Keep values already set for a parameter of the same name.
        for (const Param &old : m_params)
            if (old.m_name.compare(name, Qt::CaseInsensitive) == 0)
                p = old;
        // The copy of the old entry brought its old spelling along; the new text's spelling wins.
        p.m_name = name;
        fresh << p;
    }
    m_params = fresh;
}

// Adds parameters the list lacks but removes none. The pointer leads into m_params, so it holds
// only until that list next grows or is replaced; the additions are done before it is taken.
Param *Query::findParam(const QString &name)
{
    // The text may have been edited through sql(): keep the list in step.
    QStringList seen;
    for (const SqlParameter &p : sqlParameters(sqlText()))
        seen << p.name;
    for (const QString &n : seen) {
        bool known = false;
        for (const Param &p : m_params)
            if (p.m_name.compare(n, Qt::CaseInsensitive) == 0) { known = true; break; }
        if (!known) {
            Param p;
            p.m_name = n;
            m_params << p;
        }
    }
    for (Param &p : m_params)
        if (p.m_name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    Param *p = findParam(name);
    if (!p)
        throw DbError(QStringLiteral("parameter"), QStringLiteral("Parameter '%1' not found").arg(name), sqlText());
    return *p;
}

void Query::requireConnection() const
{
    if (!m_connection)
        throw DbError(QStringLiteral("open"), QStringLiteral("Query has no connection"));
    m_connection->ensureOpen();
}

// Copies the text between parameters and puts a placeholder for each :name. A repeated name is
// listed each time: "a = :x OR b = :x" gives two placeholders and the order x, x. The order is
// appended to, so it must come in empty.
void Query::prepareText(QString &driverSql, QStringList &order) const
{
    // Without comments: the PostgreSQL driver turns each ? into $n skipping
    // only literals, so an apostrophe in a comment would hide those after it.
    const QString text = sqlWithoutComments(sqlText());
    const Dialect &d = m_connection->dialect();
    driverSql.clear();
    qsizetype last = 0;
    for (const SqlParameter &param : sqlParameters(text)) {
        const QString &name = param.name;
        const qsizetype start = param.start, end = param.end;
        ParamType t = ParamType::Unknown;
        // A null value picks the placeholder for Null, whatever type the parameter has.
        for (const Param &p : m_params)
            if (p.m_name.compare(name, Qt::CaseInsensitive) == 0) { t = p.isNull() ? ParamType::Null : p.m_type; break; }
        driverSql += QStringView(text).mid(last, start - last);
        driverSql += d.placeholder(t);
        order << name;
        last = end;
    }
    // The tail after the last parameter, or the whole text when there is none. The dialect
    // translates it with the placeholders already in place.
    driverSql += QStringView(text).mid(last);
    driverSql = d.translate(driverSql);
}

// Gives one value per placeholder, repeats included. A parameter that is null but has a type
// passes; only type Unknown counts as having no value.
QVariantList Query::bindValues(const QStringList &order, const QString &op)
{
    const Dialect &d = m_connection->dialect();
    QVariantList values;
    for (const QString &name : order) {
        Param *p = findParam(name);
        if (!p || p->m_type == ParamType::Unknown)
            throw DbError(op, QStringLiteral("Parameter '%1' has no value").arg(name), sqlText());
        values << d.bindValue(p->m_type, p->m_value);
    }
    return values;
}

// Values are bound by position, so the order must come from the same prepareText call as the
// driver's text.
void Query::bindAndExec(QSqlQuery &q, const QString &driverSql, const QStringList &order, const QString &op)
{
    if (!q.prepare(driverSql))
        throw DbError(op, q.lastError().text(), sqlText(), q.lastError().nativeErrorCode());
    for (const QVariant &v : bindValues(order, op))
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(op, q.lastError().text(), sqlText(), q.lastError().nativeErrorCode());
}
