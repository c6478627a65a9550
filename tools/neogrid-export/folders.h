#pragma once
#include <QStringList>

class Connection;

struct IntegrationFolders
{
    // Each folder once, cleaned (no closing separator), in path order.
    QStringList folders;
    // Active integrations with no folder (empty or blank), and those whose
    // folder is not an absolute path: the run refuses both, so the caller
    // warns instead of listing them.
    QList<int> withoutFolder;
    QList<std::pair<int, QString>> relative;
};

// The output folders of the active integrations, or of `integration` alone
// when it is not 0 and is active.
IntegrationFolders activeIntegrationFolders(Connection &c, int integration);
