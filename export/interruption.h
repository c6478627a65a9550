#pragma once
#include <QString>
#include <exception>

// A request to stop the run, made from outside it (the command line's signal
// thread). The run looks at it between rows and while it waits for a folder,
// then stops: the file being written is discarded, the integration's history
// row says so, and no further integration starts.
namespace RunInterruption {
// What request() takes when a person stops the run (a screen's cancel).
constexpr int ByUser = -1;
void request(int signal);
int requested();   // the signal number, 0 when none
void clear();
// "Exportação interrompida (SIGTERM)" (SIGINT, SIGHUP), or "Exportação
// interrompida pelo usuário" for ByUser: the text the history row carries.
QString description();
// Throws RunInterrupted when a stop was requested.
void check();
}

class RunInterrupted : public std::exception
{
public:
    const char *what() const noexcept override { return "interrupted"; }
};
