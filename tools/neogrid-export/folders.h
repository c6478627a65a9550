#pragma once
#include <QStringList>

class Connection;

struct IntegrationFolders
{
    // Each folder once, cleaned (no closing separator), in path order.
    QStringList folders;
    // Active integrations with no folder: their files would land in the
    // working folder, so the caller warns.
    QList<int> withoutFolder;
};

// The output folders of the active integrations, or of `integration` alone
// when it is not 0 and is active.
IntegrationFolders activeIntegrationFolders(Connection &c, int integration);
