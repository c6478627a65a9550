// A SQLite extension with the module's Oracle-semantics functions and the ERP
// stand-in's functions, so that the module's SQL can be run by hand:
//   sqlite3 -cmd ".load /path/to/liborbex_sqlite_ext" -cmd "attach ..." ...
// SQLite cannot call schema-qualified functions: write orbex.so_numero( as
// orbex__so_numero( (the module's SQLite backend does that rewrite itself).
#include "data/backends/sqlite/sqlite_functions.h"
#include "schema/sqlite_host_functions.h"
#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_orbexsqliteext_init(sqlite3 *db, char **, const void *)
{
    registerOracleFunctions(db);
    registerHostFunctions(db);
    // The shell has no session user; the module's backend registers its own.
    sqlite3_create_function_v2(
        db, "session_user", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_text(ctx, "", 0, SQLITE_STATIC); }, nullptr,
        nullptr, nullptr);
    createSqliteDual(db);
    return SQLITE_OK;
}
