#pragma once
#include <QDate>
#include <QLineEdit>
#include <QWidget>

class QToolButton;

// The text box of a date edit. A click anywhere in it selects the whole date,
// so that typing replaces it as a person expects; on leaving, a date typed in
// any usual way ("01/06/2024", "1/6/2024", "01062024") is written back in the
// module's pattern.
class DateLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A date edit with a calendar drop-down and two buttons: one clears the date,
// the other takes today's (from the local clock of the screens' interaction).
// The date shows in the module's pattern "dd/mm/yyyy" with the locale's date
// separator ("/" where the locale has none). An empty edit reports a null
// date. Dates carry no time.
class TcxDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TcxDateEdit(QWidget *parent = nullptr);

    // The date the text holds now (also while it is being typed); null when
    // the edit is empty or its text is no date.
    QDate date() const;
    void setDate(const QDate &date);   // a null date empties the edit
    void clear() { setDate(QDate()); }
    void setToday();
    // True when the text is empty or a date; false for text that is none.
    bool hasValidText() const;
    QString text() const;

    // The edit itself has the focus (the buttons take none).
    bool editHasFocus() const;
    QLineEdit *edit() const { return m_edit; }
    QToolButton *calendarButton() const { return m_calendar; }
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *todayButton() const { return m_today; }

    // The display pattern for a locale: the module's pattern with its date
    // separator, "/" when the locale has none.
    static QString displayPattern(const QLocale &locale);
    // A typed date: day, month and year separated by any non-digit ("1/6/2024",
    // "01.06.2024"), or digits only ("01062024", "010624"); day and month alone
    // take the current year. Two-digit years are 2000 to 2099. Null when the
    // text is no valid date.
    static QDate parseTyped(const QString &text, const QDate &today);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDate(const QDate &date);
    void tidy();   // rewrites a typed date in the display pattern
    void popupCalendar();

    DateLineEdit *m_edit;
    QToolButton *m_calendar;
    QToolButton *m_clear;
    QToolButton *m_today;
};
