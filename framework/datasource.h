#pragma once
#include <QObject>

class Query;
class QWidget;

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

// Cuts every data-aware control inside `screen` off its queries and drops the
// controls' exit handlers. A screen's destructor calls it: a derived screen's
// member queries are gone before QDialog's destructor hides the window and
// deletes the controls, and nothing may read them or run a handler by then.
void detachDataControls(QWidget *screen);
