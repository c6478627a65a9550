#pragma once
#include <QFont>
#include <QFrame>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;

// The screens' font: "MS Sans Serif" 11 pixels high, with the nearest
// sans-serif face installed here standing in.
QFont screenFont(int pixelSize = 11, bool bold = false);

// A command button of the toolbars: flat, 65 x 26, glyph above the caption,
// caption with an "&" accelerator in bold navy, hint shown on hover. It takes
// no focus, so a click leaves the focused control where it is.
class TCommandButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int Width = 65;
    static constexpr int Height = 26;

    TCommandButton(const QString &name, const QString &caption, const QString &hint, const QString &glyph,
                   QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    void setHint(const QString &hint) { setToolTip(hint); }
    void setGlyph(const QString &glyph);

    QSize sizeHint() const override { return {Width, Height}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A toolbar row: buttons laid out left to right, each step the width of the
// button; hidden buttons take no room. Holds the root's two small separators.
class TToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit TToolBar(const QString &name, QWidget *parent = nullptr);

    void addControl(QWidget *control);
    // A blank gap of the given width (a divider between groups of buttons).
    QWidget *addSeparator(const QString &name, int width);
    // Inserts before the control at `index` (0-based in add order).
    void insertControl(int index, QWidget *control);
    int controlCount() const;

private:
    QHBoxLayout *m_layout;
};

// The 3-high bevel drawn as a single bottom line.
class TBevel : public QFrame
{
    Q_OBJECT
public:
    explicit TBevel(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The header every screen shares: a white panel 37 high with a 5-high white
// strip, the toolbar and the bevel line at its bottom.
struct FormHeader
{
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    TToolBar *ToolBar = nullptr;
    TBevel *Bevel_Panel = nullptr;

    static constexpr int Height = 37;
    static FormHeader build(QWidget *parent, const QString &toolBarName);
};

// Fills a widget with one colour (the white panels of the header).
void paintSolid(QWidget *widget, const QColor &colour);
