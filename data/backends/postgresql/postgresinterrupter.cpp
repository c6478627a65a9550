#include "data/backends/postgresql/postgresdialect.h"
#include "data/backends/postgresql/libpq.h"
#include "data/backends/postgresql/postgrescursor.h"
#include "data/sessioninterrupter.h"
#include <QSqlDriver>

namespace {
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
    void *conn = pgConnectionOf(db);
    const LibPq &pq = LibPq::get();
    PgCancel *cancel = conn && pq.ok ? pq.getCancel(conn) : nullptr;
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
