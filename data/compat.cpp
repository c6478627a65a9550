#include "data/compat.h"
#include "data/connection.h"
#include "data/sqlscript.h"

void installCompatFunctions(Connection &c)
{
    if (c.backend() == Backend::PostgreSQL)
        runSqlScript(c, readSqlResource(QStringLiteral(":/data/backends/postgresql/postgresql_compat.sql")));
}
