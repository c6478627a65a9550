/*
 * Answers a view's questions straight from the query's buffered rows and keeps no copy of them.
 * Reads go by row and column and leave the query's current row alone, whereas setData moves it in
 * order to edit. The model learns of outside changes only through refresh or setQuery, which make
 * the views read everything again.
 */
#include "data/querymodel.h"
#include "data/numbertext.h"
#include "data/query.h"
#include <QLocale>

QueryModel::QueryModel(Query *query, bool editable, QObject *parent)
    : QAbstractTableModel(parent), m_query(query), m_editable(editable)
{
}

void QueryModel::setQuery(Query *query)
{
    beginResetModel();
    m_query = query;
    endResetModel();
}

void QueryModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows; a closed query shows as an empty
    // table.
    if (parent.isValid() || !m_query || !m_query->active())
        return 0;
    return m_query->visibleRowCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query || !m_query->active())
        return 0;
    return m_query->fieldCount();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query)
        return {};
    // Editors get the raw value; only the display text is formatted.
    QVariant v = m_query->valueAt(index.row(), index.column());
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return {};
    if (v.isNull())
        return QString();
    // The column type also catches numbers that arrive as text. Only the point is changed to the
    // locale's sign: 1.5 shows as 1,5 in German.
    if (isNumericVariant(v) || m_query->field(index.column()).dataType() == DataType::Double) {
        QString t = numberText(v);
        const qsizetype dot = t.indexOf(u'.');
        if (dot >= 0)
            t.replace(dot, 1, QLocale().decimalPoint());
        return t;
    }
    return v;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to the base class, which numbers them from 1.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_query || section >= m_query->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_query->field(section).fieldName();
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || role != Qt::EditRole || !index.isValid() || !m_query)
        return false;
    // The order matters: edit and post work on the current row, and setValue raises outside the
    // edit state. If a step raises, dataChanged is not sent.
    m_query->moveTo(index.row());
    m_query->edit();
    m_query->field(index.column()).setValue(value);
    m_query->post();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}
