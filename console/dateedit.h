#pragma once
#include <QDate>
#include <QWidget>

class QDateEdit;
class QToolButton;

// A date edit with a calendar drop-down and two buttons: one clears the date,
// the other takes today's (from the local clock of the screens' interaction).
// An empty edit reports a null date. Dates carry no time.
class TcxDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TcxDateEdit(QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &date);   // a null date empties the edit
    void clear() { setDate(QDate()); }
    void setToday();

    // The edit itself has the focus (the buttons take none).
    bool editHasFocus() const;
    QDateEdit *edit() const { return m_edit; }
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *todayButton() const { return m_today; }

private:
    QDateEdit *m_edit;
    QToolButton *m_clear;
    QToolButton *m_today;
};
