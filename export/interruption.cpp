/*
 * Keeps one process-wide stop request in an atomic integer, where zero means none. request()
 * stores it, and check(), called from the working code, turns it into a RunInterrupted exception.
 * A later request replaces an earlier one, and the value stays until clear().
 */
#include "export/interruption.h"
#include <atomic>
#include <csignal>

namespace {
std::atomic<int> g_signal{0};
}

void RunInterruption::request(int signal)
{
    g_signal.store(signal);
}

int RunInterruption::requested()
{
    // Relaxed order is enough, as the number is all that passes between the threads.
    return g_signal.load(std::memory_order_relaxed);
}

void RunInterruption::clear()
{
    g_signal.store(0);
}

void RunInterruption::check()
{
    if (requested())
        throw RunInterrupted();
}

QString RunInterruption::description()
{
    const int signal = requested();
    if (signal == ByUser)
        return QStringLiteral("Exportação interrompida pelo usuário");
    const QString name = signal == SIGINT ? QStringLiteral("SIGINT")
        : signal == SIGTERM               ? QStringLiteral("SIGTERM")
        : signal == SIGHUP                ? QStringLiteral("SIGHUP")
                                          : QStringLiteral("sinal %1").arg(signal);
    return QStringLiteral("Exportação interrompida (%1)").arg(name);
}
