#pragma once
#include "data/query.h"
#include "framework/formparts.h"
#include "framework/keydispatch.h"
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QVBoxLayout;

// The root of every screen of the module: the shared header (white toolbar
// strip over a bevel line), a fixed border, centred on the screen, and Enter
// acting as Tab through key preview. Handlers are virtual methods with the
// screens' handler names; a derived screen overrides one and calls the base's
// when it wants its behaviour too.
//
// Create screens with createForm<T>(...): it runs the creation handler
// (FormCreate) once the whole object exists, so that a derived screen's
// override is the one that runs.
class TCF_Global_FormXE : public QDialog, public KeyPreview
{
    Q_OBJECT
public:
    explicit TCF_Global_FormXE(QWidget *parent = nullptr);
    ~TCF_Global_FormXE() override;

    // The area under the header where a screen lays out its own controls.
    QWidget *clientArea() const { return m_client; }
    // The designed size of the window, header included: its smallest size.
    // The window grows; its size and place are kept between openings
    // (QSettings, under the screen's object name).
    void setClientSize(int width, int height);

    // A command button added at the end of ToolBar1.
    TCommandButton *addCommandButton(const QString &name, const QString &caption, const QString &hint,
                                     const QString &glyph);
    // The form sees each key before the focused control (on by default).
    bool KeyPreviewEnabled = true;

    // Runs the creation handler once; createForm and the first show call it.
    void ensureCreated();
    // Shows the screen modally; returns QDialog::Accepted or Rejected.
    int ShowModal();
    // The modal loop; the window that opened the screen gets the keyboard back afterwards.
    int exec() override;

    // Handlers.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    // The creation event's handler; the root itself connects none.
    virtual void FormCreate(QObject *Sender);
    // The show event's handler; the root itself connects none. It runs for
    // the screen's own shows only: a window restored from the task bar is
    // shown again by the window system, which is not a new show of the screen.
    virtual void FormShow(QObject *Sender);

    // Update flags of a dataset's fields (see data/query.h).
    void SetFlagKey(Query &DataSet, const QStringList &Keys);
    void SetFlagField(Query &DataSet, const QStringList &Field, ProviderFlags Flags);

    // KeyPreview: turns a key event into the key-press handler's character.
    bool previewKeyPress(QKeyEvent *event) override;

protected:
    // Header.
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    TToolBar *ToolBar1 = nullptr;
    QWidget *Template_Separator1 = nullptr;
    QWidget *Panel_Separator_1 = nullptr;
    TBevel *Bevel_Panel = nullptr;

    // The rule of the plain data grid: its selected column moves one to the
    // right, from the last back to the first.
    static bool moveGridColumn(QWidget *focused);
    // The control that has the focus in this window; a cell editor counts as its grid.
    QWidget *focusedControl() const;
    // Moves the focus to the next control in tab order, as Tab does.
    void focusNextControl();

    // Connects a button's click or an item's trigger to a handler, through the
    // error display.
    void onClick(QAbstractButton *button, const std::function<void()> &handler);
    void onTrigger(QAction *action, const std::function<void()> &handler);

    // Esc that no control used; nothing by default.
    virtual void escapePressed();

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool restoreSavedGeometry();
    void saveGeometryNow();

    QWidget *m_client = nullptr;
    bool m_created = false;
    bool m_centred = false;
};

template <typename T, typename... Args>
std::unique_ptr<T> createForm(Args &&...args)
{
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    form->ensureCreated();
    return form;
}

// Adds a separator item to a menu under a name.
QAction *addMenuSeparator(class QMenu *menu, const QString &name);
// Adds a named item with a shortcut (empty for none) to a menu.
QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut = {});
