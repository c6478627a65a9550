/*
 * Builds the white header strip of a screen and the flat buttons that sit in it. FormHeader::build
 * stacks a blank strip, a TToolBar and a TBevel in one panel and returns plain pointers; the Qt
 * parent owns the widgets, so the struct can be copied and dropped. A TToolBar keeps its controls
 * in front of one trailing stretch, and its counting and inserting depend on that stretch staying
 * last. The button and the bevel paint themselves from the state Qt keeps for them, so a change of
 * look belongs in their paint handlers.
 */
#include "framework/formparts.h"
#include "framework/glyphs.h"
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

QFont screenFont(int pixelSize, bool bold)
{
    QFont f;
    // The families are tried in this order, and the style hint below guides the choice when none
    // of them is installed.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void paintSolid(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    // A plain child widget does not paint its Window colour by itself; without this flag the
    // parent would show through.
    widget->setAutoFillBackground(true);
}

// ---- TCommandButton

TCommandButton::TCommandButton(const QString &name, const QString &caption, const QString &hint, const QString &glyph,
                               QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedSize(Width, Height);
    setFont(screenFont(11, true));
    setIconSize(QSize(15, 15));
    setGlyph(glyph);
}

void TCommandButton::setGlyph(const QString &glyph)
{
    setIcon(commandGlyph(glyph));
}

void TCommandButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const bool enabled = isEnabled();
    const bool down = isDown() || isChecked();
    const bool hot = enabled && underMouse();

    // Flat: a frame only under the mouse or while pressed.
    if (down || hot) {
        p.setPen(down ? QColor(120, 130, 150) : QColor(170, 185, 210));
        p.setBrush(down ? QColor(214, 224, 240) : QColor(234, 240, 250));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // Pressed content moves one pixel right and down. With a width of 65 and a glyph of 15, the
    // glyph starts at x = 25, or 26 when pressed.
    const int shift = down ? 1 : 0;
    const QSize glyph = iconSize();
    const QPixmap pm = icon().pixmap(glyph, devicePixelRatio(), enabled ? QIcon::Normal : QIcon::Disabled);
    if (!pm.isNull())
        p.drawPixmap(QPoint((r.width() - glyph.width()) / 2 + shift, shift), pm);
    // The caption sits on the bottom edge, its capitals just under the glyph:
    // glyph and caption share the 26 pixels as the original buttons did.
    const QFontMetrics fm(font());
    p.setFont(font());
    p.setPen(enabled ? QColor(0, 0, 128) : QColor(150, 150, 150));
    // Places the text box so that it ends on the bottom edge. With ascent 10 and descent 3 in 26
    // pixels, the baseline is 23 and the box covers rows 13 to 25, sharing two rows with a 15-high
    // glyph.
    const int baseline = r.height() - fm.descent() + shift;
    const QRect textRect(shift, baseline - fm.ascent(), r.width(), fm.height());
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
}

// ---- TToolBar

TToolBar::TToolBar(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    paintSolid(this, Qt::white);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Takes up the spare width, so the controls keep their own width and stay at the left.
    m_layout->addStretch(1);
}

void TToolBar::addControl(QWidget *control)
{
    insertControl(controlCount(), control);
}

void TToolBar::insertControl(int index, QWidget *control)
{
    control->setParent(this);
    // An index equal to controlCount() lands just before the stretch. A negative one makes the
    // layout append, which would put the control behind the stretch at the right edge.
    m_layout->insertWidget(index, control, 0, Qt::AlignVCenter);
}

int TToolBar::controlCount() const
{
    return m_layout->count() - 1;   // the trailing stretch
}

QWidget *TToolBar::addSeparator(const QString &name, int width)
{
    auto *gap = new QWidget(this);
    gap->setObjectName(name);
    gap->setFixedSize(width, TCommandButton::Height);
    // The gap is a control like the others: it counts in controlCount() and shifts the indexes
    // after it.
    addControl(gap);
    return gap;
}

// ---- TBevel

TBevel::TBevel(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setFixedHeight(3);
}

void TBevel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // With the fixed height of 3, the grey line falls on row 1 and the white one on row 2.
    const int y = height() - 2;
    p.setPen(QColor(160, 160, 160));
    p.drawLine(0, y, width() - 1, y);
    p.setPen(Qt::white);
    p.drawLine(0, y + 1, width() - 1, y + 1);
}

// ---- FormHeader

FormHeader FormHeader::build(QWidget *parent, const QString &toolBarName)
{
    FormHeader h;
    h.Panel_ToolBar = new QWidget(parent);
    h.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    h.Panel_ToolBar->setFixedHeight(Height);
    paintSolid(h.Panel_ToolBar, Qt::white);

    h.Panel_TopToolBar = new QWidget(h.Panel_ToolBar);
    h.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    h.Panel_TopToolBar->setFixedHeight(5);
    paintSolid(h.Panel_TopToolBar, Qt::white);

    h.ToolBar = new TToolBar(toolBarName, h.Panel_ToolBar);
    h.Bevel_Panel = new TBevel(QStringLiteral("Bevel_Panel"), h.Panel_ToolBar);

    auto *v = new QVBoxLayout(h.Panel_ToolBar);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(h.Panel_TopToolBar);
    // The toolbar gets what the fixed parts leave: 37 - 5 - 3 = 29 pixels, in which the 26-high
    // buttons are centred.
    v->addWidget(h.ToolBar, 1);
    v->addWidget(h.Bevel_Panel);
    return h;
}
