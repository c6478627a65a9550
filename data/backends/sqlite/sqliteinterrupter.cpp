/*
 * Opens native read cursors on SQLite and lets a running or lock-waiting statement be stopped.
 * While the interrupter lives, its busy handler takes the place of the connection's busy timeout,
 * and an atomic flag carries the request to the thread that waits. Both factory methods first get
 * the raw handle and return null when there is none.
 */
#include "data/backends/sqlite/sqlitecursor.h"
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/connection.h"
#include "data/sessioninterrupter.h"
#include <QSqlDriver>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace {
// SQLite's own busy handler sleeps through sqlite3_interrupt, so a statement
// waiting for a lock would wait the whole timeout: this one sleeps in the same
// small steps and gives up when interrupted.
class SqliteInterrupter : public SessionInterrupter
{
public:
    explicit SqliteInterrupter(sqlite3 *db) : m_db(db) { sqlite3_busy_handler(m_db, busyHandler, this); }
    // Setting a timeout replaces the handler, so SQLite keeps no pointer to this object. The
    // handle must still be open here.
    ~SqliteInterrupter() override { sqlite3_busy_timeout(m_db, SqliteDialect::kBusyTimeoutMs); }

    void interrupt() override
    {
        // The flag ends a wait for a lock, sqlite3_interrupt a statement that is executing.
        m_giveUpWaiting.store(true);
        sqlite3_interrupt(m_db);
    }
    void forgetInterrupt() override { m_giveUpWaiting.store(false); }

private:
    static int busyHandler(void *arg, int count)
    {
        auto *self = static_cast<SqliteInterrupter *>(arg);
        // Reading the flag also clears it, so one request ends one wait. Returning 0 makes SQLite
        // stop retrying.
        if (self->m_giveUpWaiting.exchange(false))
            return 0;
        static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        constexpr int kSteps = int(sizeof delays / sizeof delays[0]);
        int waited = 0;
        // Recomputes the time slept so far from the number of earlier calls: count 3 gives 1+2+5 =
        // 8 ms, and the next sleep is 10 ms. The whole table adds up to 328 ms, then each step is
        // 100 ms.
        for (int i = 0; i < count && i < kSteps; ++i)
            waited += delays[i];
        if (count > kSteps)
            waited += (count - kSteps) * 100;
        const int remaining = SqliteDialect::kBusyTimeoutMs - waited;
        if (remaining <= 0)
            return 0;
        // The last sleep is cut to what is left: at count 308, 29928 ms have passed, so it sleeps
        // 72 ms.
        const int delay = std::min(count < kSteps ? delays[count] : 100, remaining);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        return 1;
    }

    sqlite3 *m_db;
    // Read by the busy handler on the connection's own thread.
    std::atomic<bool> m_giveUpWaiting{false};
};

sqlite3 *handleOf(QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The cast below holds only for a variant that stores a sqlite3*; another driver's handle has
    // a different type name.
    if (!h.isValid() || !h.constData() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}
}

std::unique_ptr<SessionInterrupter> SqliteDialect::interrupter(QSqlDatabase &db) const
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return {};
    return std::make_unique<SqliteInterrupter>(handle);
}

std::unique_ptr<NativeCursor> SqliteDialect::openCursor(Connection &connection, const QString &sql,
                                                        const QVariantList &values, const QString &op,
                                                        const QString &statementText) const
{
    sqlite3 *handle = SqliteCursor::handleOf(connection);
    if (!handle)
        return {};
    return std::make_unique<SqliteCursor>(connection, handle, sql, values, op, statementText);
}
