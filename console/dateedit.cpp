#include "console/dateedit.h"
#include "framework/glyphs.h"
#include "framework/interaction.h"
#include "session/formatsettings.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
// The value that stands for "no date": shown as an empty edit.
const QDate kEmpty(1900, 1, 1);
}

TcxDateEdit::TcxDateEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QDateEdit(this)), m_clear(new QToolButton(this)), m_today(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_edit->setCalendarPopup(true);
    m_edit->setMinimumDate(kEmpty);
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDisplayFormat(qtDatePattern(moduleFormatSettings().shortDatePattern));
    m_edit->setDate(kEmpty);
    row->addWidget(m_edit, 1);

    m_clear->setIcon(commandGlyph(QStringLiteral("cancela")));
    m_clear->setToolTip(QStringLiteral("Limpar a data"));
    m_today->setText(QStringLiteral("Hoje"));
    m_today->setToolTip(QStringLiteral("Data de hoje"));
    for (QToolButton *b : {m_clear, m_today}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setFixedHeight(m_edit->sizeHint().height());
        row->addWidget(b);
    }
    connect(m_clear, &QToolButton::clicked, this, &TcxDateEdit::clear);
    connect(m_today, &QToolButton::clicked, this, &TcxDateEdit::setToday);
    setFocusProxy(m_edit);
}

QDate TcxDateEdit::date() const
{
    const QDate d = m_edit->date();
    return d == kEmpty ? QDate() : d;
}

void TcxDateEdit::setDate(const QDate &date)
{
    m_edit->setDate(date.isValid() ? date : kEmpty);
}

void TcxDateEdit::setToday()
{
    setDate(interaction().now().date());
}

bool TcxDateEdit::editHasFocus() const
{
    return m_edit->hasFocus();
}
