/*
 * Keeps a table of open connections so that another thread can stop their work. attach stores the
 * native SQLite or PostgreSQL handle of a connection, interruptAll walks the table, and detach
 * takes the entry out before the connection closes. A mutex guards the table and the shield
 * counts, while the flag that ends a lock wait is atomic because the busy handler reads it without
 * the mutex.
 */
#include "data/queryinterrupt.h"
#include "data/backends/sqlite/sqlitedialect.h"
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {
// libpq is in the process whenever Qt's PostgreSQL driver is; it is looked up
// there rather than linked, so nothing new is needed to build or install.
struct PgCancel;
struct LibPq
{
    PgCancel *(*getCancel)(void *conn) = nullptr;
    int (*cancel)(PgCancel *cancel, char *errbuf, int errbufsize) = nullptr;
    void (*freeCancel)(PgCancel *cancel) = nullptr;

    static const LibPq &get()
    {
        static const LibPq pq = [] {
            LibPq p;
            // RTLD_NOLOAD finds the library only if the process already has it. The result, even
            // an empty one, is kept for good, so the first call must come after the driver is
            // loaded.
            if (void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD)) {
                p.getCancel = reinterpret_cast<decltype(p.getCancel)>(dlsym(lib, "PQgetCancel"));
                p.cancel = reinterpret_cast<decltype(p.cancel)>(dlsym(lib, "PQcancel"));
                p.freeCancel = reinterpret_cast<decltype(p.freeCancel)>(dlsym(lib, "PQfreeCancel"));
                // All three or none, so that attach needs to test only getCancel.
                if (!p.getCancel || !p.cancel || !p.freeCancel)
                    p = LibPq();
            }
            return p;
        }();
        return pq;
    }
};

// SQLite holds the address of this object as its handler's argument, so it lives behind a
// unique_ptr and stays put when the pointer moves into the table.
struct Entry
{
    sqlite3 *sqlite = nullptr;
    PgCancel *pgCancel = nullptr;
    int shields = 0;
    // Read by the SQLite busy handler on the connection's own thread.
    std::atomic<bool> giveUpWaiting{false};
};

std::mutex g_mutex;
std::map<const Connection *, std::unique_ptr<Entry>> g_entries;

// SQLite's own busy handler sleeps through sqlite3_interrupt, so a statement
// waiting for a lock would wait the whole timeout: this one sleeps in the same
// small steps and gives up when interrupted.
int busyHandler(void *arg, int count)
{
    auto *entry = static_cast<Entry *>(arg);
    // Reading the flag also clears it, so one interrupt ends one wait and a later statement can
    // wait again.
    if (entry->giveUpWaiting.exchange(false))
        return 0;
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kSteps = int(sizeof delays / sizeof delays[0]);
    // Adds up the sleeps already made: a count of 3 gives 1 + 2 + 5 = 8 ms, and the next sleep is
    // 10. From the thirteenth on each takes 100, so a count of 14 gives 328 + 200 = 528.
    int waited = 0;
    for (int i = 0; i < count && i < kSteps; ++i)
        waited += delays[i];
    if (count > kSteps)
        waited += (count - kSteps) * 100;
    const int remaining = SqliteDialect::kBusyTimeoutMs - waited;
    if (remaining <= 0)
        return 0;
    // The last sleep is cut to what remains of the timeout.
    const int delay = std::min(count < kSteps ? delays[count] : 100, remaining);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return 1;
}
}

void QueryInterrupt::attach(Connection &connection, QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || !handle.constData())
        return;
    auto entry = std::make_unique<Entry>();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        // The variant holds the handle pointer itself, so its data is a pointer to that pointer;
        // the type name is checked first to make the cast valid.
        entry->sqlite = *static_cast<sqlite3 *const *>(handle.constData());
        if (!entry->sqlite)
            return;
        sqlite3_busy_handler(entry->sqlite, busyHandler, entry.get());
    } else if (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0) {
        void *conn = *static_cast<void *const *>(handle.constData());
        const LibPq &pq = LibPq::get();
        // Taken here, on the connection's own thread; PQcancel on it is safe
        // from any other.
        if (!conn || !pq.getCancel || !(entry->pgCancel = pq.getCancel(conn)))
            return;
    } else {
        return;
    }
    std::lock_guard lock(g_mutex);
    g_entries[&connection] = std::move(entry);
}

void QueryInterrupt::detach(Connection &connection)
{
    std::unique_ptr<Entry> entry;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_entries.find(&connection);
        if (it == g_entries.end())
            return;
        // Once out of the table, the entry is beyond the reach of interruptAll, and the cleanup
        // can run without the lock.
        entry = std::move(it->second);
        g_entries.erase(it);
    }
    // Replaces busyHandler before the entry is freed; otherwise SQLite would keep a pointer to
    // freed memory.
    if (entry->sqlite)
        sqlite3_busy_timeout(entry->sqlite, SqliteDialect::kBusyTimeoutMs);
    if (entry->pgCancel)
        LibPq::get().freeCancel(entry->pgCancel);
}

void QueryInterrupt::interruptAll()
{
    // Held for the whole walk, so detach cannot free an entry in use here.
    std::lock_guard lock(g_mutex);
    for (auto &[connection, entry] : g_entries) {
        if (entry->shields > 0)
            continue;
        if (entry->sqlite) {
            // The flag ends a wait for a lock, sqlite3_interrupt a running statement; neither does
            // the other's part.
            entry->giveUpWaiting.store(true);
            sqlite3_interrupt(entry->sqlite);
        }
        if (entry->pgCancel) {
            char error[256];
            LibPq::get().cancel(entry->pgCancel, error, int(sizeof error));
        }
    }
}

QueryInterrupt::Shield::Shield(Connection &connection) : m_connection(connection)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_entries.find(&m_connection);
    if (it != g_entries.end()) {
        // A count, not a flag, so shields on one connection may nest.
        ++it->second->shields;
        it->second->giveUpWaiting.store(false);
    }
}

QueryInterrupt::Shield::~Shield()
{
    std::lock_guard lock(g_mutex);
    // Looked up again, since the connection may have been closed while the shield lived.
    const auto it = g_entries.find(&m_connection);
    if (it != g_entries.end() && it->second->shields > 0)
        --it->second->shields;
}
