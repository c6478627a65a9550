#include "data/backends/postgresql/postgresdialect.h"
#include "data/backends/postgresql/postgrescursor.h"
#include "data/sessioninterrupter.h"
#include <QSqlDriver>
#include <dlfcn.h>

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
            if (void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD)) {
                p.getCancel = reinterpret_cast<decltype(p.getCancel)>(dlsym(lib, "PQgetCancel"));
                p.cancel = reinterpret_cast<decltype(p.cancel)>(dlsym(lib, "PQcancel"));
                p.freeCancel = reinterpret_cast<decltype(p.freeCancel)>(dlsym(lib, "PQfreeCancel"));
                if (!p.getCancel || !p.cancel || !p.freeCancel)
                    p = LibPq();
            }
            return p;
        }();
        return pq;
    }
};

// PQcancel asks the server to stop the session's running statement; the
// cancel object is taken on the connection's own thread and is safe to use
// from any other.
class PostgresInterrupter : public SessionInterrupter
{
public:
    explicit PostgresInterrupter(PgCancel *cancel) : m_cancel(cancel) {}
    ~PostgresInterrupter() override { LibPq::get().freeCancel(m_cancel); }
    void interrupt() override
    {
        char error[256];
        LibPq::get().cancel(m_cancel, error, int(sizeof error));
    }

private:
    PgCancel *m_cancel;
};
}

std::unique_ptr<SessionInterrupter> PostgresDialect::interrupter(QSqlDatabase &db) const
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || !handle.constData()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return {};
    void *conn = *static_cast<void *const *>(handle.constData());
    const LibPq &pq = LibPq::get();
    PgCancel *cancel = conn && pq.getCancel ? pq.getCancel(conn) : nullptr;
    if (!cancel)
        return {};
    return std::make_unique<PostgresInterrupter>(cancel);
}

std::unique_ptr<NativeCursor> PostgresDialect::openCursor(Connection &connection, const QString &sql,
                                                          const QVariantList &values, const QString &op,
                                                          const QString &statementText) const
{
    return PostgresCursor::open(connection, sql, values, op, statementText);
}
