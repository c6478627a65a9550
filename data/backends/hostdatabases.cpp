/*
 * Hands out one statement set per backend. The objects are static and built on the first call, and
 * the list holds their addresses, so callers borrow the pointers and must not delete them.
 */
#include "data/backends/oracle/oraclehostdatabase.h"
#include "data/backends/postgresql/postgreshostdatabase.h"
#include "data/backends/sqlite/sqlitehostdatabase.h"

// The host statements of each backend, one folder each.
const QList<const HostDatabase *> &HostDatabase::all()
{
    static const SqliteHostDatabase sqlite;
    static const PostgresHostDatabase postgres;
    static const OracleHostDatabase oracle;
    static const QList<const HostDatabase *> hosts{&sqlite, &postgres, &oracle};
    return hosts;
}
