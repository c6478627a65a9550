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
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        const bool stop = RunInterruption::requested() != 0;
        if (err != EWOULDBLOCK || deadline.hasExpired() || stop) {
            ::close(fd);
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
        QThread::msleep(std::min<qint64>(50, std::max<qint64>(1, deadline.remainingTime())));
    }
}
}

namespace {
// The lock file opened: its descriptor; or, when the folder cannot hold one,
// why (unavailable); or the error that refuses the folder.
struct OpenedLock
{
    int fd = -1;
    int unavailable = 0;
    int error = 0;
};

// An existing lock is opened as it is and created only where none exists,
// so a lock that is there but cannot be opened (another user's, a link)
// fails the folder instead of passing for a folder that cannot hold one.
// Read-only is enough for flock; O_NONBLOCK so a planted FIFO cannot hang
// the open.
OpenedLock openLockFile(const QByteArray &path)
{
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0;; ++attempt) {
        const int fd = ::open(path.constData(), flags);
        if (fd >= 0)
            return {fd};
        int err = errno;
        if (err == ENOENT) {
            const int created = ::open(path.constData(), flags | O_CREAT | O_EXCL, 0666);
            if (created >= 0)
                return {created};
            err = errno;
            if (err == EEXIST && attempt < 10)
                continue;   // another run created it just now
            // No lock file and none can be made: no file can be created there
            // either. The run writes nothing and reports this reason.
            if (err == ENOENT || err == ENOTDIR || err == EACCES || err == EPERM || err == EROFS || err == ENOSPC
                || err == EDQUOT)
                return {-1, err};
        } else if (err == ENOTDIR) {
            return {-1, err};   // the folder's path is a file
        } else if (err == EACCES) {
            struct stat st
            {};
            if (::lstat(path.constData(), &st) != 0)
                return {-1, err};   // the folder itself cannot be entered
        }
        return {-1, 0, err};
    }
}

// Why an open lock file cannot serve (not a regular file); empty when it can.
QString notALockFile(int fd)
{
    struct stat st
    {};
    if (::fstat(fd, &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("Não é um arquivo comum: é %1.").arg(kindOf(st.st_mode));
    return {};
}
}

FolderLock::FolderLock(const QString &folder, int timeoutMs, const std::function<void()> &waiting)
{
    const QString base = folder.isEmpty() ? QDir::currentPath() : folder;
    const QString native = QDir::toNativeSeparators(base);
    const QByteArray path = QFile::encodeName(QDir(base).filePath(lockFileName()));
    const QString lockPath = QDir::toNativeSeparators(QFile::decodeName(path));
    auto refused = [&](const QString &reason) {
        return ExportFileError(QStringLiteral("Não foi possível reservar a pasta \"%1\" para a exportação: \"%2\". %3")
                                   .arg(native, lockPath, reason));
    };
    const OpenedLock opened = openLockFile(path);
    if (opened.unavailable) {
        m_unavailable = opened.unavailable;
        return;
    }
    if (opened.fd < 0)
        throw refused(QString::fromLocal8Bit(std::strerror(opened.error)));
    m_fd = opened.fd;
    if (const QString reason = notALockFile(m_fd); !reason.isEmpty()) {
        ::close(m_fd);
        m_fd = -1;
        throw refused(reason);
    }

    takeLock(m_fd, timeoutMs, native, waiting);
    ExportFile::removeLeftovers(base);
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}
