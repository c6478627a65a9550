#pragma once
#include <QString>
#include <functional>

// Holds an output folder for one integration of a run: a second run (another
// process, or the console and the command line) waits up to the timeout,
// then fails that integration with a clear message.
//
// The lock is an advisory lock (flock) on a hidden file directly in the
// output folder. No run ever removes that file, so a waiting run takes the
// lock as soon as the holder releases it; the system releases it when the
// holder dies. A folder that cannot hold the file (missing, not a folder,
// read-only) is not locked: creating the first export file then reports the
// true cause. Taking the lock also removes the staging left by runs that died.
class FolderLock
{
public:
    static QString lockFileName() { return QStringLiteral(".orbex-export.lock"); }
    static constexpr int kMaxWaitSeconds = 86400;
    // Whole seconds from 0 to kMaxWaitSeconds, nothing else.
    static bool parseWaitSeconds(const QString &text, int *seconds);
    static int defaultTimeoutMs();   // ORBEX_FOLDER_LOCK_WAIT seconds when valid, else 30

    // `waiting` is called once when another run holds the folder. A stop
    // requested while waiting (RunInterruption) ends the wait.
    FolderLock(const QString &folder, int timeoutMs, const std::function<void()> &waiting = {});
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
