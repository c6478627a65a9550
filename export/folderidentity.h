#pragma once
#include <QString>

// A folder is its directory: the device and inode the system finds behind
// its path (links followed), so that a bind mount, a link later removed and
// ".." name one folder the same way. The path is kept for people.
struct FolderIdentity
{
    QString key;        // "<device>:<inode>"; empty when the folder cannot be found
    QString resolved;   // the resolved path, for messages and for people
    bool valid() const { return !key.isEmpty(); }
    bool operator==(const FolderIdentity &o) const { return valid() && key == o.key; }

    static FolderIdentity of(const QString &folder);
};
