#include "framework/keydispatch.h"
#include "framework/appsupport.h"
#include "framework/errordisplay.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QShortcut>

namespace {

const char kPopupProperty[] = "_orbex_popupMenu";
const char kPreviewProperty[] = "_orbex_keyPreview";

// One filter on the application: it sees every key before the control does.
class Dispatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            return keyPress(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
        // Qt sends this event before the key press, to ask whether the control claims the key for
        // itself.
        if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType())
            return windowShortcutWins(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::ContextMenu && watched->isWidgetType())
            return contextMenu(static_cast<QWidget *>(watched), static_cast<QContextMenuEvent *>(event));
        return false;
    }

private:
    static bool keyPress(QWidget *receiver, QKeyEvent *event)
    {
        // Only the first delivery: a key that the control ignores travels on
        // to its parents and must not be handled twice.
        QWidget *focus = QApplication::focusWidget();
        if (receiver != focus && !(receiver->isWindow() && (!focus || focus->window() != receiver)))
            return false;

        const QKeySequence seq = keySequenceOf(event);
        for (QWidget *w = receiver; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            QMenu *menu = popupMenu(w);
            if (!menu)
                continue;
            const auto actions = menu->actions();
            for (QAction *a : actions) {
                if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->shortcut().isEmpty())
                    continue;
                if (a->shortcut().matches(seq) == QKeySequence::ExactMatch) {
                    runHandler(receiver->window(), [a] { a->trigger(); });
                    return true;
                }
            }
        }
        for (QWidget *w = receiver; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (w->property(kPreviewProperty).toBool()) {
                if (auto *preview = dynamic_cast<KeyPreview *>(w))
                    if (preview->previewKeyPress(event))
                        return true;
                break;
            }
        }
        return unboundAltKey(receiver, event);
    }

    // Alt with a letter or digit that no mnemonic or shortcut took reaches the
    // control as a key press, and a text field would type the character: on a
    // screen of the module it does nothing.
    static bool unboundAltKey(QWidget *receiver, QKeyEvent *event)
    {
        const Qt::KeyboardModifiers mods =
            event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (mods != Qt::AltModifier || event->text().isEmpty() || !event->text().at(0).isLetterOrNumber())
            return false;
        for (QWidget *w = receiver; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->property(kPreviewProperty).toBool())
                return true;
        return false;
    }

    // A window's own shortcut wins over a text field's editing key of the same
    // combination (Ctrl+E is "end of line" in X11 key bindings), as the menu
    // items' keys above do: eating the override, unaccepted, lets it fire.
    static bool windowShortcutWins(QWidget *receiver, QKeyEvent *event)
    {
        if (receiver != QApplication::focusWidget())
            return false;
        const QKeySequence seq = keySequenceOf(event);
        QWidget *window = receiver->window();
        // The search is recursive and also finds shortcuts of dialogs parented to this window; the
        // owner->window() test drops those.
        const auto shortcuts = window->findChildren<QShortcut *>();
        for (const QShortcut *s : shortcuts) {
            const auto *owner = qobject_cast<const QWidget *>(s->parent());
            if (s->isEnabled() && s->context() == Qt::WindowShortcut && owner && owner->window() == window
                && s->keys().contains(seq))
                return true;
        }
        return false;
    }

    static bool contextMenu(QWidget *receiver, QContextMenuEvent *event)
    {
        // Looks only at the receiver itself. If it has no menu and ignores the event, Qt offers it
        // to the parent, and this filter runs again for that one.
        QMenu *menu = popupMenu(receiver);
        if (!menu)
            return false;
        menu->popup(event->globalPos());
        return true;
    }
};

// Becomes null by itself when the application deletes its child, so a later application gets a new
// dispatcher.
QPointer<Dispatcher> dispatcher;

void ensureDispatcher()
{
    // Does nothing without an application object, so the first menu or preview must be registered
    // after that exists.
    if (!dispatcher && qApp) {
        dispatcher = new Dispatcher(qApp);
        qApp->installEventFilter(dispatcher);
        installAppSupport();
    }
}

}   // namespace

void shutdownFramework()
{
    removeAppSupport();
    if (!dispatcher)
        return;
    if (qApp)
        qApp->removeEventFilter(dispatcher);
    // Deleting also clears the QPointer, which lets ensureDispatcher build a new one later.
    delete dispatcher.data();
}

void setPopupMenu(QWidget *control, QMenu *menu)
{
    ensureDispatcher();
    // The QPointer makes a deleted menu read as no menu. The control does not own it, and passing
    // nullptr removes the menu.
    control->setProperty(kPopupProperty, QVariant::fromValue(QPointer<QMenu>(menu)));
    // The items' shortcuts are shown in the menu but dispatched here, so that
    // the innermost control's menu wins over its window's.
    if (menu) {
        const auto actions = menu->actions();
        // Reaches only the items present now, so fill the menu before calling setPopupMenu.
        for (QAction *a : actions)
            a->setShortcutContext(Qt::WidgetShortcut);
    }
}

QMenu *popupMenu(const QWidget *control)
{
    const QVariant v = control->property(kPopupProperty);
    return v.isValid() ? v.value<QPointer<QMenu>>().data() : nullptr;
}

void registerKeyPreview(QWidget *window)
{
    ensureDispatcher();
    window->setProperty(kPreviewProperty, true);
}

QKeySequence keySequenceOf(const QKeyEvent *event)
{
    int key = event->key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Keypad Enter with Ctrl becomes Ctrl+Return; Shift is kept as well, so Shift+Return does not
    // match a plain Return shortcut.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

bool isEnterKey(const QKeyEvent *event)
{
    const int key = event->key();
    // Shift and the keypad flag are left out of the mask, so Shift+Enter still counts as Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier;
}
