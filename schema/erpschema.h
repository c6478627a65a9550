#pragma once
#include <QString>
#include <QStringList>

class Connection;

// The ERP database the module works on: a stand-in of the host's objects
// (tables, session procedures and functions) plus the module's own tables and
// sequences, on SQLite or PostgreSQL.
namespace ErpSchema {
// The host's schemas, in creation order.
const QStringList &schemas();
// Creates every object and the one configuration row. The application role's
// password is stored only as a salted hash. Raises when the database already
// holds tables or sequences in the ERP's schemas, or when the password is empty.
void create(Connection &c, const QString &rolePassword);
// True when no table or sequence exists in the ERP's schemas.
bool isEmpty(Connection &c);
// Removes every object of the ERP's schemas.
void drop(Connection &c);
// The host tables' secondary indexes: a bulk load drops them and builds them
// again after, which is far cheaper than keeping them up to date row by row.
void dropHostIndexes(Connection &c);
void createHostIndexes(Connection &c);
}
