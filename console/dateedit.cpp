/*
 * Reads dates typed freely, shows them in one pattern and offers a calendar, a clear and a today
 * button. The text in the line edit is the only store of the date: date() parses it anew on each
 * call and setDate() writes text back. Leaving the edit runs tidy(), which does both in turn. Keys
 * pressed in the edit pass through eventFilter() first, which calls the same methods as the
 * buttons.
 */
#include "console/dateedit.h"
#include "framework/glyphs.h"
#include "framework/interaction.h"
#include "session/formatsettings.h"
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

// ---- DateLineEdit

void DateLineEdit::mousePressEvent(QMouseEvent *event)
{
    // Other buttons keep Qt's own handling, such as the middle-button paste on X11.
    if (event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // The base class does not see this press: it would place the cursor at the click and drop the
    // selection.
    selectAll();
    event->accept();
}

void DateLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    // A drag would turn the whole selection into a partial one.
    event->accept();
}

void DateLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

// ---- TcxDateEdit

TcxDateEdit::TcxDateEdit(QWidget *parent)
    : QWidget(parent), m_edit(new DateLineEdit(this)), m_calendar(new QToolButton(this)),
      m_clear(new QToolButton(this)), m_today(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_edit->setObjectName(QStringLiteral("edit"));
    // Ten characters are just enough for "01/06/2024".
    m_edit->setMaxLength(10);
    row->addWidget(m_edit, 1);

    m_calendar->setArrowType(Qt::DownArrow);
    m_calendar->setToolTip(QStringLiteral("Calendário (F4)"));
    m_clear->setIcon(commandGlyph(QStringLiteral("cancela")));
    m_clear->setToolTip(QStringLiteral("Limpar a data (Ctrl+L)"));
    m_today->setText(QStringLiteral("Hoje"));
    m_today->setToolTip(QStringLiteral("Data de hoje (Ctrl+T)"));
    for (QToolButton *b : {m_calendar, m_clear, m_today}) {
        // A click on a button leaves the focus in the edit, so it does not count as leaving it and
        // tidy() does not run first.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setFixedHeight(m_edit->sizeHint().height());
        row->addWidget(b);
    }
    connect(m_calendar, &QToolButton::clicked, this, &TcxDateEdit::popupCalendar);
    connect(m_clear, &QToolButton::clicked, this, &TcxDateEdit::clear);
    connect(m_today, &QToolButton::clicked, this, &TcxDateEdit::setToday);
    // Emitted on Return as well as when the focus leaves, so both rewrite the text.
    connect(m_edit, &QLineEdit::editingFinished, this, &TcxDateEdit::tidy);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
}

QString TcxDateEdit::displayPattern(const QLocale &locale)
{
    QString pattern = moduleFormatSettings().shortDatePattern;
    if (pattern.isEmpty())
        pattern = QStringLiteral("dd/mm/yyyy");
    return qtDatePattern(pattern, locale);
}

QDate TcxDateEdit::parseTyped(const QString &text, const QDate &today)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    int d = 0, m = 0, y = 0;
    // "24" gives 2024 and "2024" is taken as it is. Other lengths give 0, and since QDate has no
    // year 0, the final QDate comes out invalid.
    auto year = [&](const QString &s) -> int {
        if (s.size() == 4)
            return s.toInt();
        if (s.size() == 2)
            return 2000 + s.toInt();
        return 0;
    };
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    if (digitsOnly.match(t).hasMatch()) {
        // Fixed positions, so leading zeros are required: "010624" gives day 1, month 6 and
        // year("24") = 2024. "0106" is 1 June of today's year; other lengths are ambiguous and
        // refused.
        if (t.size() == 8 || t.size() == 6) {
            d = t.left(2).toInt();
            m = t.mid(2, 2).toInt();
            y = year(t.mid(4));
        } else if (t.size() == 4) {
            d = t.left(2).toInt();
            m = t.mid(2, 2).toInt();
            y = today.year();
        } else {
            return QDate();
        }
    } else {
        // The split treats letters as separators too, so on its own it would read "1a6" as 1 June.
        // The shape below refuses that.
        static const QRegularExpression sep(QStringLiteral("\\D+"));
        const QStringList parts = t.split(sep, Qt::SkipEmptyParts);
        // Only digits and separators: "1/6/2024x" is no date.
        static const QRegularExpression shape(QStringLiteral("^\\d+([^\\d\\p{L}]+\\d+){1,2}[^\\d\\p{L}]*$"));
        if (!shape.match(t).hasMatch() || parts.size() < 2 || parts.size() > 3)
            return QDate();
        // The order is day first. "2024-06-01" is refused here because its first part has four
        // digits.
        for (const QString &p : parts.mid(0, 2))
            if (p.size() > 2)
                return QDate();
        d = parts.at(0).toInt();
        m = parts.at(1).toInt();
        y = parts.size() == 3 ? year(parts.at(2)) : today.year();
    }
    return QDate(y, m, d);   // invalid when the numbers make no date
}

QDate TcxDateEdit::date() const
{
    // The clock matters only when the text has no year.
    return parseTyped(m_edit->text(), interaction().now().date());
}

bool TcxDateEdit::hasValidText() const
{
    return m_edit->text().trimmed().isEmpty() || date().isValid();
}

QString TcxDateEdit::text() const
{
    return m_edit->text();
}

void TcxDateEdit::showDate(const QDate &date)
{
    m_edit->setText(date.isValid() ? date.toString(displayPattern(locale())) : QString());
}

void TcxDateEdit::setDate(const QDate &date)
{
    showDate(date);
}

void TcxDateEdit::setToday()
{
    setDate(interaction().now().date());
}

void TcxDateEdit::tidy()
{
    // A date typed some other way shows in the pattern; text that is no date
    // stays as typed, for the screen to refuse with a message.
    const QDate d = date();
    // setText() does not emit editingFinished, so this rewrite does not call tidy() again.
    if (d.isValid())
        showDate(d);
}

bool TcxDateEdit::editHasFocus() const
{
    return m_edit->hasFocus();
}

void TcxDateEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange) {
        // The text still has the old locale's separator. parseTyped() takes any separator that is
        // not a letter, so the date can be read back and shown the new way.
        const QDate d = date();
        if (d.isValid())
            showDate(d);
    }
    QWidget::changeEvent(event);
}

bool TcxDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Alt+Down or F4 opens the calendar, as on a drop-down.
        if ((k->key() == Qt::Key_Down && k->modifiers() == Qt::AltModifier)
            || (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier)) {
            popupCalendar();
            // True keeps the key from the line edit.
            return true;
        }
        // The buttons take no focus: their keys, shown in their tooltips.
        if (k->modifiers() == Qt::ControlModifier && (k->key() == Qt::Key_L || k->key() == Qt::Key_T)) {
            if (k->key() == Qt::Key_L)
                clear();
            else
                setToday();
            // The new text is selected as after a click, so typing replaces it.
            m_edit->selectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TcxDateEdit::popupCalendar()
{
    // The menu is a local that exec() keeps in use until it closes, which is why the handlers can
    // capture it by reference. The calendar and the action are its children and go with it.
    QMenu menu(this);
    auto *calendar = new QCalendarWidget(&menu);
    calendar->setLocale(locale());
    const QDate current = date();
    // Empty or unreadable text opens the calendar on today without writing today into the edit.
    calendar->setSelectedDate(current.isValid() ? current : interaction().now().date());
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(calendar);
    menu.addAction(action);
    // Enter on a day arrives as activated, a mouse click as clicked. A pick that raises both only
    // sets the same date twice.
    connect(calendar, &QCalendarWidget::activated, &menu, [&](const QDate &picked) {
        setDate(picked);
        menu.close();
    });
    connect(calendar, &QCalendarWidget::clicked, &menu, [&](const QDate &picked) {
        setDate(picked);
        menu.close();
    });
    calendar->setFocus();
    // Opens at the lower left corner of the edit. Closing it without a pick leaves the text alone.
    menu.exec(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    m_edit->setFocus(Qt::PopupFocusReason);
}
