#pragma once
#include <QString>
#include <QStringList>

class Connection;

// Splits a script into statements: each ends with ";" at the end of a line
// (a comment may follow), outside literals, quoted names, comments and
// dollar bodies. A line holding only "/" also ends one (Oracle).
QStringList splitSqlScript(const QString &script);
// Runs every statement of the script in order; the first failure raises.
void runSqlScript(Connection &c, const QString &script);
// Reads a script from a Qt resource or file path.
QString readSqlResource(const QString &path);
