/*
 * Paints the command icons in code and hands them out by name. commandGlyph looks up a draw
 * function in painters() and runs it through render for four sizes, two pixel ratios and two
 * states, which makes 16 pixmaps in one QIcon. The draw functions share one 16 x 16 coordinate
 * space and pass their colours through tone or pen, so the same drawing serves the normal and the
 * greyed state. Icons are not cached here: each call paints them again.
 */
#include "framework/glyphs.h"
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

// Drawn on a 16 x 16 grid; the painter is scaled for other sizes.
using Painter = std::function<void(QPainter &, bool enabled)>;

QColor tone(const QColor &c, bool enabled)
{
    if (enabled)
        return c;
    // Squeezes the brightness into a narrow light range: qGray gives 0 to 255, so the result runs
    // from 160 to 191. White becomes 191 and kInk, with a grey of 49, becomes 166, which keeps a
    // faint contrast.
    const int g = qGray(c.rgb());
    return QColor(160 + g / 8, 160 + g / 8, 160 + g / 8);
}

QPen pen(const QColor &c, qreal w, bool enabled)
{
    // The width is in grid units and grows with the painter's scale.
    QPen p(tone(c, enabled), w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

const QColor kInk(40, 48, 72);
const QColor kPaper(255, 255, 255);
const QColor kBlue(34, 96, 180);
const QColor kGreen(40, 140, 60);
const QColor kRed(196, 40, 36);
const QColor kAmber(214, 150, 30);

void page(QPainter &p, bool e)
{
    // Half-unit coordinates put a 1-wide stroke on whole pixels at size 16: the line at x = 3.5
    // covers 3 to 4.
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10, 1.5);
    path.lineTo(13.5, 5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(pen(kInk, 1, e));
    p.setBrush(tone(kPaper, e));
    p.drawPath(path);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
    p.drawLine(QPointF(10, 5), QPointF(13.5, 5));
}

void lens(QPainter &p, bool e, QPointF c, qreal r)
{
    p.setPen(pen(kInk, 1.6, e));
    p.setBrush(tone(QColor(200, 225, 250), e));
    p.drawEllipse(c, r, r);
    p.setPen(pen(kInk, 2.4, e));
    // The factor is slightly above the cosine of 45 degrees (0.707), so the handle starts on the
    // rim. For r = 4.5, d is 3.24, which is 4.58 from the centre.
    const qreal d = r * 0.72;
    p.drawLine(c + QPointF(d, d), c + QPointF(d + 4, d + 4));
}

// Records: new, change, delete.

void novo(QPainter &p, bool e)
{
    // The page goes first because later strokes cover earlier ones. It leaves its own pen and
    // brush set, so what follows must choose its own.
    page(p, e);
    p.setPen(pen(kGreen, 2.2, e));
    p.drawLine(QPointF(8.5, 7.5), QPointF(8.5, 12.5));
    p.drawLine(QPointF(6, 10), QPointF(11, 10));
}

void altera(QPainter &p, bool e)
{
    page(p, e);
    QPainterPath pencil;
    pencil.moveTo(6, 13);
    pencil.lineTo(6.5, 10.5);
    pencil.lineTo(13, 4);
    // The pencil reaches past the page's right edge at 13.5, so it stays readable against the
    // white.
    pencil.lineTo(15, 6);
    pencil.lineTo(8.5, 12.5);
    pencil.closeSubpath();
    p.setPen(pen(kInk, 1, e));
    p.setBrush(tone(kAmber, e));
    p.drawPath(pencil);
}

void exclui(QPainter &p, bool e)
{
    p.setPen(pen(kInk, 1, e));
    p.setBrush(tone(QColor(225, 228, 235), e));
    p.drawRect(QRectF(4.5, 4.5, 7, 10));
    p.drawLine(QPointF(3, 3), QPointF(13, 3));
    p.drawLine(QPointF(6.5, 1.5), QPointF(9.5, 1.5));
    p.setPen(pen(kRed, 1.8, e));
    // The cross is centred on the bin's body at (8, 9.5).
    p.drawLine(QPointF(6.3, 7), QPointF(9.7, 12));
    p.drawLine(QPointF(9.7, 7), QPointF(6.3, 12));
}

// Finding: locate, look up, filter.

void localiza(QPainter &p, bool e)
{
    lens(p, e, QPointF(6.5, 6.5), 4.5);
}

void pesquisa(QPainter &p, bool e)
{
    page(p, e);
    // The small radius keeps the handle inside the grid: it ends at (13.66, 14.16), before the
    // pen's half width of 1.2.
    lens(p, e, QPointF(7.5, 8), 3);
}

void filtro(QPainter &p, bool e)
{
    QPainterPath f;
    f.moveTo(1.5, 2.5);
    f.lineTo(14.5, 2.5);
    f.lineTo(9.5, 8.5);
    f.lineTo(9.5, 14);
    f.lineTo(6.5, 12.5);
    f.lineTo(6.5, 8.5);
    f.closeSubpath();
    p.setPen(pen(kInk, 1, e));
    p.setBrush(tone(kBlue, e));
    p.drawPath(f);
}

// Print and leave.

void imprime(QPainter &p, bool e)
{
    p.setPen(pen(kInk, 1, e));
    p.setBrush(tone(kPaper, e));
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(tone(QColor(150, 160, 180), e));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.setBrush(tone(kPaper, e));
    // Drawn after the body, so this sheet covers its lower edge and seems to come out of it.
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.setPen(pen(kGreen, 1.5, e));
    // The pen's round cap turns the single point into a dot 1.5 wide.
    p.drawPoint(QPointF(12.5, 8.5));
}

void sair(QPainter &p, bool e)
{
    p.setPen(pen(kInk, 1, e));
    p.setBrush(tone(QColor(150, 110, 70), e));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setPen(pen(kRed, 2, e));
    // The shaft and both arrow strokes end at (14, 8), outside the door's edge at 9.5.
    p.drawLine(QPointF(6, 8), QPointF(14, 8));
    p.drawLine(QPointF(11, 5), QPointF(14, 8));
    p.drawLine(QPointF(11, 11), QPointF(14, 8));
}

// Saving and answering: save, confirm, cancel.

void grava(QPainter &p, bool e)
{
    QPainterPath disk;
    disk.moveTo(1.5, 1.5);
    disk.lineTo(12, 1.5);
    disk.lineTo(14.5, 4);
    disk.lineTo(14.5, 14.5);
    disk.lineTo(1.5, 14.5);
    disk.closeSubpath();
    p.setPen(pen(kInk, 1, e));
    p.setBrush(tone(kBlue, e));
    p.drawPath(disk);
    p.setBrush(tone(kPaper, e));
    p.drawRect(QRectF(4, 1.5, 7, 4.5));
    p.drawRect(QRectF(3.5, 9, 9, 5.5));
}

void ok(QPainter &p, bool e)
{
    p.setPen(pen(kGreen, 2.6, e));
    p.drawLine(QPointF(2.5, 8.5), QPointF(6.5, 12.5));
    // These are two separate lines, so the round caps, not the join style, close the corner at
    // (6.5, 12.5).
    p.drawLine(QPointF(6.5, 12.5), QPointF(13.5, 3.5));
}

void cancela(QPainter &p, bool e)
{
    p.setPen(pen(kRed, 2.6, e));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

const QHash<QString, Painter> &painters()
{
    // Built at the first call and shared afterwards, so iterators taken through separate calls can
    // be compared. Names match exactly, case included.
    static const QHash<QString, Painter> h = {
        {QStringLiteral("novo"), novo},         {QStringLiteral("altera"), altera},
        {QStringLiteral("exclui"), exclui},     {QStringLiteral("localiza"), localiza},
        {QStringLiteral("pesquisa"), pesquisa}, {QStringLiteral("filtro"), filtro},
        {QStringLiteral("imprime"), imprime},   {QStringLiteral("sair"), sair},
        {QStringLiteral("grava"), grava},       {QStringLiteral("ok"), ok},
        {QStringLiteral("cancela"), cancela},
    };
    return h;
}

QPixmap render(const Painter &paint, int size, qreal dpr, bool enabled)
{
    // The pixmap holds real pixels while the painter works in logical ones: size 15 at ratio 2
    // gives 30 x 30 pixels, and the scale below stays 15 / 16.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, so it has to be cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    paint(p, enabled);
    return pm;
}

}   // namespace

QIcon commandGlyph(const QString &name)
{
    const auto it = painters().constFind(name);
    if (it == painters().constEnd())
        return {};
    QIcon icon;
    // 15 is the icon size TCommandButton asks for, so its glyph is painted at that size instead of
    // scaled.
    for (int size : {15, 16, 24, 32}) {
        for (qreal dpr : {1.0, 2.0}) {
            icon.addPixmap(render(*it, size, dpr, true), QIcon::Normal);
            icon.addPixmap(render(*it, size, dpr, false), QIcon::Disabled);
        }
    }
    return icon;
}

QStringList commandGlyphNames()
{
    QStringList names = painters().keys();
    // A hash gives its keys in no fixed order; sorting makes the list repeatable.
    names.sort();
    return names;
}
