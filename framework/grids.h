#pragma once
#include <QHash>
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
    // A column title other than the field name, and a fixed width in pixels
    // (otherwise the column fits its contents); both kept across reloads.
    void setFieldCaption(const QString &fieldName, const QString &caption);
    QString fieldCaption(const QString &fieldName) const;
    void setFieldWidth(const QString &fieldName, int width);
    // Shows a field as a check box: checked when its value equals `checkedValue`.
    // In an editable grid a click stores `checkedValue` or `uncheckedValue`
    // (posted into the dataset, as any edit of a cell).
    void setCheckBoxField(const QString &fieldName, const QVariant &checkedValue = 1,
                          const QVariant &uncheckedValue = 0);
    struct CheckBoxField
    {
        QVariant checked, unchecked;
    };
    const CheckBoxField *checkBoxField(int column) const;

    // The selected column (0-based).
    int selectedIndex() const;
    void setSelectedIndex(int column);

    // Reloads from the dataset (what a data source's dataChanged does).
    void reload();

signals:
    // A click on a column title.
    void titleClick(int column);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followRecord();
    void applyHiddenFields();

    TDataSource *m_dataSource = nullptr;
    QueryModel *m_model = nullptr;
    bool m_readOnly = true;
    bool m_syncing = false;
    QSet<QString> m_hidden;   // upper-case field names
    QHash<QString, QString> m_captions;
    QHash<QString, int> m_widths;
    QHash<QString, CheckBoxField> m_checkBoxes;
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
