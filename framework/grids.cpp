/*
 * Shows a dataset as a table and keeps the current cell and the dataset's record in step both
 * ways. Signals from the data source lead to reload, which rebinds the model and sizes the
 * columns, or to followRecord, which moves the cell to the record; a row change by the user goes
 * back through currentChanged. m_syncing marks the moves the grid makes itself, so they are not
 * sent back. GridModel lays captions, check boxes and guarded editing over QueryModel. Column
 * settings are stored by upper-case field name, so they ignore case and do not depend on column
 * positions.
 */
#include "framework/grids.h"
#include "data/query.h"
#include "data/numbertext.h"
#include "data/querymodel.h"
#include "framework/datasource.h"
#include "framework/errordisplay.h"
#include "framework/formparts.h"
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {
bool isNumberType(DataType t)
{
    switch (t) {
    case DataType::SByte:
    case DataType::Int16:
    case DataType::Int32:
    case DataType::Int64:
    case DataType::Double:
    case DataType::Bcd:
    case DataType::FmtBcd: return true;
    default: return false;
    }
}

// Numbers right-aligned, as a business grid shows them.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        Query *q = m_grid->dataSet();
        // The dataset is asked at each paint, and an inactive one or a column beyond its fields
        // keeps the default alignment.
        if (q && q->active() && index.column() < q->fieldCount() && isNumberType(q->field(index.column()).dataType()))
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    DataGrid *m_grid;
};

bool sameText(const QVariant &a, const QVariant &b)
{
    // Null equals null and nothing else. Without this test a null would match an empty string,
    // since both convert to the same text.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // One numeric side is enough for both to be written by numberText, so the comparison does not
    // depend on which numeric types the variants hold.
    if (isNumericVariant(a) || isNumericVariant(b))
        return numberText(a) == numberText(b);
    return a.toString() == b.toString();
}

// Column titles from the grid's captions; check-box fields.
class GridModel : public QueryModel
{
public:
    // Editability is fixed at construction, which is why setReadOnly replaces the model instead of
    // switching it. The grid is its parent and owns it.
    GridModel(DataGrid *grid, bool editable) : QueryModel(grid->dataSet(), editable, grid), m_grid(grid) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (const DataGrid::CheckBoxField *box = m_grid->checkBoxField(index.column())) {
            if (role == Qt::CheckStateRole) {
                const QVariant v = QueryModel::data(index, Qt::EditRole);
                // The test is for the checked value alone: a value that matches neither setting
                // shows an empty box.
                return sameText(v, box->checked) ? Qt::Checked : Qt::Unchecked;
            }
            // Hides the stored value, so that the box stands alone in the cell.
            if (role == Qt::DisplayRole)
                return QVariant();
        }
        return QueryModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QueryModel::flags(index);
        // A box that may be edited is toggled instead of opening a text editor. In a read-only
        // model the flag is not added, and the box just displays.
        if (m_grid->checkBoxField(index.column()) && (f & Qt::ItemIsEditable))
            f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
        return f;
    }
    // A cell edit posts into the dataset; what that raises is shown, not thrown
    // through the view's event handling.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        bool done = false;
        Query *q = m_grid->dataSet();
        // Noted before the edit, to tell an edit begun by this call from one that was already
        // open.
        const bool browsing = q && q->state() == Query::State::Browse;
        runHandler(m_grid->window(), [&] {
            const DataGrid::CheckBoxField *box = m_grid->checkBoxField(index.column());
            if (box && role == Qt::CheckStateRole && !m_grid->isReadOnly()) {
                const bool on = value.toInt() == Qt::Checked;
                // The tick is translated into the field's own value and stored under the edit
                // role; the view is then told that the check state changed too.
                done = QueryModel::setData(index, on ? box->checked : box->unchecked, Qt::EditRole);
                if (done)
                    emit dataChanged(index, index, {Qt::CheckStateRole});
            } else {
                done = QueryModel::setData(index, value, role);
            }
        });
        // Cancels just the edit this call began. If the dataset was already being edited, the
        // user's pending changes stay. The null test is covered by browsing, which is false
        // without a dataset.
        if (browsing && q->state() != Query::State::Browse)
            q->cancel();   // a failed post leaves no half-edited row behind
        // Sent after the cancel and also for a refused edit, so listeners do not read the
        // half-edited row.
        if (q)
            TDataSource::notifyRecordChanged(q);
        return done;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        QVariant v = QueryModel::headerData(section, orientation, role);
        // The base model's title serves as the field name for the lookup, and a field without a
        // caption keeps it.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && v.isValid())
            return m_grid->fieldCaption(v.toString());
        return v;
    }

private:
    DataGrid *m_grid;
};
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    m_model = new GridModel(this, false);
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid as it leaves any control; the arrow keys move inside.
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // Measured once from the font set at this moment; a later font change does not alter the row
    // height.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClick);
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(TDataSource *dataSource)
{
    // Drops the connections to the old source, the destroyed handler included. Otherwise its end
    // would clear the pointer to the new source.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (m_dataSource) {
        connect(m_dataSource, &TDataSource::dataChanged, this, &DataGrid::reload);
        connect(m_dataSource, &TDataSource::recordChanged, this, &DataGrid::followRecord);
        connect(m_dataSource, &QObject::destroyed, this, [this] {
            // Cleared before reloading: when destroyed is emitted the TDataSource part is already
            // gone, and reload would otherwise ask it for its dataset.
            m_dataSource = nullptr;
            reload();
        });
    }
    reload();
}

Query *DataGrid::dataSet() const
{
    return m_dataSource ? m_dataSource->dataSet() : nullptr;
}

void DataGrid::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    QueryModel *old = m_model;
    m_model = new GridModel(this, !readOnly);
    // The view takes the new model before the old one is deleted, so it does not point at a dead
    // object in between. The new model starts without a current cell, and the reload below puts it
    // on the dataset's record.
    setModel(m_model);
    delete old;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    reload();
}

int DataGrid::fieldCount() const
{
    return m_model->columnCount();
}

void DataGrid::setFieldVisible(const QString &fieldName, bool visible)
{
    if (visible)
        m_hidden.remove(fieldName.toUpper());
    else
        m_hidden.insert(fieldName.toUpper());
    applyHiddenFields();
}

bool DataGrid::isFieldVisible(const QString &fieldName) const
{
    return !m_hidden.contains(fieldName.toUpper());
}

void DataGrid::showAllFields()
{
    m_hidden.clear();
    applyHiddenFields();
}

void DataGrid::applyHiddenFields()
{
    Query *q = dataSet();
    const int n = m_model->columnCount();
    for (int c = 0; c < n; ++c) {
        const QString name = q ? q->field(c).fieldName().toUpper() : QString();
        // Sets the state for each column, so fields removed from m_hidden are shown again as well.
        setColumnHidden(c, m_hidden.contains(name));
    }
}

void DataGrid::setFieldCaption(const QString &fieldName, const QString &caption)
{
    m_captions.insert(fieldName.toUpper(), caption);
    // Without columns there is no valid section range to announce; the last index would be -1.
    if (m_model->columnCount() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
}

QString DataGrid::fieldCaption(const QString &fieldName) const
{
    return m_captions.value(fieldName.toUpper(), fieldName);
}

void DataGrid::setFieldWidth(const QString &fieldName, int width)
{
    // A negative width returns the column to fitting its content, because reload takes values
    // below 0 as not set.
    m_widths.insert(fieldName.toUpper(), width);
    reload();
}

void DataGrid::setCheckBoxField(const QString &fieldName, const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    m_checkBoxes.insert(fieldName.toUpper(), CheckBoxField{checkedValue, uncheckedValue});
    reload();
}

const DataGrid::CheckBoxField *DataGrid::checkBoxField(int column) const
{
    Query *q = dataSet();
    if (m_checkBoxes.isEmpty() || !q || !q->active() || column < 0 || column >= q->fieldCount())
        return nullptr;
    const auto it = m_checkBoxes.constFind(q->field(column).fieldName().toUpper());
    // Points into the hash, so use it at once: a later setCheckBoxField may move the entries.
    return it == m_checkBoxes.constEnd() ? nullptr : &*it;
}

int DataGrid::selectedIndex() const
{
    // No current cell looks the same as the first column.
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void DataGrid::setSelectedIndex(int column)
{
    if (column < 0 || column >= fieldCount())
        return;
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    // Covers the empty grid: row 0 is not below a row count of 0, so nothing is selected.
    if (row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, column));
}

void DataGrid::reload()
{
    // From here until the flag is cleared, changes of the current cell do not move the dataset.
    m_syncing = true;
    // Read before the rebind, so that the column can be put back at the end.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    m_model->setQuery(dataSet());
    applyHiddenFields();
    const QFontMetrics fm(font());
    // Finds the column that gets the stretch. With five columns and the last hidden it is index 3,
    // so the loop sizes 0 to 2 and a width set for 3 has no effect.
    int lastVisible = m_model->columnCount() - 1;
    while (lastVisible > 0 && isColumnHidden(lastVisible))
        --lastVisible;
    // The last column takes the rest of the width.
    for (int c = 0; c < lastVisible; ++c) {
        if (isColumnHidden(c))
            continue;
        const int fixed = m_widths.value(dataSet()->field(c).fieldName().toUpper(), -1);
        if (fixed >= 0) {
            setColumnWidth(c, fixed);
            continue;
        }
        resizeColumnToContents(c);
        // Content plus 8 pixels, held between six digits and 320. With digits 7 wide the minimum
        // is 42: content of 30 gives 42, 100 gives 108 and 400 gives 320.
        setColumnWidth(c, qBound(fm.horizontalAdvance(QLatin1Char('0')) * 6, columnWidth(c) + 8, 320));
    }
    m_syncing = false;
    followRecord();
    // If the rebind dropped the current cell, followRecord started from column 0. This restores
    // the old column within the same row, so the dataset is not moved.
    if (currentIndex().isValid() && column != currentIndex().column())
        setSelectedIndex(column);
}

void DataGrid::followRecord()
{
    Query *q = dataSet();
    if (!q || !q->active() || m_model->rowCount() == 0)
        return;
    // The record number serves as a 0-based row and is clamped: with 10 rows, -1 gives 0 and 12
    // gives 9.
    const int row = qBound(0, q->recNo(), m_model->rowCount() - 1);
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // Looks to the right for a visible column and stops at the last one even if that is hidden.
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    if (currentIndex().row() == row && currentIndex().column() == column)
        return;
    // Without the flag, currentChanged would send the row straight back to the data source that
    // reported it.
    m_syncing = true;
    setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu acts on the row it was opened on: a right click makes it current.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex index = indexAt(event->pos());
        // A click within the current row changes nothing. For another row the current column is
        // kept, and currentChanged moves the dataset along, so the menu's commands find the
        // clicked record.
        if (index.isValid() && index.row() != currentIndex().row())
            setCurrentIndex(
                index.sibling(index.row(), currentIndex().isValid() ? currentIndex().column() : index.column()));
    }
    event->ignore();   // the menu itself is the window's or the control's
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid() || !m_dataSource)
        return;
    // Moving sideways within a row leaves the dataset alone; a first current cell, with no valid
    // previous one, counts as a row change.
    if (!previous.isValid() || current.row() != previous.row())
        m_dataSource->setCurrentRow(current.row());
}
