#include "framework/grids.h"
#include "data/query.h"
#include "data/querymodel.h"
#include "framework/datasource.h"
#include "framework/formparts.h"
#include <QHeaderView>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    m_model = new QueryModel(nullptr, false, this);
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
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
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (m_dataSource) {
        connect(m_dataSource, &TDataSource::dataChanged, this, &DataGrid::reload);
        connect(m_dataSource, &TDataSource::recordChanged, this, &DataGrid::followRecord);
        connect(m_dataSource, &QObject::destroyed, this, [this] { m_dataSource = nullptr; reload(); });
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
    m_model = new QueryModel(dataSet(), !readOnly, this);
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
        setColumnHidden(c, m_hidden.contains(name));
    }
}

int DataGrid::selectedIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void DataGrid::setSelectedIndex(int column)
{
    if (column < 0 || column >= fieldCount())
        return;
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, column));
}

void DataGrid::reload()
{
    m_syncing = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    m_model->setQuery(dataSet());
    applyHiddenFields();
    const QFontMetrics fm(font());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        resizeColumnToContents(c);
        setColumnWidth(c, qBound(fm.horizontalAdvance(QLatin1Char('0')) * 6, columnWidth(c) + 8, 320));
    }
    m_syncing = false;
    followRecord();
    if (currentIndex().isValid() && column != currentIndex().column())
        setSelectedIndex(column);
}

void DataGrid::followRecord()
{
    Query *q = dataSet();
    if (!q || !q->active() || m_model->rowCount() == 0)
        return;
    const int row = qBound(0, q->recNo(), m_model->rowCount() - 1);
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    if (currentIndex().row() == row && currentIndex().column() == column)
        return;
    m_syncing = true;
    setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid() || !m_dataSource)
        return;
    if (!previous.isValid() || current.row() != previous.row())
        m_dataSource->setCurrentRow(current.row());
}
