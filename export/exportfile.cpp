/*
 * Writes export files into a staging directory inside the target folder and gives them their final
 * names only once they are complete. An ExportFile buffers, hashes and writes its lines; commit
 * syncs the staged file and hands it to its ExportFileSet, whose publish renames the whole set or
 * puts the earlier files back. A file made without a set gets one of its own, published by commit.
 * A lock on the staging directory marks a live run, and recover and removeLeftovers try it before
 * touching what another run left. A list guarded by a mutex lets removeAllStaging clean up by
 * path, without the set objects.
 */
#include "export/exportfile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Test hooks.
int g_failAtLine = 0;
int g_failInFile = 0, g_filesMade = 0;
constexpr qsizetype kBufferSize = qsizetype(64) * 1024;

// Staging directories of this process, for an exit that cannot wait.
struct StagedEntry
{
    // Only compared, to find the entry again; the set is never reached through it.
    const ExportFileSet *owner;
    // The full path, because removeAllStaging works without the set's descriptors.
    QByteArray directory;
    bool journalled = false;   // its set is recorded as being published: kept
};
std::mutex g_stagedMutex;
std::vector<StagedEntry> g_staged;

// Drops the record only; the directory on disk is the caller's business.
void forget(const ExportFileSet *owner)
{
    std::lock_guard guard(g_stagedMutex);
    std::erase_if(g_staged, [owner](const StagedEntry &e) { return e.owner == owner; });
}

QString osReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The tag becomes part of a directory name, so a slash in it would split the path.
QByteArray hostTag()
{
    QByteArray host = QSysInfo::machineHostName().toUtf8();
    host.replace('/', '_');
    return host;
}

// Leaves -1 behind, so closing twice does nothing and cannot hit a descriptor number that was
// since given to another file.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Inode numbers repeat across devices; only the pair identifies a file.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `name` inside `parent` as a directory of ours that is not a link.
int openOwnDirectory(int parent, const char *name, int *err)
{
    struct stat before
    {
    }, after{};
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
    // The name could have been given to another directory between the first look and the open; the
    // descriptor must be the very one that was checked.
    if (::fstat(fd, &after) != 0 || !sameFile(before, after)) {
        ::close(fd);
        *err = EPERM;
        return -1;
    }
    return fd;
}

// Reads the whole list before returning, so callers can unlink while going through it. A directory
// that cannot be read gives an empty list, the same as an empty one.
QList<QByteArray> entryNames(int directoryFd)
{
    QList<QByteArray> names;
    // closedir closes the descriptor it was given; the duplicate keeps the caller's open, and with
    // it any lock held through it.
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

// "out" with "a.txt" gives "out/a.txt", "out/" gets no second separator, and an empty folder
// leaves the bare name, relative to the current directory.
QString joinExportPath(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(QDir::separator()) || folder.endsWith(u'/'))
        return folder + fileName;
    return folder + QDir::separator() + fileName;
}

// Reaches only files made afterwards, since the constructor copies the number; 0 turns it off.
void ExportFile::failWriteAtLine(int line)
{
    g_failAtLine = line;
}

// Restarts the count, so the next file made is number 1.
void ExportFile::failWriteInFile(int file)
{
    g_failInFile = file;
    g_filesMade = 0;
}

ExportFile::ExportFile(const QString &folder, const QString &fileName)
    : ExportFile(*new ExportFileSet(folder), fileName, true)
{
}

ExportFile::ExportFile(ExportFileSet &set, const QString &fileName) : ExportFile(set, fileName, false) {}

ExportFile::ExportFile(ExportFileSet &set, const QString &fileName, bool ownSet)
    : m_ownSet(ownSet ? &set : nullptr), m_set(&set), m_path(joinExportPath(set.folder(), fileName)),
      m_fileName(QFile::encodeName(fileName))
{
    m_failAtLine = g_failAtLine;
    // Files are counted only while the hook is set. With 2, the first file raises the count to 1
    // and commits as usual, and the second matches and fails in commit.
    m_failAtCommit = g_failInFile > 0 && ++g_filesMade == g_failInFile;
    // A name that walks out of the folder would write where nobody chose.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        fail("create", EINVAL);
    // The first file of a set makes the staging here; for later ones this returns 0 at once.
    if (const int err = set.prepare(m_path))
        fail("create", err);
    // O_EXCL refuses a name already staged in this set. m_created is then still false, so the
    // cleanup in fail leaves the earlier file of that name alone.
    m_fd =
        ::openat(set.m_stagingFd, m_fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0)
        fail("create", errno);
    m_created = true;
    m_buffer.reserve(kBufferSize);
    // The UTF-8 byte order mark goes through the buffer like any text, so it counts in the size
    // and the hash but not in the lines.
    m_buffer.append("\xEF\xBB\xBF", 3);
}

ExportFile::~ExportFile()
{
    // A file that was never committed leaves nothing behind, also when an exception unwinds past
    // it.
    if (!m_done)
        discard();
}

ExportFileError ExportFile::cannotCreate(const QString &folder, const QString &fileName, int err)
{
    const QString path = QDir::toNativeSeparators(QFileInfo(joinExportPath(folder, fileName)).absoluteFilePath());
    return ExportFileError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(path, osReason(err)));
}

// Does not return. The error number comes in as an argument because the system calls in release
// may overwrite errno.
void ExportFile::fail(const char *what, int err)
{
    const QString path = QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath());
    QString text;
    if (std::strcmp(what, "write") == 0)
        text = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2");
    else if (std::strcmp(what, "sync") == 0)
        text = QStringLiteral("Não foi possível gravar em disco o arquivo \"%1\": %2");
    else if (std::strcmp(what, "rename") == 0)
        text = QStringLiteral("Não foi possível renomear o arquivo preparado para \"%1\": %2");
    else
        text = QStringLiteral("Não foi possível criar o arquivo \"%1\": %2");
    release();
    throw ExportFileError(text.arg(path, osReason(err)));
}

void ExportFile::flushBuffer()
{
    // Hashed and counted once per buffer, before the loop, because write may take the bytes in
    // several parts.
    m_hash.addData(m_buffer);
    m_bytes += m_buffer.size();
    const char *p = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("write", errno);
        }
        // A short write is no error: of 65536 bytes, 40000 may be taken, and the next turn offers
        // the remaining 25536.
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
    if (m_failAtLine > 0 && m_lines == m_failAtLine)
        fail("write", ENOSPC);
    m_buffer.append(utf8);
    m_buffer.append("\r\n", 2);
    // Checked after the line is added, so the buffer can pass the limit by part of a line and a
    // line is never split between flushes.
    if (m_buffer.size() >= kBufferSize)
        flushBuffer();
}

// The order matters: everything is written, synced and closed before the set hears of the file, so
// publish only renames files whose contents have reached the disk.
void ExportFile::commit()
{
    if (m_failAtCommit)
        fail("write", ENOSPC);
    flushBuffer();
    if (::fsync(m_fd) != 0)
        fail("sync", errno);
    const int fd = m_fd;
    // Cleared before the close, so the release inside fail does not close the same descriptor
    // again.
    m_fd = -1;
    if (::close(fd) != 0)   // a network file system may report a lost write here
        fail("write", errno);
    // From here release no longer unlinks the staged file; it belongs to the set.
    m_done = true;
    m_set->m_files << published();
    if (m_ownSet)
        m_ownSet->publish();
}

GeneratedFile ExportFile::published() const
{
    return {QFile::decodeName(m_fileName), m_path, m_lines, m_bytes, m_hash.hexResult()};
}

void ExportFile::discard()
{
    release();
}

// Can be called repeatedly: the descriptor is -1 and m_done is true after the first time, so the
// destructor adds nothing after a failure.
void ExportFile::release()
{
    closeFd(m_fd);
    // Only a file this object created: another of the same name stays.
    if (!m_done && m_created && m_set->m_stagingFd >= 0)
        ::unlinkat(m_set->m_stagingFd, m_fileName.constData(), 0);
    m_done = true;
    // A file on its own takes its staging with it.
    if (m_ownSet)
        m_ownSet->release();
}

ExportFileSet::ExportFileSet(const QString &folder) : m_folder(folder) {}

ExportFileSet::~ExportFileSet()
{
    release();
}

// Returns 0 or an errno value. When a step fails, what was already opened or made stays recorded
// in the members, and release clears it.
int ExportFileSet::prepare(const QString &path)
{
    if (m_stagingFd >= 0)
        return 0;
    const QByteArray folderPath = QFile::encodeName(QFileInfo(path).absolutePath());
    m_folderFd = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        return errno;
    // Host web1 and process 4321 give the prefix followed by "web1.4321.XXXXXX"; mkdtemp replaces
    // the X's in this same buffer, so afterwards it holds the real path.
    QByteArray pattern = folderPath + '/' + QFile::encodeName(ExportFile::stagingPrefix()) + hostTag() + '.'
        + QByteArray::number(QCoreApplication::applicationPid()) + ".XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return errno;
    m_stagingName = pattern.mid(pattern.lastIndexOf('/') + 1);
    {
        // Listed before the open and the lock, so removeAllStaging knows the directory even if one
        // of those fails.
        std::lock_guard guard(g_stagedMutex);
        g_staged.push_back({this, pattern});
    }
    int err = 0;
    const int fd = openOwnDirectory(m_folderFd, m_stagingName.constData(), &err);
    if (fd < 0)
        return err;
    // Held until the staging goes: a later run removes only staging whose
    // lock it can take, so a live run's is never touched.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close can change errno.
        err = errno;
        ::close(fd);
        return err;
    }
    m_stagingFd = fd;
    return 0;
}

namespace {
// Where publish() keeps the file that the rename of file `i` replaces.
QByteArray savedName(qsizetype i)
{
    return ".replaced." + QByteArray::number(i);
}

// Test hook: ORBEX_TEST_SIGNAL_AFTER_RENAME=N[:KILL|:TERM] sends this process
// the signal (SIGKILL by default) right after the Nth rename of a set.
void signalAfterRename(qsizetype renamed)
{
    // Read once per process. "2:TERM" sends SIGTERM after the second rename and a plain "2" sends
    // SIGKILL; text that is no number reads as 0, which never matches because the count starts at
    // 1.
    static const QByteArray hook = qgetenv("ORBEX_TEST_SIGNAL_AFTER_RENAME");
    if (hook.isEmpty())
        return;
    const QList<QByteArray> parts = hook.split(':');
    if (parts.first().toLongLong() != renamed)
        return;
    ::kill(::getpid(), parts.value(1) == "TERM" ? SIGTERM : SIGKILL);
}

// A missing entry and a symbolic link both give false, even if the link points to a regular file.
bool isRegularAt(int dirFd, const char *name)
{
    struct stat st
    {};
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Whether the regular file `name` in `dirFd` has these bytes.
bool holdsBytes(int dirFd, const QByteArray &name, qint64 bytes, const QByteArray &sha256)
{
    // O_NONBLOCK keeps the open from waiting for a writer if the name is a pipe; the type check
    // below then turns it down.
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {};
    // The size is compared first, so a file of another length is never read through for its hash.
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == bytes;
    if (same) {
        Sha256 hash;
        qint64 read = 0;
        int err = 0;
        same = hash.addFile(fd, &read, &err) && hash.hexResult() == sha256;
    }
    ::close(fd);
    return same;
}

// Removes one level only: a subdirectory inside is not unlinked, and the directory then stays
// because it is not empty.
void removeDirectory(int folderFd, int dirFd, const QByteArray &name)
{
    for (const QByteArray &entry : entryNames(dirFd))
        ::unlinkat(dirFd, entry.constData(), 0);
    ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR);
}
}

// After this, publish leaves the staging and its lock in place, and removeAllStaging passes it
// over, until release or abandon.
void ExportFileSet::setJournalled()
{
    m_journalled = true;
    std::lock_guard guard(g_stagedMutex);
    for (StagedEntry &e : g_staged)
        if (e.owner == this)
            e.journalled = true;
}

// Lets go without deleting: the staging stays on disk and closing its descriptor gives up the
// lock, so recover can take it. With the members cleared, the destructor's release finds nothing
// to remove.
void ExportFileSet::abandon()
{
    closeFd(m_stagingFd);
    closeFd(m_folderFd);
    m_stagingName.clear();
    forget(this);
}

// Settles a set whose publishing stopped part-way. If every recorded file is either still staged
// or already in the folder with its recorded bytes, the remaining renames are done; otherwise the
// earlier files are put back. `files` must be in the order publish had them, because the saved
// files are named by position.
ExportFileSet::Recovery ExportFileSet::recover(const QString &folder, const QString &staging,
                                               const QList<RecordedFile> &files, QString *note)
{
    const QByteArray stagingName = QFile::encodeName(staging);
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        *note = QStringLiteral("a pasta não pôde ser aberta: %1").arg(osReason(errno));
        // Nothing has been touched at this point, nor at the other Busy return.
        return Recovery::Busy;
    }
    int err = 0, stagingFd = -1;
    // A name that fails these checks is treated like a staging that is gone: stagingFd stays -1
    // and only the folder's contents decide.
    if (!stagingName.isEmpty() && !stagingName.contains('/')
        && stagingName.startsWith(QFile::encodeName(ExportFile::stagingPrefix()))) {
        stagingFd = openOwnDirectory(folderFd, stagingName.constData(), &err);
        // A live run holds its staging until its set is recorded in full.
        if (stagingFd >= 0 && ::flock(stagingFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(stagingFd);
            ::close(folderFd);
            *note = QStringLiteral("em publicação por outra exportação");
            return Recovery::Busy;
        }
    }
    QList<QByteArray> names;
    QList<bool> staged, inPlace;
    bool canFinish = true;
    // With three files and a stop after the first rename, staged is false, true, true and inPlace
    // true, false, false: the set can finish, and two renames remain.
    for (const RecordedFile &f : files) {
        names << QFile::encodeName(f.name);
        staged << (stagingFd >= 0 && isRegularAt(stagingFd, names.last().constData()));
        // The folder is checked only for files no longer staged, since a file still in staging has
        // not been renamed yet.
        inPlace << (!staged.last() && holdsBytes(folderFd, names.last(), f.bytes, f.sha256));
        canFinish = canFinish && (staged.last() || inPlace.last());
    }
    int renamed = 0, restored = 0, removed = 0;
    if (canFinish) {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (staged[i] && ::renameat(stagingFd, names[i].constData(), folderFd, names[i].constData()) == 0)
                ++renamed;
    } else {
        for (qsizetype i = 0; i < names.size(); ++i) {
            // A saved link exists also for a file the stopped run had not renamed yet. Both names
            // then lead to one file, renameat changes nothing, and the spare link goes with the
            // staging.
            if (stagingFd >= 0 && isRegularAt(stagingFd, savedName(i).constData())) {
                if (::renameat(stagingFd, savedName(i).constData(), folderFd, names[i].constData()) == 0)
                    ++restored;
            } else if (inPlace[i] && ::unlinkat(folderFd, names[i].constData(), 0) == 0) {
                ++removed;   // new, with no earlier file of its name
            }
        }
    }
    ::fsync(folderFd);
    // Comes after the folder is synced, because the staging may hold the only remaining link to a
    // replaced file.
    if (stagingFd >= 0) {
        removeDirectory(folderFd, stagingFd, stagingName);
        ::close(stagingFd);
    }
    ::close(folderFd);
    if (canFinish) {
        *note =
            QStringLiteral("concluída por uma exportação seguinte: %1 de %2 arquivo(s) ainda em preparo renomeado(s)")
                .arg(renamed)
                .arg(files.size());
        return Recovery::Finished;
    }
    *note = QStringLiteral("desfeita por uma exportação seguinte: %1 arquivo(s) anterior(es) reposto(s), %2 novo(s) "
                           "removido(s)%3")
                .arg(restored)
                .arg(removed)
                .arg(stagingFd < 0 ? QStringLiteral(" (a pasta de preparo não existia mais)") : QString());
    return Recovery::Undone;
}

// Does not return. The release here deletes the saved links too, so publish must put the earlier
// files back before calling it.
void ExportFileSet::fail(const QString &fileName, int err)
{
    const QString path = QDir::toNativeSeparators(QFileInfo(joinExportPath(m_folder, fileName)).absoluteFilePath());
    release();
    throw ExportFileError(
        QStringLiteral("Não foi possível renomear o arquivo preparado para \"%1\": %2").arg(path, osReason(err)));
}

// Works in three passes: check every name, link what will be replaced, then rename. A set that is
// empty or already published is left as it is.
void ExportFileSet::publish()
{
    if (m_published || m_files.isEmpty())
        return;
    QList<QByteArray> names;
    QList<bool> existed, saved;
    // A folder under a final name cannot be replaced: found now, before
    // anything is renamed.
    for (const GeneratedFile &f : std::as_const(m_files)) {
        names << QFile::encodeName(f.fileName);
        struct stat st
        {};
        // Links are not followed, so a symbolic link to a folder is no directory here; the rename
        // replaces the link itself.
        const bool there = ::fstatat(m_folderFd, names.last().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (there && S_ISDIR(st.st_mode))
            fail(f.fileName, EISDIR);
        existed << there;
    }
    // What each rename replaces is kept (a second link, no copy) until all
    // are done, so a rename that fails part-way can put the set back.
    for (qsizetype i = 0; i < names.size(); ++i)
        saved << (existed[i]
                  && ::linkat(m_folderFd, names[i].constData(), m_stagingFd, savedName(i).constData(), 0) == 0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The staging lies inside the folder, so each rename stays on one file system and swaps
        // the name in one step without copying.
        if (::renameat(m_stagingFd, names[i].constData(), m_folderFd, names[i].constData()) != 0) {
            // The renames and unlinks that undo the set would overwrite errno.
            const int err = errno;
            // If the third file fails, i is 2 and files 0 and 1 are undone: one with a saved link
            // gets its old file back, one whose name was free is removed.
            for (qsizetype j = 0; j < i; ++j) {
                if (saved[j])
                    ::renameat(m_stagingFd, savedName(j).constData(), m_folderFd, names[j].constData());
                else if (!existed[j])
                    ::unlinkat(m_folderFd, names[j].constData(), 0);
            }
            fail(m_files[i].fileName, err);
        }
        signalAfterRename(i + 1);
    }
    ::fsync(m_folderFd);   // the new names survive a power loss
    m_published = true;
    // A recorded set keeps its staging and lock, so recover in another run answers Busy until this
    // one lets go.
    if (!m_journalled)
        release();
}

void ExportFileSet::release()
{
    // The staging has to be emptied while its descriptor is open, and its directory removed while
    // the folder's is, which fixes the order of the steps here.
    if (m_stagingFd >= 0) {
        // Only our own files are in it: those never published, and the
        // files the renames replaced.
        for (const QByteArray &entry : entryNames(m_stagingFd))
            ::unlinkat(m_stagingFd, entry.constData(), 0);
    }
    closeFd(m_stagingFd);
    if (m_folderFd >= 0 && !m_stagingName.isEmpty())
        ::unlinkat(m_folderFd, m_stagingName.constData(), AT_REMOVEDIR);
    m_stagingName.clear();
    closeFd(m_folderFd);
    // Last, so removeAllStaging still knows the directory until it has been dealt with.
    forget(this);
}

void ExportFile::removeAllStaging()
{
    std::lock_guard guard(g_stagedMutex);
    for (const StagedEntry &e : g_staged) {
        // A set being published stays for the next run to finish or undo.
        if (e.journalled)
            continue;
        // Entries are unlinked through the open directory, so the path is resolved only once for
        // all of them.
        if (DIR *dir = ::opendir(e.directory.constData())) {
            while (const dirent *d = ::readdir(dir)) {
                if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                    ::unlinkat(::dirfd(dir), d->d_name, 0);
            }
            ::closedir(dir);
        }
        ::rmdir(e.directory.constData());
    }
    // Also forgets the recorded sets that were passed over; their directories stay on disk.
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
        // Plain files, links and other users' directories that happen to carry the prefix end up
        // here and are left alone.
        if (dirFd < 0)
            continue;
        // The lock belongs to each separate open of the directory, so this also fails for a
        // staging that a set in this same process holds. It does not wait.
        if (::flock(dirFd, LOCK_EX | LOCK_NB) == 0) {
            for (const QByteArray &entry : entryNames(dirFd)) {
                struct stat st
                {};
                // A subdirectory is left, and the removal of the staging below then fails and
                // leaves that too.
                if (::fstatat(dirFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
                    ::unlinkat(dirFd, entry.constData(), 0);
            }
            ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR);
        }
        ::close(dirFd);
    }
    ::close(folderFd);
}
