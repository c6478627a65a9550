#pragma once
#include <QObject>

class Query;

// A data source: what data-aware controls and grids are bound to. The
// dataset layer's queries raise no signals, so whoever changes a query's rows
// or state tells its data sources (notify); the framework's own operations
// (new row, edit, store, cancel, lookups) do so themselves.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr, Query *dataSet = nullptr);
    ~TDataSource() override;

    void setDataSet(Query *dataSet);
    Query *dataSet() const { return m_dataSet; }

    // Rows, state or current row changed: grids reload, controls re-read.
    void notifyDataChanged();
    // Only the current row moved or its values changed: controls re-read.
    void notifyRecordChanged();
    // Moves the dataset to a row (a grid's selection) and tells the controls.
    void setCurrentRow(int row);

    // Tells every data source of `dataSet`.
    static void notifyDataChanged(Query *dataSet);
    static void notifyRecordChanged(Query *dataSet);

signals:
    void dataChanged();
    void recordChanged();

private:
    Query *m_dataSet = nullptr;
};
