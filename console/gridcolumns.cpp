/*
 * Lays out a grid from a list of column descriptions and renders its cells by kind. The layout
 * object belongs to the grid, and applies visibility, order, delegates and widths at construction
 * and again whenever the data source reports changed data; a resize of the viewport refits the
 * widths alone. Painting, tooltips and text queries go through the same formatting function, so
 * they agree on a value's form, except that a memo's tooltip keeps its line breaks. Logical grid
 * columns equal dataset field indexes, which is why they are looked up afresh after a reopen.
 */
#include "console/gridcolumns.h"
#include "data/query.h"
#include "framework/datasource.h"
#include "framework/grids.h"
#include "data/numbertext.h"
#include "session/formatsettings.h"
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Dates from the backends come as dates, date-times or ISO text.
QDateTime asDateTime(const QVariant &v)
{
    // Typed values are taken directly; text is tried as ISO, then with a blank between date and
    // time, then by its first ten characters. "2024-06-01 8h" thus becomes midnight of 2024-06-01,
    // while text without a date gives an invalid result.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDate::fromString(s.left(10), Qt::ISODate).startOfDay();
    return dt;
}

// Formats from the raw value and falls back to the grid's own text when that value does not parse
// as the kind requires. Null gives an empty text for all kinds.
QString cellText(const QVariant &raw, const QString &shown, GridColumn::Kind kind)
{
    if (raw.isNull())
        return QString();
    switch (kind) {
    case GridColumn::Date: {
        const QDateTime dt = asDateTime(raw);
        return dt.isValid() ? formatDate(dt.date()) : shown;
    }
    case GridColumn::DateTime: {
        const QDateTime dt = asDateTime(raw);
        return dt.isValid()
            ? formatDate(dt.date()) + u' ' + QLocale::system().toString(dt.time(), QStringLiteral("HH:mm:ss"))
            : shown;
    }
    // Line breaks and runs of blanks become single spaces, so a message of several lines fits one
    // row.
    case GridColumn::Memo: return shown.simplified();
    case GridColumn::Count: {
        bool ok = false;
        const double n = raw.toDouble(&ok);
        // The fraction is cut off, not rounded: 12945.7 shows as 12945 with the default locale's
        // grouping.
        return ok ? QLocale().toString(qlonglong(n)) : shown;
    }
    case GridColumn::Check: return numberText(raw);
    default: return shown;
    }
}

class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(GridColumn::Kind kind, QObject *parent) : QStyledItemDelegate(parent), m_kind(kind) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class's paint calls the initStyleOption below, so the other kinds get their
        // text and alignment there.
        if (m_kind != GridColumn::Check) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell's background and selection, then the check box centred.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // The style should draw just background and selection here; text or its own check
        // indicator would appear beside the centred box.
        cell.text.clear();
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, w);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled
            | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        // Bounded to the indicator's own size, so that the box itself is centred and not a larger
        // area reserved for a label.
        const QSize size = style->sizeFromContents(QStyle::CT_CheckBox, &box, QSize(), w)
                               .boundedTo(QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, w),
                                                style->pixelMetric(QStyle::PM_IndicatorHeight, &box, w)));
        box.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, option.rect);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Needs the base call first: it fills option->text, which serves as the fallback for
        // values that cannot be formatted.
        option->text = cellText(index.data(Qt::EditRole), option->text, m_kind);
        if (m_kind == GridColumn::Number || m_kind == GridColumn::Count)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        else if (m_kind == GridColumn::Date || m_kind == GridColumn::DateTime)
            option->displayAlignment = Qt::AlignCenter;
        else
            option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }

private:
    GridColumn::Kind m_kind;
};

}   // namespace

// The grid must have its data source already, because the connection to dataChanged is made here
// and not repeated later. The order of the list is the order on screen.
GridColumns::GridColumns(DataGrid *grid, const QList<GridColumn> &columns)
    : QObject(grid), m_grid(grid), m_columns(columns)
{
    for (const GridColumn &c : m_columns) {
        m_grid->setFieldCaption(c.field, c.caption);
        if (c.kind == GridColumn::Check)
            m_grid->setCheckBoxField(c.field, 1, 0);
    }
    QHeaderView *header = m_grid->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStretchLastSection(false);
    header->setSectionsClickable(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewport = m_grid->viewport();
    m_viewport->installEventFilter(this);
    // After the grid's own reload, which sizes every column to its contents.
    if (TDataSource *source = m_grid->dataSource())
        connect(source, &TDataSource::dataChanged, this, &GridColumns::apply);
    apply();
}

// The index is valid for the current opening of the dataset; -1 stands for a closed dataset as
// well as an absent field.
int GridColumns::gridColumn(const QString &field) const
{
    Query *q = m_grid->dataSet();
    if (!q || !q->active())
        return -1;
    const Field *f = q->findField(field);
    return f ? f->index() : -1;
}

QString GridColumns::displayText(int row, const QString &field) const
{
    const int column = gridColumn(field);
    if (column < 0)
        return QString();
    const QModelIndex index = m_grid->model()->index(row, column);
    for (const GridColumn &c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return cellText(index.data(Qt::EditRole), index.data(Qt::DisplayRole).toString(), c.kind);
    // A field outside the column list still has a text, the one the grid itself gives.
    return index.data(Qt::DisplayRole).toString();
}

void GridColumns::apply()
{
    Query *q = m_grid->dataSet();
    if (!q || !q->active())
        return;
    for (int i = 0; i < q->fieldCount(); ++i) {
        const QString name = q->field(i).fieldName();
        bool shown = false;
        for (const GridColumn &c : m_columns)
            shown = shown || c.field.compare(name, Qt::CaseInsensitive) == 0;
        if (m_grid->isFieldVisible(name) != shown)
            m_grid->setFieldVisible(name, shown);
        // Reset on all columns, since after a reopen the same index may hold a different field and
        // would keep the former one's delegate.
        m_grid->setItemDelegateForColumn(i, nullptr);
    }
    QHeaderView *header = m_grid->horizontalHeader();
    for (int visual = 0; visual < m_columns.size(); ++visual) {
        const GridColumn &c = m_columns.at(visual);
        const int logical = gridColumn(c.field);
        if (logical < 0)
            continue;
        // Read anew each time because earlier moves shift sections. With fields X, A, B and
        // columns A, B: A moves from 1 to 0, giving A, X, B, then B moves from 2 to 1, and the
        // hidden X ends last.
        const int from = header->visualIndex(logical);
        if (from != visual)
            header->moveSection(from, visual);
        m_grid->setItemDelegateForColumn(logical, delegateFor(c.kind));
    }
    // Comes last, once the right columns are visible.
    fitWidths();
}

// Creates a delegate on first use and shares it among columns of the same kind. This object owns
// them, since a view does not take ownership of its delegates.
QAbstractItemDelegate *GridColumns::delegateFor(GridColumn::Kind kind)
{
    QAbstractItemDelegate *&d = m_delegates[kind];
    if (!d)
        d = new CellDelegate(kind, this);
    return d;
}

// Splits the viewport's width in proportion. Widths 54, 627, 92 and 77 total 850; at 425 pixels
// the first three get 27, 313 and 46, and the last takes the remaining 39. Absent columns count in
// the total, so their share goes to the last one too.
void GridColumns::fitWidths()
{
    int total = 0;
    for (const GridColumn &c : m_columns)
        total += c.width;
    const int available = m_grid->viewport()->width();
    // A viewport without width yet is skipped; its later resize event brings the call back.
    if (total <= 0 || available <= 0)
        return;
    int used = 0, shown = 0;
    for (const GridColumn &c : m_columns)
        if (gridColumn(c.field) >= 0)
            ++shown;
    for (const GridColumn &c : m_columns) {
        const int logical = gridColumn(c.field);
        if (logical < 0)
            continue;
        // The last column takes what rounding left over.
        const int width = --shown == 0 ? available - used : c.width * available / total;
        m_grid->setColumnWidth(logical, width);
        used += width;
    }
}

bool GridColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport) {
        if (event->type() == QEvent::Resize) {
            // The event is not consumed, so the grid still handles its own resize.
            fitWidths();
        } else if (event->type() == QEvent::ToolTip) {
            // A text cut by its column (a run's message, a folder, a file's
            // name or hash) shows whole in its tooltip; a message with its lines.
            auto *help = static_cast<QHelpEvent *>(event);
            // The filter sits on the viewport, so the position is already in the coordinates
            // indexAt expects.
            const QModelIndex index = m_grid->indexAt(help->pos());
            QString text;
            if (index.isValid()) {
                for (const GridColumn &c : m_columns) {
                    if (gridColumn(c.field) != index.column() || c.kind == GridColumn::Check)
                        continue;
                    text = c.kind == GridColumn::Memo
                        ? index.data(Qt::DisplayRole).toString()
                        : cellText(index.data(Qt::EditRole), index.data(Qt::DisplayRole).toString(), c.kind);
                }
            }
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), text, m_grid);
            // Handled here even when there is no text, so the grid's own tooltip does not follow.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
