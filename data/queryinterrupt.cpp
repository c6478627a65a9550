/*
 * Keeps one process-wide table of open connections and the objects that can stop their sessions,
 * guarded by a single mutex. attach fills it and detach empties it, while a Shield raises a count
 * on its connection's entry that makes interruptAll pass it over.
 */
#include "data/queryinterrupt.h"
#include "data/connection.h"
#include "data/sessioninterrupter.h"
#include <map>
#include <memory>
#include <mutex>

namespace {
struct Entry
{
    std::unique_ptr<SessionInterrupter> interrupter;
    // A count rather than a flag, so shields can overlap: with two alive, ending one leaves 1 and
    // the connection stays protected.
    int shields = 0;
};

std::mutex g_mutex;
std::map<const Connection *, Entry> g_entries;
}

void QueryInterrupt::attach(Connection &connection, QSqlDatabase &db)
{
    // The dialect knows how its sessions are stopped; one that cannot be has
    // no entry.
    std::unique_ptr<SessionInterrupter> interrupter = connection.dialect().interrupter(db);
    if (!interrupter)
        return;
    std::lock_guard lock(g_mutex);
    g_entries[&connection] = Entry{std::move(interrupter), 0};
}

void QueryInterrupt::detach(Connection &connection)
{
    std::unique_ptr<SessionInterrupter> interrupter;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_entries.find(&connection);
        if (it == g_entries.end())
            return;
        interrupter = std::move(it->second.interrupter);
        g_entries.erase(it);
    }
    // Dropped outside the lock: it undoes what it changed on the session.
}

void QueryInterrupt::interruptAll()
{
    // Held through the interrupt calls, so detach cannot take an interrupter away while it is
    // being used.
    std::lock_guard lock(g_mutex);
    for (auto &[connection, entry] : g_entries)
        if (entry.shields == 0)
            entry.interrupter->interrupt();
}

QueryInterrupt::Shield::Shield(Connection &connection) : m_connection(connection)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_entries.find(&m_connection);
    if (it != g_entries.end()) {
        ++it->second.shields;
        it->second.interrupter->forgetInterrupt();
    }
}

QueryInterrupt::Shield::~Shield()
{
    std::lock_guard lock(g_mutex);
    const auto it = g_entries.find(&m_connection);
    // The entry may have gone, or been attached afresh with a count of 0, while this shield lived.
    if (it != g_entries.end() && it->second.shields > 0)
        --it->second.shields;
}
