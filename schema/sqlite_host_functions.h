#pragma once
#include <QString>
#include <QStringList>

struct sqlite3;

// The host ERP's session procedures and functions on SQLite, registered on
// every connection under flat names (orbex.so_numero -> orbex__so_numero).
// Session state (company, role, language parameters, user) belongs to the
// connection it was registered on.
void registerHostFunctions(sqlite3 *db, const QString &sessionUser);
// Changes the user whose restrictions and company grants the functions read.
void setSqliteSessionUser(sqlite3 *db, const QString &sessionUser);
// The qualified names, lower case, that the SQLite dialect rewrites to flat names.
const QStringList &hostQualifiedFunctions();
// Makes every SQLite connection opened from now on carry these functions (the
// SQLite dialect's session hook). Programs and tests call it once at start.
void installSqliteHostFunctions();
