/*
 * Binds plain Qt widgets to a field of a data source and keeps both sides in step. The check box,
 * radio group and label share one route: a record-changed notice makes the control read its field
 * again, and a user's click writes the value and sends that notice for the dataset. The lookup
 * combo instead copies the rows of a list dataset into its entries and moves that dataset when the
 * current entry changes. Programmatic updates must not count as user input: the combo guards them
 * with a loading flag, the buttons by listening to click signals.
 */
#include "console/dbcontrols.h"
#include "data/query.h"
#include "framework/datasource.h"
#include "framework/errordisplay.h"
#include "session/dbhelpers.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QAbstractItemView>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

namespace {
// Looks the field up by name on each call, so no Field pointer outlives a reopened dataset. Null
// covers a missing source, a missing or closed dataset and an unset name; callers then show
// nothing or skip the write.
Field *boundField(TDataSource *source, const QString &name)
{
    Query *q = source ? source->dataSet() : nullptr;
    if (!q || !q->active() || name.isEmpty())
        return nullptr;
    return q->findField(name);
}

// Puts a browsing dataset into edit state and writes one value.
void writeField(TDataSource *source, const QString &name, const QVariant &value)
{
    Field *f = boundField(source, name);
    if (!f)
        return;
    Query *q = source->dataSet();
    // A record already being inserted or edited stays in that state and takes the value along with
    // its other changes.
    if (q->state() == Query::State::Browse)
        q->edit();
    f->setValue(value);
    TDataSource::notifyRecordChanged(q);
}

// Rebinds a control and loads it at once; a null source therefore clears the display. The
// destroyed handler captures the member by reference, so pass a member of the control itself: the
// connection ends when the control goes.
template <typename W>
void follow(W *control, TDataSource *&member, TDataSource *source, void (W::*load)())
{
    // Without this the old source would still trigger reloads, and its destruction would null the
    // member that by then points to the new source.
    if (member)
        QObject::disconnect(member, nullptr, control, nullptr);
    member = source;
    if (source) {
        QObject::connect(source, &TDataSource::recordChanged, control, load);
        QObject::connect(source, &QObject::destroyed, control, [&member] { member = nullptr; });
    }
    (control->*load)();
}
}

// ---- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &TDBLookupComboBox::chosen);
    // Qt closes the drop-down before it applies the entry picked in it, so
    // the close only marks closeUp as due: the pick (activated) raises it, and
    // a close without a pick raises it once control returns to the loop.
    connect(this, &QComboBox::activated, this, [this] {
        // Three cases: after a close the pick raises closeUp here and clears the pending flag, so
        // the queued call does nothing; a keyboard change with the list closed raises it directly;
        // a pick while the list still counts as open waits for the close.
        if (m_closeUpPending || !m_popupOpen)
            emitCloseUp();
    });
    // A long entry cut by the box is read whole in its tooltip and in the list.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
}

void TDBLookupComboBox::setListSource(TDataSource *listSource)
{
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = listSource;
    if (m_listSource) {
        connect(m_listSource, &TDataSource::dataChanged, this, &TDBLookupComboBox::refill);
        connect(m_listSource, &QObject::destroyed, this, [this] { m_listSource = nullptr; });
    }
    refill();
}

void TDBLookupComboBox::refill()
{
    // Read before clear() discards the entries. If the new rows lack this key, the box ends with
    // no entry shown.
    const QVariant key = keyValue();
    // Qt makes the first item added to an empty combo current; without the flag, chosen would move
    // the list dataset during the fill.
    m_loading = true;
    clear();
    Query *q = m_listSource ? m_listSource->dataSet() : nullptr;
    Field *keyField = q && q->active() ? q->findField(m_keyField) : nullptr;
    Field *listField = q && q->active() ? q->findField(m_listField) : nullptr;
    if (keyField && listField) {
        // Entry i is built from row i, and chosen relies on that when it passes the entry's index
        // to moveTo.
        for (int row = 0; row < q->visibleRowCount(); ++row) {
            const QVariant text = q->valueAt(row, listField->index());
            addItem(text.toString(), q->valueAt(row, keyField->index()));
        }
    }
    setCurrentIndex(-1);
    m_loading = false;
    if (!key.isNull())
        setKeyValue(key);
}

QVariant TDBLookupComboBox::keyValue() const
{
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

// Changes the display alone: the loading flag stops chosen, so a caller that needs the list
// dataset on the same row must move it itself.
void TDBLookupComboBox::setKeyValue(const QVariant &key)
{
    int found = -1;
    if (!key.isNull()) {
        for (int i = 0; i < count() && found < 0; ++i) {
            const QVariant k = itemData(i);
            bool a = false, b = false;
            const double x = k.toDouble(&a), y = key.toDouble(&b);
            // Keys that both read as numbers compare as numbers, so an integer 7 finds "7" or 7.0;
            // otherwise their texts must be equal.
            if ((a && b) ? x == y : k.toString() == key.toString())
                found = i;
        }
    }
    m_loading = true;
    setCurrentIndex(found);
    m_loading = false;
}

void TDBLookupComboBox::showPopup()
{
    m_popupOpen = true;
    // The drop-down as wide as its longest entry (the screen permitting).
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, fontMetrics().horizontalAdvance(itemText(i)));
    view()->setMinimumWidth(widest + 4 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this)
                            + view()->verticalScrollBar()->sizeHint().width() + 16);
    view()->setTextElideMode(Qt::ElideNone);
    QComboBox::showPopup();
}

void TDBLookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_popupOpen)
        return;
    m_popupOpen = false;
    m_closeUpPending = true;
    // Queued so that a pick made in the list is applied first. If it has raised closeUp by then,
    // the flag is down and nothing more happens.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_closeUpPending)
                emitCloseUp();
        },
        Qt::QueuedConnection);
}

void TDBLookupComboBox::emitCloseUp()
{
    // Lowered before the signal, so a handler that runs its own event loop cannot let the queued
    // call raise closeUp again.
    m_closeUpPending = false;
    runHandler(window(), [this] { emit closeUp(); });
}

void TDBLookupComboBox::chosen(int index)
{
    // Besides loading and an empty choice, a list dataset that is being edited or is closed is
    // left on its row.
    if (m_loading || index < 0 || !m_listSource)
        return;
    Query *q = m_listSource->dataSet();
    if (!q || !q->active() || q->state() != Query::State::Browse)
        return;
    q->moveTo(index);
    TDataSource::notifyRecordChanged(q);
}

// ---- TDBCheckBox

TDBCheckBox::TDBCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent)
{
    // clicked comes from the user and not from setChecked, so load can tick the box without
    // writing the value back.
    connect(this, &QCheckBox::clicked, this,
            [this](bool checked) { runHandler(window(), [this, checked] { write(checked); }); });
}

void TDBCheckBox::setDataSource(TDataSource *dataSource)
{
    follow(this, m_dataSource, dataSource, &TDBCheckBox::load);
}

void TDBCheckBox::setValues(const QVariant &checked, const QVariant &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    load();
}

Field *TDBCheckBox::field() const
{
    return boundField(m_dataSource, m_field);
}

void TDBCheckBox::load()
{
    Field *f = field();
    // Compared as text, so a numeric 1 matches the default checked value. Null, an unbound field
    // and other values all show unticked.
    setChecked(f && !f->isNull() && f->asString() == m_checked.toString());
}

void TDBCheckBox::write(bool checked)
{
    writeField(m_dataSource, m_field, checked ? m_checked : m_unchecked);
}

// ---- TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        runHandler(window(), [this, id] { writeField(m_dataSource, m_field, m_values.value(id)); });
    });
    connect(m_group, &QButtonGroup::idToggled, this, [this] { setTabStop(); });
}

void TDBRadioGroup::setTabStop()
{
    // Tab into the group must not land on a button whose Space would switch the value.
    const auto buttons = m_group->buttons();
    QAbstractButton *stop = m_group->checkedButton();
    if (!stop && !buttons.isEmpty())
        stop = buttons.first();
    // StrongFocus takes Tab, ClickFocus does not, which leaves one button in the Tab chain.
    for (QAbstractButton *b : buttons)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TDBRadioGroup::setDataSource(TDataSource *dataSource)
{
    follow(this, m_dataSource, dataSource, &TDBRadioGroup::load);
}

// Set the object name first, since the buttons' names are built from it. A button's id is its
// index in values, and columns must be at least 1: with 2 columns, item 3 lands in row 1, column
// 1.
void TDBRadioGroup::setItems(const QStringList &captions, const QStringList &values, int columns)
{
    m_values = values;
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), this);
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(i));
        m_group->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
    load();
}

QString TDBRadioGroup::value() const
{
    // With no button checked the id is -1, and value() then gives an empty text.
    return m_values.value(m_group->checkedId());
}

Field *TDBRadioGroup::field() const
{
    return boundField(m_dataSource, m_field);
}

void TDBRadioGroup::load()
{
    Field *f = field();
    // -1 matches no button, because ids start at 0, so a null or unknown value clears them all.
    const int id = f && !f->isNull() ? int(m_values.indexOf(f->asString())) : -1;
    // An exclusive group cannot show "none": clear it with exclusiveness off.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(m_group->id(b) == id);
    m_group->setExclusive(true);
    // Toggles during the loop may have seen a half-updated group; this settles the Tab stop on the
    // final state.
    setTabStop();
}

// ---- TDBText

TDBText::TDBText(QWidget *parent) : QLabel(parent)
{
    // Field contents with markup characters appear literally instead of being rendered as rich
    // text.
    setTextFormat(Qt::PlainText);
}

void TDBText::setDataSource(TDataSource *dataSource)
{
    follow(this, m_dataSource, dataSource, &TDBText::load);
}

void TDBText::load()
{
    Field *f = boundField(m_dataSource, m_field);
    setText(f ? fieldDisplayText(*f) : QString());
}
