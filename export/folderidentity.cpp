/*
 * Resolves a folder to a device and inode key plus a readable path, leaving the key empty when no
 * directory is found.
 */
#include "export/folderidentity.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

FolderIdentity FolderIdentity::of(const QString &folder)
{
    FolderIdentity id;
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a missing folder.
    id.resolved = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    struct stat st
    {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return id;
    id.key = QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
    return id;
}
