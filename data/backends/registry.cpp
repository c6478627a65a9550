#include "data/backends/registry.h"
#include "data/backends/oracle/oracledialect.h"
#include "data/backends/oracle/oraclehostdatabase.h"
#include "data/backends/postgresql/postgresdialect.h"
#include "data/backends/postgresql/postgreshostdatabase.h"
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/backends/sqlite/sqlitehostdatabase.h"

namespace {
template <class D>
std::unique_ptr<Dialect> make()
{
    return std::make_unique<D>();
}
}

// The backends, one folder and one library each; Oracle takes any other text
// (a net service name).
const QList<RegisteredBackend> &registeredBackends()
{
    static const QList<RegisteredBackend> backends{
        {&SqliteDialect::serves, &make<SqliteDialect>},
        {&PostgresDialect::serves, &make<PostgresDialect>},
        {&OracleDialect::serves, &make<OracleDialect>},
    };
    return backends;
}

// The host statements of each backend, in the same order.
const QList<const HostDatabase *> &HostDatabase::all()
{
    static const SqliteHostDatabase sqlite;
    static const PostgresHostDatabase postgres;
    static const OracleHostDatabase oracle;
    static const QList<const HostDatabase *> hosts{&sqlite, &postgres, &oracle};
    return hosts;
}
