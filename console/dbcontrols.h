#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

class Field;
class QButtonGroup;
class TDataSource;

// Data-aware controls the console screens need beside the framework's edit
// box and grids. Each follows its data source: it re-reads its field when the
// source reports a changed record, and writes a user's change into the field
// at once, putting a browsing dataset into edit state first.

// A lookup combo box over a list dataset: one entry per row, showing the list
// field, keyed by the key field. Choosing an entry moves the list dataset to
// that row. closeUp is raised once each time the drop-down closes, after the
// entry picked in it (if any) is in place, and when the entry is changed with
// the keyboard while it is closed.
class TDBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);

    void setListSource(TDataSource *listSource);
    void setKeyField(const QString &name)
    {
        m_keyField = name;
        refill();
    }
    void setListField(const QString &name)
    {
        m_listField = name;
        refill();
    }

    // The key of the entry shown; null when none is.
    QVariant keyValue() const;
    // Shows the entry with this key, or none when no row has it.
    void setKeyValue(const QVariant &key);

    void showPopup() override;
    void hidePopup() override;

signals:
    void closeUp();

private:
    void refill();
    void chosen(int index);
    void emitCloseUp();

    TDataSource *m_listSource = nullptr;
    QString m_keyField, m_listField;
    bool m_loading = false;
    bool m_popupOpen = false;
    // The drop-down closed; closeUp waits for the pick that follows the close.
    bool m_closeUpPending = false;
};

// A check box over a field: ticked for the checked value.
class TDBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr) : TDBCheckBox(QString(), parent) {}
    explicit TDBCheckBox(const QString &caption, QWidget *parent = nullptr);

    void setDataSource(TDataSource *dataSource);
    void setDataField(const QString &name)
    {
        m_field = name;
        load();
    }
    void setValues(const QVariant &checked, const QVariant &unchecked);

private:
    Field *field() const;
    void load();
    void write(bool checked);

    TDataSource *m_dataSource = nullptr;
    QString m_field;
    QVariant m_checked = 1, m_unchecked = 0;
};

// A group of radio buttons over a field: each button stands for one value; a
// value that no button has leaves them all clear. The group is one stop of
// the Tab chain, on its checked button (the first when none is); the arrow
// keys move between its buttons.
class TDBRadioGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TDBRadioGroup(QWidget *parent = nullptr);

    void setDataSource(TDataSource *dataSource);
    void setDataField(const QString &name)
    {
        m_field = name;
        load();
    }
    // Items laid out in `columns` columns.
    void setItems(const QStringList &captions, const QStringList &values, int columns);
    QString value() const;

private:
    Field *field() const;
    void load();
    void setTabStop();

    TDataSource *m_dataSource = nullptr;
    QString m_field;
    QButtonGroup *m_group;
    QStringList m_values;
};

// A read-only text showing a field.
class TDBText : public QLabel
{
    Q_OBJECT
public:
    explicit TDBText(QWidget *parent = nullptr);

    void setDataSource(TDataSource *dataSource);
    void setDataField(const QString &name)
    {
        m_field = name;
        load();
    }
    void load();

private:
    TDataSource *m_dataSource = nullptr;
    QString m_field;
};
