#include "framework/dbedit.h"
#include "data/query.h"
#include "framework/datasource.h"
#include "framework/errordisplay.h"
#include "session/dbhelpers.h"
#include "session/formatsettings.h"
#include <QFocusEvent>
#include <QLocale>
#include <stdexcept>

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { setModified(true); });
}

void TDBEdit::setDataSource(TDataSource *dataSource)
{
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (m_dataSource) {
        connect(m_dataSource, &TDataSource::recordChanged, this, &TDBEdit::loadFromField);
        connect(m_dataSource, &QObject::destroyed, this, [this] { m_dataSource = nullptr; });
    }
    loadFromField();
}

void TDBEdit::setDataField(const QString &fieldName)
{
    m_fieldName = fieldName;
    loadFromField();
}

Field *TDBEdit::field() const
{
    Query *q = m_dataSource ? m_dataSource->dataSet() : nullptr;
    if (!q || !q->active() || m_fieldName.isEmpty())
        return nullptr;
    return q->findField(m_fieldName);
}

void TDBEdit::loadFromField()
{
    m_loading = true;
    Field *f = field();
    setText(f ? fieldDisplayText(*f) : QString());
    setModified(false);
    m_loading = false;
}

void TDBEdit::updateRecord()
{
    if (!isModified())
        return;
    Field *f = field();
    if (!f)
        return;
    const QString t = text();
    QVariant v;
    if (t.isEmpty()) {
        v = QVariant();
    } else if (f->dataType() == DataType::Date || f->dataType() == DataType::DateTime
               || f->dataType() == DataType::DateTimeStamp) {
        const QDate d = parseDate(t);
        v = d.isValid() ? QVariant(d) : QVariant(t);
    } else if (f->isNumeric()) {
        // Text that is no number never reaches a numeric field (SQLite would
        // store it as text): refused before the row changes.
        bool ok = false;
        double d = QLocale::system().toDouble(t.trimmed(), &ok);
        if (!ok)
            d = t.trimmed().toDouble(&ok);
        if (!ok)
            throw std::runtime_error(QStringLiteral("'%1' não é um número válido").arg(t).toStdString());
        v = d;
    } else {
        v = t;
    }
    Query *q = m_dataSource->dataSet();
    if (q->state() == Query::State::Browse)
        q->edit();
    f->setValue(v);
    setModified(false);
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a pop-up taking the focus is no exit from the control.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // A refusal (text that is no number, or the exit check) keeps the focus
    // here. Asked for once the error box is gone: the box hands the keyboard
    // back to the control that had it when it opened, the next one by then.
    if (!runHandler(window(), [this] {
            updateRecord();
            if (OnExit)
                OnExit(this);
        }))
        QMetaObject::invokeMethod(
            this, [this] { setFocus(); }, Qt::QueuedConnection);
}
