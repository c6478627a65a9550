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

FolderLock::FolderLock(const QString &folder, int timeoutMs, const std::function<void()> &waiting)
{
    const QString base = folder.isEmpty() ? QDir::currentPath() : folder;
    const QString native = QDir::toNativeSeparators(base);
    const QByteArray path = QFile::encodeName(QDir(base).filePath(lockFileName()));
    // Read-only is enough for flock; O_NONBLOCK so a planted FIFO cannot hang the open.
    m_fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR || err == EACCES || err == EROFS || err == ENOSPC)
            return;
        throw ExportFileError(QStringLiteral("Não foi possível reservar a pasta \"%1\" para a exportação: \"%2\". %3")
                                  .arg(native, QDir::toNativeSeparators(QFile::decodeName(path)),
                                       QString::fromLocal8Bit(std::strerror(err))));
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw ExportFileError(QStringLiteral("Não foi possível reservar a pasta \"%1\" para a exportação: \"%2\" não é um arquivo comum")
                                  .arg(native, QDir::toNativeSeparators(QFile::decodeName(path))));
    }

    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    bool told = false;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        const bool stop = RunInterruption::requested() != 0;
        if (err != EWOULDBLOCK || deadline.hasExpired() || stop) {
            ::close(m_fd);
            m_fd = -1;
            if (err == EWOULDBLOCK && stop)
                throw RunInterrupted();
            if (err == EWOULDBLOCK)
                throw ExportFileError(QStringLiteral("A pasta \"%1\" está em uso por outra exportação; tempo de espera de %2 s esgotado")
                                          .arg(native).arg(timeoutMs / 1000.0));
            throw ExportFileError(QStringLiteral("Não foi possível reservar a pasta \"%1\" para a exportação: %2")
                                      .arg(native, QString::fromLocal8Bit(std::strerror(err))));
        }
        if (!told && waiting) {
            told = true;
            waiting();
        }
        QThread::msleep(std::min<qint64>(50, std::max<qint64>(1, deadline.remainingTime())));
    }
    ExportFile::removeLeftovers(base);
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}
