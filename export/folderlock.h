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
// holder dies. A lock file that exists but cannot be opened or is not a
// regular file fails the folder (ExportFileError naming the lock and the
// reason). A folder that cannot hold the file (missing, not a folder, not
// writable) is not held: `unavailableReason()` then says why, and the run
// writes nothing there. Taking the lock also removes the staging left by
// runs that died.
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
    // Why the folder is not held when it cannot hold the lock file (errno).
    int unavailableReason() const { return m_unavailable; }

private:
    int m_fd = -1;
    int m_unavailable = 0;
};
