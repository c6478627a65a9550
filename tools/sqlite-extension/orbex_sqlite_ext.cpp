// A SQLite extension with the module's Oracle-semantics functions and the ERP
// stand-in's functions, so that the module's SQL can be run by hand:
//   sqlite3 -cmd ".load /path/to/liborbex_sqlite_ext" -cmd "attach ..." ...
// SQLite cannot call schema-qualified functions: write orbex.so_numero( as
// orbex__so_numero( (the module's SQLite backend does that rewrite itself).
#include "data/sqlite_functions.h"
#include "schema/sqlite_host_functions.h"
#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_orbexsqliteext_init(sqlite3 *db, char **, const void *)
{
    registerOracleFunctions(db);
    registerHostFunctions(db, QString());
    createSqliteDual(db);
    return SQLITE_OK;
}
