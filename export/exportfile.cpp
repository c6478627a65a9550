#include "export/exportfile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
int g_failAtLine = 0;
constexpr qsizetype kBufferSize = 64 * 1024;

// Staging of the files open in this process, for an exit that cannot wait.
struct StagedEntry
{
    const ExportFile *owner;
    QByteArray directory, file;
};
std::mutex g_stagedMutex;
std::vector<StagedEntry> g_staged;

void forget(const ExportFile *owner)
{
    std::lock_guard guard(g_stagedMutex);
    std::erase_if(g_staged, [owner](const StagedEntry &e) { return e.owner == owner; });
}

QString osReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray hostTag()
{
    QByteArray host = QSysInfo::machineHostName().toUtf8();
    host.replace('/', '_');
    return host;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `name` inside `parent` as a directory of ours that is not a link.
int openOwnDirectory(int parent, const char *name, int *err)
{
    struct stat before {}, after {};
    if (::fstatat(parent, name, &before, AT_SYMLINK_NOFOLLOW) != 0) {
        *err = errno;
        return -1;
    }
    if (!S_ISDIR(before.st_mode) || before.st_uid != ::geteuid()) {
        *err = EPERM;
        return -1;
    }
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    if (::fstat(fd, &after) != 0 || !sameFile(before, after)) {
        ::close(fd);
        *err = EPERM;
        return -1;
    }
    return fd;
}

QList<QByteArray> entryNames(int directoryFd)
{
    QList<QByteArray> names;
    const int fd = ::dup(directoryFd);
    if (fd < 0)
        return names;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    }
    ::closedir(dir);
    return names;
}
}

QString joinExportPath(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(QDir::separator()) || folder.endsWith(u'/'))
        return folder + fileName;
    return folder + QDir::separator() + fileName;
}

void ExportFile::failWriteAtLine(int line)
{
    g_failAtLine = line;
}

ExportFile::ExportFile(const QString &folder, const QString &fileName)
    : m_path(joinExportPath(folder, fileName)), m_fileName(QFile::encodeName(fileName))
{
    // A name that walks out of the folder would write where nobody chose.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        fail("create", EINVAL);

    const QByteArray folderPath = QFile::encodeName(QFileInfo(m_path).absolutePath());
    m_folderFd = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        fail("create", errno);

    QByteArray pattern = folderPath + '/' + QFile::encodeName(stagingPrefix()) + hostTag() + '.'
                         + QByteArray::number(QCoreApplication::applicationPid()) + ".XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("create", errno);
    m_stagingName = pattern.mid(pattern.lastIndexOf('/') + 1);
    {
        std::lock_guard guard(g_stagedMutex);
        g_staged.push_back({this, pattern, pattern + '/' + m_fileName});
    }
    int err = 0;
    m_stagingFd = openOwnDirectory(m_folderFd, m_stagingName.constData(), &err);
    if (m_stagingFd < 0)
        fail("create", err);
    // Held until the staging goes: a later run removes only staging whose
    // lock it can take, so a live run's is never touched.
    if (::flock(m_stagingFd, LOCK_EX | LOCK_NB) != 0)
        fail("create", errno);
    m_fd = ::openat(m_stagingFd, m_fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0)
        fail("create", errno);
    m_buffer.reserve(kBufferSize);
    m_buffer.append("\xEF\xBB\xBF", 3);
}

ExportFile::~ExportFile()
{
    if (!m_done)
        discard();
}

ExportFileError ExportFile::cannotCreate(const QString &folder, const QString &fileName, int err)
{
    const QString path = QDir::toNativeSeparators(QFileInfo(joinExportPath(folder, fileName)).absoluteFilePath());
    return ExportFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, osReason(err)));
}

void ExportFile::fail(const char *what, int err)
{
    const QString path = QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath());
    QString text;
    if (std::strcmp(what, "write") == 0)
        text = QStringLiteral("Cannot write file \"%1\". %2");
    else if (std::strcmp(what, "sync") == 0)
        text = QStringLiteral("Cannot sync file \"%1\" to disk. %2");
    else if (std::strcmp(what, "rename") == 0)
        text = QStringLiteral("Cannot rename the staged file to \"%1\". %2");
    else
        text = QStringLiteral("Cannot create file \"%1\". %2");
    release(true);
    throw ExportFileError(text.arg(path, osReason(err)));
}

void ExportFile::flushBuffer()
{
    const char *p = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("write", errno);
        }
        p += n;
        left -= n;
    }
    m_buffer.clear();
}

void ExportFile::addLine(const QString &line)
{
    addLine(line.toUtf8());
}

void ExportFile::addLine(const QByteArray &utf8)
{
    ++m_lines;
    if (g_failAtLine > 0 && m_lines == g_failAtLine)
        fail("write", ENOSPC);
    m_buffer.append(utf8);
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= kBufferSize)
        flushBuffer();
}

void ExportFile::commit()
{
    flushBuffer();
    if (::fsync(m_fd) != 0)
        fail("sync", errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)   // a network file system may report a lost write here
        fail("write", errno);
    if (::renameat(m_stagingFd, m_fileName.constData(), m_folderFd, m_fileName.constData()) != 0)
        fail("rename", errno);
    ::fsync(m_folderFd);   // the new name survives a power loss
    release(false);
}

void ExportFile::discard()
{
    release(true);
}

void ExportFile::release(bool removeStaged)
{
    m_done = true;
    closeFd(m_fd);
    if (m_stagingFd >= 0 && removeStaged)
        ::unlinkat(m_stagingFd, m_fileName.constData(), 0);
    closeFd(m_stagingFd);
    if (m_folderFd >= 0 && !m_stagingName.isEmpty())
        ::unlinkat(m_folderFd, m_stagingName.constData(), AT_REMOVEDIR);
    closeFd(m_folderFd);
    forget(this);
}

void ExportFile::removeAllStaging()
{
    std::lock_guard guard(g_stagedMutex);
    for (const StagedEntry &e : g_staged) {
        ::unlink(e.file.constData());
        ::rmdir(e.directory.constData());
    }
    g_staged.clear();
}

void ExportFile::removeLeftovers(const QString &folder)
{
    const int folderFd = ::open(QFile::encodeName(folder.isEmpty() ? QDir::currentPath() : folder).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    // Host names and process ids repeat (containers, where the tool is often
    // process 1), so the name tells nothing: a staging whose lock can be
    // taken has no live run behind it.
    const QByteArray prefix = QFile::encodeName(stagingPrefix());
    for (const QByteArray &name : entryNames(folderFd)) {
        if (!name.startsWith(prefix))
            continue;
        int err = 0;
        const int dirFd = openOwnDirectory(folderFd, name.constData(), &err);
        if (dirFd < 0)
            continue;
        if (::flock(dirFd, LOCK_EX | LOCK_NB) == 0) {
            for (const QByteArray &entry : entryNames(dirFd)) {
                struct stat st {};
                if (::fstatat(dirFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
                    ::unlinkat(dirFd, entry.constData(), 0);
            }
            ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR);
        }
        ::close(dirFd);
    }
    ::close(folderFd);
}
