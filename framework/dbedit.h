#pragma once
#include <QLineEdit>
#include <functional>

class Field;
class Query;
class TDataSource;

// A data-aware edit box: shows one field of its data source's current row
// and writes the typed text into that field when it loses the focus (putting
// a browsing dataset into edit state first). Its exit handler runs after that.
class TDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

    void setDataSource(TDataSource *dataSource);
    TDataSource *dataSource() const { return m_dataSource; }
    void setDataField(const QString &fieldName);
    QString dataField() const { return m_fieldName; }
    Field *field() const;

    // Writes the text into the field now, when it was changed. Text that is
    // no number is refused for a numeric field: it raises and changes nothing.
    void updateRecord();
    // Shows the field's current value again.
    void loadFromField();

    // The control's exit event: runs when the focus leaves it, after the write.
    std::function<void(QObject *Sender)> OnExit;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    TDataSource *m_dataSource = nullptr;
    QString m_fieldName;
    bool m_loading = false;
};
