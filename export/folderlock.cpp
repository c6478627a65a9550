/*
 * Reserves an output folder by taking an exclusive flock on a file in the state folder, named
 * after the folder's device and inode. The constructor resolves the identity, prepares and checks
 * the lock file, then polls for the lock until it is free, the timeout passes or a stop is
 * requested. An unresolvable folder yields an object that holds nothing and carries an errno,
 * while other failures throw. The lock lasts as long as the object.
 */
#include "export/folderlock.h"
#include "export/exportfile.h"
#include "export/interruption.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool FolderLock::parseWaitSeconds(const QString &text, int *seconds)
{
    // Five digits are enough for the maximum and keep toInt() from overflowing. "00030" gives 30,
    // while "86401" passes here and fails the range check.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    const int value = text.toInt();
    if (value > kMaxWaitSeconds)
        return false;
    *seconds = value;
    return true;
}

int FolderLock::defaultTimeoutMs()
{
    int seconds = 30;
    // A rejected value leaves `seconds` untouched, so "45" gives 45000 ms, while "+5" or an unset
    // variable gives 30000 ms.
    parseWaitSeconds(qEnvironmentVariable("ORBEX_FOLDER_LOCK_WAIT"), &seconds);
    return seconds * 1000;
}

namespace {
// What kind of thing stands where the lock file should be.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("uma pasta");
    if (S_ISFIFO(mode))
        return QStringLiteral("um FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("um socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("um dispositivo");
    return QStringLiteral("um arquivo especial");
}
}

namespace {
// Waits for the folder's lock up to the timeout; a stop or the timeout closes
// the file and fails.
void takeLock(int &fd, int timeoutMs, const QString &native, const std::function<void()> &waiting)
{
    // Clamping matters because QDeadlineTimer takes -1 as no limit. With 0 the lock is still tried
    // once before the wait fails.
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        const bool stop = RunInterruption::requested() != 0;
        if (err != EWOULDBLOCK || deadline.hasExpired() || stop) {
            ::close(fd);
            // The constructor passes its own member here, and its destructor will not run after a
            // throw, so the descriptor must be closed on this path.
            fd = -1;
            if (err == EWOULDBLOCK && stop)
                throw RunInterrupted();
            if (err == EWOULDBLOCK)
                throw ExportFileError(
                    QStringLiteral("A pasta \"%1\" está em uso por outra exportação; tempo de espera de %2 s esgotado")
                        .arg(native)
                        .arg(timeoutMs / 1000.0));
            throw ExportFileError(QStringLiteral("Não foi possível reservar a pasta \"%1\" para a exportação: %2")
                                      .arg(native, QString::fromLocal8Bit(std::strerror(err))));
        }
        if (!told && waiting) {
            told = true;
            waiting();
        }
        // Sleeps at most 50 ms, so a stop is noticed soon, and less near the deadline: with 12 ms
        // left it sleeps 12. The 1 ms minimum prevents a busy loop.
        QThread::msleep(std::min<qint64>(50, std::max<qint64>(1, deadline.remainingTime())));
    }
}
}

namespace {
// Makes `path` and the folders above it that are missing, private to this account.
bool makePrivateFolder(const QString &path, int *err)
{
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return true;
    *err = errno ? errno : EACCES;
    return false;
}
}

QString FolderLock::stateFolder()
{
    if (const QString own = qEnvironmentVariable("ORBEX_STATE_DIR"); !own.isEmpty())
        return own;
    // systemd's StateDirectory= (/var/lib/orbex for the service).
    if (const QString service = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0); !service.isEmpty())
        return service;
    // An unset or relative value is not an absolute path and falls through to the home folder.
    if (const QString xdg = qEnvironmentVariable("XDG_STATE_HOME"); QDir::isAbsolutePath(xdg))
        return xdg + QStringLiteral("/orbex");
    return QDir::homePath() + QStringLiteral("/.local/state/orbex");
}

QString FolderLock::lockPathFor(const FolderIdentity &folder)
{
    QString key = folder.key;
    // Key "2049:131" gives the file name "folder-2049-131.lock".
    key.replace(u':', u'-');
    return stateFolder() + QStringLiteral("/locks/folder-") + key + QStringLiteral(".lock");
}

FolderLock::FolderLock(const QString &folder, int timeoutMs, const std::function<void()> &waiting)
{
    // An empty name stands for the current directory, because FolderIdentity::of() gives no key
    // for an empty string.
    const QString base = folder.isEmpty() ? QDir::currentPath() : folder;
    const QString native = QDir::toNativeSeparators(base);
    errno = 0;
    m_identity = FolderIdentity::of(base);
    if (!m_identity.valid()) {
        // Missing, not a folder, or not reachable: no file can be made there either.
        struct stat st
        {};
        // When stat() succeeds, the path exists but is not a directory, hence ENOTDIR.
        m_unavailable = ::stat(QFile::encodeName(base).constData(), &st) != 0 ? errno : ENOTDIR;
        return;
    }
    const QString lockPath = lockPathFor(m_identity);
    auto refused = [&](const QString &reason) {
        return ExportFileError(QStringLiteral("Não foi possível reservar a pasta \"%1\" para a exportação: \"%2\". %3")
                                   .arg(native, QDir::toNativeSeparators(lockPath), reason));
    };
    int err = 0;
    const QString locks = QFileInfo(lockPath).absolutePath();
    if (!makePrivateFolder(locks, &err))
        throw refused(QString::fromLocal8Bit(std::strerror(err)));
    ::chmod(QFile::encodeName(locks).constData(), 0700);
    // Mode 0600 whatever the umask: no other account can open it, so none
    // can hold it. O_NONBLOCK so a planted FIFO cannot hang the open.
    m_fd =
        ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw refused(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st
    {};
    // The checks use the open descriptor rather than the path, so the file examined is the one
    // that gets locked. Ownership is tested before the mode: an own file with mode 0644 is
    // tightened to 0600 and accepted.
    QString reason;
    if (::fstat(m_fd, &st) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        reason = QStringLiteral("Não é um arquivo comum: é %1.").arg(kindOf(st.st_mode));
    else if (st.st_uid != ::geteuid())
        reason = QStringLiteral("O arquivo pertence a outro usuário.");
    else if ((st.st_mode & 077) != 0 && ::fchmod(m_fd, 0600) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (!reason.isEmpty()) {
        ::close(m_fd);
        m_fd = -1;
        throw refused(reason);
    }
    takeLock(m_fd, timeoutMs, native, waiting);
}

FolderLock::~FolderLock()
{
    // The descriptor is -1 when the folder was unavailable, leaving nothing to release.
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}
