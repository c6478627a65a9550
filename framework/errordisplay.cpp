/*
 * Turns exceptions that escape an event handler into an error box; SilentAbort, thrown by Abort,
 * ends a handler without one.
 */
#include "framework/errordisplay.h"
#include "data/dberror.h"
#include "framework/interaction.h"
#include <QWidget>
#include <utility>

void Abort()
{
    throw SilentAbort();
}

void showHandlerError(QWidget *parent, std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(std::move(error));
    } catch (const SilentAbort &) {
        return;
    } catch (const std::exception &e) {
        text = errorText(e);
    } catch (...) {
        text = QStringLiteral("Erro desconhecido");
    }
    // A failing message box must not take the loop down either.
    try {
        interaction().error(parent, text);
    } catch (...) {
        qWarning("error box failed: %s", qPrintable(text));
    }
}

bool OrbexApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // A receiver that is no widget, such as a timer, leaves the box without a parent.
        QWidget *w = receiver && receiver->isWidgetType() ? static_cast<QWidget *>(receiver)->window() : nullptr;
        showHandlerError(w, std::current_exception());
        // The event counts as handled, and the exception does not unwind through Qt's event loop.
        return true;
    }
}
