#pragma once
#include <QString>

struct sqlite3;

// The host ERP's session procedures and functions on SQLite, registered on
// one connection under flat names (orbex.so_numero -> orbex__so_numero), which
// the SQLite backend calls by their qualified names. Session state (company,
// role, language parameters) belongs to the connection; the user is the
// connection's session_user().
void registerHostFunctions(sqlite3 *db);
// Makes every SQLite connection opened from now on in this process carry
// these functions, as the host's database would. Programs and tests call it
// once at start.
void installSqliteHostFunctions();
