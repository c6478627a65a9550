#pragma once
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class DataGrid;

// How a grid view of the console shows its dataset: which fields, in which
// order, under which centred captions, how wide and how each is displayed
// (dates with the module's pattern, check boxes centred). Widths are relative:
// the columns share the grid's width, as the screens' table views size them.
struct GridColumn
{
    // Count: a whole number in the locale's form ("12.945" under pt_BR).
    enum Kind { Text, Number, Count, Check, Date, DateTime, Memo };
    QString name;   // the column's own name
    QString caption;
    QString field;
    int width = 64;
    Kind kind = Text;
};

class GridColumns : public QObject
{
    Q_OBJECT
public:
    GridColumns(DataGrid *grid, const QList<GridColumn> &columns);

    // The grid's column (the dataset's field index) of a field; -1 when absent.
    int gridColumn(const QString &field) const;
    const QList<GridColumn> &columns() const { return m_columns; }
    // The display text of a cell, as the column shows it.
    QString displayText(int row, const QString &field) const;

    // Hides the other fields, orders the columns and fits them to the width.
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitWidths();
    class QAbstractItemDelegate *delegateFor(GridColumn::Kind kind);

    DataGrid *m_grid;
    // Kept apart from the grid: the viewport is deleted while the grid is
    // already half destroyed, and its last events still pass this filter.
    QPointer<QWidget> m_viewport;
    QList<GridColumn> m_columns;
    QHash<int, class QAbstractItemDelegate *> m_delegates;
};
