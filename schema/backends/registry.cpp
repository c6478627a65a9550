#include "schema/backends/erpbackend.h"
#include "schema/backends/postgresql/postgreserpbackend.h"
#include "schema/backends/sqlite/sqliteerpbackend.h"

// The backends the stand-in runs on, one folder each.
const QList<const ErpBackend *> &ErpBackend::all()
{
    static const SqliteErpBackend sqlite;
    static const PostgresErpBackend postgres;
    static const QList<const ErpBackend *> backends{&sqlite, &postgres};
    return backends;
}
