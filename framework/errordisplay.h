#pragma once
#include <QApplication>
#include <exception>
#include <utility>

class QWidget;

// The silent abort: ends an action after the user was already told why (or
// when there is nothing to tell). The error display ignores it.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();

// Shows an error that escaped an event handler in an error box with its
// message; a SilentAbort shows nothing. Returns normally either way.
void showHandlerError(QWidget *parent, std::exception_ptr error);

// Runs one event handler: whatever it throws is shown (or ignored, for a
// silent abort) and does not leave the event loop. Returns false when the
// handler did not finish.
template <typename F>
bool runHandler(QWidget *parent, F &&handler)
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        showHandlerError(parent, std::current_exception());
        return false;
    }
}

// An application object that does the same for anything thrown out of any
// event delivery, for programs that create their own application.
class OrbexApplication : public QApplication
{
public:
    OrbexApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};
