#pragma once
#include "export/folderidentity.h"
#include <QString>
#include <functional>

// Holds an output folder for one integration of a run: a second run (another
// process, or the console and the command line) waits up to the timeout,
// then fails that integration with a clear message.
//
// The lock is an advisory lock (flock) on a file of the folder's identity
// (device and inode) under this account's state folder, mode 0600: the
// receiver's folder holds nothing of ours, and no other account can open,
// let alone hold, the lock. No run ever removes that file, so a waiting run
// takes the lock as soon as the holder releases it; the system releases it
// when the holder dies. A lock file that cannot be opened or made, is not a
// regular file or is another account's fails the folder (ExportFileError
// naming the lock and the reason). A folder that cannot be found (missing,
// not a folder) is not held: `unavailableReason()` then says why, and the
// run writes nothing there.
class FolderLock
{
public:
    // ORBEX_STATE_DIR, else systemd's STATE_DIRECTORY (/var/lib/orbex for
    // the service), else $XDG_STATE_HOME/orbex or ~/.local/state/orbex.
    static QString stateFolder();
    static QString lockPathFor(const FolderIdentity &folder);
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
    // The folder held, as the lock found it.
    const FolderIdentity &identity() const { return m_identity; }
    // Why the folder is not held when it cannot hold the lock file (errno).
    int unavailableReason() const { return m_unavailable; }

private:
    FolderIdentity m_identity;
    int m_fd = -1;
    int m_unavailable = 0;
};
