/*
 * Builds the dialog that the screens derive from: a header with a toolbar above an empty client
 * area. Construction only lays out widgets; ensureCreated runs the virtual FormCreate once, on the
 * first show or entry call, and FormShow follows each show the program makes. Typed characters go
 * through previewKeyPress to FormKeyPress, where Enter moves between grid columns or controls.
 * Button, menu, key and show handlers run inside runHandler, so an exception ends in an error box
 * instead of leaving the event loop.
 */
#include "framework/global_formxe.h"
#include "framework/datasource.h"
#include "framework/errordisplay.h"
#include "framework/grids.h"
#include "framework/modalreturn.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

TCF_Global_FormXE::TCF_Global_FormXE(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CF_Global_FormXE"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(screenFont());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    const FormHeader header = FormHeader::build(this, QStringLiteral("ToolBar1"));
    Panel_ToolBar = header.Panel_ToolBar;
    Panel_TopToolBar = header.Panel_TopToolBar;
    ToolBar1 = header.ToolBar;
    Bevel_Panel = header.Bevel_Panel;
    // Together 5 wide: the first command button starts at left 5.
    Template_Separator1 = ToolBar1->addSeparator(QStringLiteral("Template_Separator1"), 4);
    Panel_Separator_1 = ToolBar1->addSeparator(QStringLiteral("Panel_Separator_1"), 1);
    paintSolid(Panel_Separator_1, Qt::white);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    // Stretch 1 gives the client area the height left below the header.
    layout->addWidget(m_client, 1);

    setClientSize(615, 335);
    registerKeyPreview(this);
}

TCF_Global_FormXE::~TCF_Global_FormXE()
{
    detachDataControls(this);
}

void TCF_Global_FormXE::setClientSize(int width, int height)
{
    // The designed size is the smallest; the window grows with its layouts.
    setMinimumSize(width, height);
    resize(width, height);
}

namespace {
// The object name is the key, so a derived screen must set its own: "CF_DetailGridXE" is kept
// under janelas/CF_DetailGridXE/geometria, and screens with equal names share one geometry.
QString geometryKey(const QObject *form)
{
    return QStringLiteral("janelas/%1/geometria").arg(form->objectName());
}
}

bool TCF_Global_FormXE::restoreSavedGeometry()
{
    const QSettings settings(QStringLiteral("orbex"), QStringLiteral("neogrid"));
    const QByteArray saved = settings.value(geometryKey(this)).toByteArray();
    // False when nothing is stored yet or Qt rejects the bytes; showEvent then centres the window.
    return !saved.isEmpty() && restoreGeometry(saved);
}

void TCF_Global_FormXE::saveGeometryNow()
{
    QSettings settings(QStringLiteral("orbex"), QStringLiteral("neogrid"));
    settings.setValue(geometryKey(this), saveGeometry());
}

TCommandButton *TCF_Global_FormXE::addCommandButton(const QString &name, const QString &caption, const QString &hint,
                                                    const QString &glyph)
{
    auto *b = new TCommandButton(name, caption, hint, glyph, ToolBar1);
    ToolBar1->addControl(b);
    return b;
}

void TCF_Global_FormXE::ensureCreated()
{
    if (m_created)
        return;
    // Set before the call, so a show triggered inside FormCreate does not run it again. A
    // FormCreate that throws is not retried either.
    m_created = true;
    FormCreate(this);
}

int TCF_Global_FormXE::ShowModal()
{
    // Done ahead of the show, so that an exception from FormCreate reaches the caller instead of
    // passing through showEvent.
    ensureCreated();
    return exec();
}

int TCF_Global_FormXE::exec()
{
    const ModalReturn back;
    return QDialog::exec();
}

void TCF_Global_FormXE::FormCreate(QObject *) {}

void TCF_Global_FormXE::FormShow(QObject *) {}

void TCF_Global_FormXE::escapePressed() {}

void TCF_Global_FormXE::FormKeyPress(QObject *, QChar &Key)
{
    if (Key != QChar(13))
        return;
    if (moveGridColumn(focusedControl()))
        return;
    Key = QChar();
    focusNextControl();
}

// Returns true when the focus is on a grid of this type, even one without columns. FormKeyPress
// then leaves Key as it is, so previewKeyPress does not report Enter as consumed.
bool TCF_Global_FormXE::moveGridColumn(QWidget *focused)
{
    auto *grid = qobject_cast<TDBGrid *>(focused);
    if (!grid)
        return false;
    const int count = grid->fieldCount();
    if (count == 0)
        return true;
    int next = grid->selectedIndex();
    // Hidden columns cannot be selected: step over them.
    for (int i = 0; i < count; ++i) {
        // Wraps after the last column: with 4 columns, index 3 goes to 0, and index 1 with column
        // 2 hidden ends on 3. Bounding the loop by count stops it when every column is hidden.
        next = next >= count - 1 ? 0 : next + 1;
        if (!grid->isColumnHidden(next))
            break;
    }
    grid->setSelectedIndex(next);
    return true;
}

QWidget *TCF_Global_FormXE::focusedControl() const
{
    QWidget *focus = QApplication::focusWidget();
    // A grid's cell editor stands for its grid.
    for (QWidget *w = focus; w && w != this; w = w->parentWidget())
        if (qobject_cast<DataGrid *>(w))
            return w;
    // May be null, or a widget of another window.
    return focus;
}

void TCF_Global_FormXE::focusNextControl()
{
    focusNextChild();
}

void TCF_Global_FormXE::SetFlagKey(Query &DataSet, const QStringList &Keys)
{
    ::SetFlagKey(DataSet, Keys);
}

void TCF_Global_FormXE::SetFlagField(Query &DataSet, const QStringList &Field, ProviderFlags Flags)
{
    ::SetFlagField(DataSet, Field, Flags);
}

bool TCF_Global_FormXE::previewKeyPress(QKeyEvent *event)
{
    if (!KeyPreviewEnabled)
        return false;
    QChar key;
    if (isEnterKey(event))
        key = QChar(13);
    else if (!event->text().isEmpty())
        key = event->text().at(0);
    else
        return false;   // no character: no key-press event
    const QChar original = key;
    // After a failed handler the key counts as consumed, so the focused control does not act on it
    // as well.
    if (!runHandler(this, [&] { FormKeyPress(this, key); }))
        return true;
    // A handler consumes a key by setting it to null. The check on the original keeps a key whose
    // text already began with a null character from looking consumed.
    return key.isNull() && !original.isNull();
}

void TCF_Global_FormXE::onClick(QAbstractButton *button, const std::function<void()> &handler)
{
    // The lambda holds its own copy of the handler, and with the screen as context the connection
    // ends when the screen is destroyed.
    connect(button, &QAbstractButton::clicked, this, [this, handler] { runHandler(this, handler); });
}

void TCF_Global_FormXE::onTrigger(QAction *action, const std::function<void()> &handler)
{
    connect(action, &QAction::triggered, this, [this, handler] { runHandler(this, handler); });
}

void TCF_Global_FormXE::showEvent(QShowEvent *event)
{
    ensureCreated();
    // Places the window on its first show only; later shows of the same object keep where the user
    // moved it.
    if (!m_centred && isWindow()) {
        m_centred = true;
        // The size and place the user left it in, else centred.
        if (restoreSavedGeometry()) {
        } else if (QScreen *s = screen()) {
            // The frame rectangle includes the title bar, so the whole window is centred, not just
            // its contents.
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    QDialog::showEvent(event);
    // A restore from minimised (or any show the window system makes) is
    // spontaneous: it must not reopen queries under an open editor.
    if (!event->spontaneous())
        runHandler(this, [this] { FormShow(this); });
}

void TCF_Global_FormXE::hideEvent(QHideEvent *event)
{
    // Minimising arrives as a spontaneous hide and saves nothing; a window that was never placed
    // has no geometry worth keeping.
    if (!event->spontaneous() && isWindow() && m_centred)
        saveGeometryNow();
    QDialog::hideEvent(event);
}

void TCF_Global_FormXE::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close a screen of the module by itself: a screen that
    // leaves on Esc says how (its own Sair, with its questions).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        runHandler(this, [this] { escapePressed(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

QAction *addMenuSeparator(QMenu *menu, const QString &name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(name);
    return a;
}

QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    a->setShortcutVisibleInContextMenu(true);
    // The shortcut fires only while a widget holding this action has the focus, so a screen must
    // also add the action to its grid for the key to work there.
    a->setShortcutContext(Qt::WidgetShortcut);
    menu->addAction(a);
    return a;
}
