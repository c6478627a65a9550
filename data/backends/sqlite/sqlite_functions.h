#pragma once
#include <QDateTime>
#include <sqlite3.h>

// Oracle-semantics SQL functions on one SQLite connection; the twin of
// data/backends/postgresql/postgresql_compat.sql. Registered (or re-registered) per connection:
//   lpad, rpad (x number or text, widths in UTF-8 characters), substr (overrides the
//   built-in: numbers as plain text, Oracle start rules), length, instr, nvl, decode,
//   to_char (1 and 2 arguments), trunc (numbers and dates), add_months, add_days,
//   server_now, concat (2 or more arguments), chr, replace, trim, ltrim, rtrim,
//   upper, lower (Unicode case mapping).
// Common rules: a number is turned into its plain decimal text (15 significant digits
// for REAL, no exponent, no trailing zeros); an empty text is null, as in Oracle;
// dates are ISO texts 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS'; characters are counted
// as the export writes them (utf8text.h): a byte outside UTF-8 is one character.
void registerOracleFunctions(sqlite3 *db);

// Fixes what server_now() returns on this connection; an invalid value returns it to
// the real local clock. Needs registerOracleFunctions() first on that connection.
void setSqliteServerClock(sqlite3 *db, const QDateTime &clock);

// Creates the one-row relation dual (column DUMMY = 'X') for this connection
// (a TEMP view, so it shadows nothing on disk), unless it exists.
void createSqliteDual(sqlite3 *db);
