#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

// Holds an output folder for one run: a second run (another process, or the
// console and the command line) waits up to the timeout, then fails that
// integration with a clear message. The lock lives in the hidden staging
// folder so collectors do not see it; a folder that does not exist is not
// locked (the generators then report it).
class FolderLock
{
public:
    static int defaultTimeoutMs();   // ORBEX_FOLDER_LOCK_WAIT seconds, default 30
    FolderLock(const QString &folder, int timeoutMs);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_dir;
};
