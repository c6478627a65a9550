#pragma once
class Connection;

// Installs the Oracle-semantics SQL functions where they live in the database
// (PostgreSQL); SQLite registers them on every connection instead.
void installCompatFunctions(Connection &c);
