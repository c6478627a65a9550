#pragma once
#include <QSet>
#include <QTableView>

class Query;
class QueryModel;
class TDataSource;

// A grid over one dataset through a data source: one row per record, one
// column per field, the current row kept in step with the dataset's. The two
// grid kinds below derive from it; the key rules tell them apart by class.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSource(TDataSource *dataSource);
    TDataSource *dataSource() const { return m_dataSource; }
    Query *dataSet() const;
    QueryModel *queryModel() const { return m_model; }

    // Read-only by default; editable cells post into the dataset.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Columns shown for the dataset's fields; a hidden field keeps its column
    // index but is never shown or selected.
    int fieldCount() const;
    void setFieldVisible(const QString &fieldName, bool visible);
    bool isFieldVisible(const QString &fieldName) const;
    void showAllFields();

    // The selected column (0-based).
    int selectedIndex() const;
    void setSelectedIndex(int column);

    // Reloads from the dataset (what a data source's dataChanged does).
    void reload();

signals:
    // A click on a column title.
    void titleClick(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followRecord();
    void applyHiddenFields();

    TDataSource *m_dataSource = nullptr;
    QueryModel *m_model = nullptr;
    bool m_readOnly = true;
    bool m_syncing = false;
    QSet<QString> m_hidden;   // upper-case field names
};

// The plain data grid (the lookup dialog's). Enter moves its selected column
// one to the right on the framework's screens, wrapping to the first.
class TDBGrid : public DataGrid
{
    Q_OBJECT
public:
    using DataGrid::DataGrid;
};

// The suite grid (the console's). On a detail screen it receives Enter itself.
class TcxGrid : public DataGrid
{
    Q_OBJECT
public:
    using DataGrid::DataGrid;
};
