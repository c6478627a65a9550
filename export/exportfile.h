#pragma once
#include "data/dberror.h"
#include "export/sha256.h"
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

// A failure of an export file: the message names the full path, what failed
// (creating, writing, syncing, renaming) and the operating system's reason.
class ExportFileError : public TextError
{
public:
    explicit ExportFileError(const QString &message) : TextError(message) {}
};

// A file written to the end: its final name and path, line count, size in
// bytes and SHA-256 (lower-case hex) of its bytes.
struct GeneratedFile
{
    QString fileName;
    QString path;
    int lines = 0;
    qint64 bytes = 0;
    QByteArray sha256;
};

// Joins an integration folder and a file name: one separator is added only
// when the folder is not empty and does not already end with one.
QString joinExportPath(const QString &folder, const QString &fileName);

class ExportFileSet;

// One export file, written UTF-8 with byte-order mark and CR LF line ends.
//
// The output folder may be writable by other accounts, so nothing is opened
// by a name someone else could have planted: each file is staged in a fresh
// private directory inside the output folder (random name, mode 0700, checked
// to be ours and not a link), created there exclusively, and synced and
// closed by commit(). A file of a set waits there until the set is published;
// a file made on its own is published at once. A rename replaces whatever
// stands under the final name (a link included) without following it. Until
// then, and when the file is discarded, an earlier file of that name stays as
// it was: nothing partial ever appears under a final name.
//
// The bytes are hashed (SHA-256) as they are written, so what a manifest
// records is what went to disk, without reading the file again.
class ExportFile
{
public:
    // Staging directories are named PREFIX<host>.<pid>.<random> (for the
    // reader's sake only) and held with flock while their files are there.
    static QString stagingPrefix() { return QStringLiteral(".orbex-staging."); }
    // The error creating `fileName` in `folder` failing with `err` raises.
    static ExportFileError cannotCreate(const QString &folder, const QString &fileName, int err);

    // A file published on its own by commit().
    ExportFile(const QString &folder, const QString &fileName);
    // A file of `set`: commit() stages it, the set publishes it.
    ExportFile(ExportFileSet &set, const QString &fileName);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    void addLine(const QString &line);
    void addLine(const QByteArray &utf8);
    void commit();
    void discard();

    QString path() const { return m_path; }
    int lineCount() const { return m_lines; }
    // What commit() wrote: name, path, lines, bytes and SHA-256.
    GeneratedFile published() const;

    // Removes the staging directories directly inside `folder` that no live
    // run holds (their lock can be taken), whatever host or process id their
    // name carries. Only directories of ours that are not links are touched,
    // and in them only what is not a directory.
    static void removeLeftovers(const QString &folder);
    // Removes every staging of this process; for a process that must end at
    // once (a signal that the run did not honour).
    static void removeAllStaging();

    // Test hooks, failing as a full device would: the write of line N
    // (1-based) of every file; the last write of the Nth file made after
    // the call (1-based, also a file without lines). 0 turns a hook off.
    static void failWriteAtLine(int line);
    static void failWriteInFile(int file);

private:
    friend class ExportFileSet;
    ExportFile(ExportFileSet &set, const QString &fileName, bool ownSet);
    [[noreturn]] void fail(const char *what, int err);
    void flushBuffer();
    void release();

    std::unique_ptr<ExportFileSet> m_ownSet;   // a file made on its own
    ExportFileSet *m_set = nullptr;
    QString m_path;
    QByteArray m_fileName;   // the final name inside the folder
    int m_fd = -1;
    QByteArray m_buffer;
    Sha256 m_hash;
    qint64 m_bytes = 0;
    int m_lines = 0;
    int m_failAtLine = 0;
    bool m_failAtCommit = false;
    bool m_created = false;
    bool m_done = false;
};

// The files of one integration, published together or not at all. Each file
// is staged in one private directory of the output folder; publish() renames
// them all to their final names, one after another, then syncs the folder.
// Before that, whatever happens (an error, a stop, the set going out of
// scope), none of them appears and the folder keeps its earlier files. A
// rename that fails part-way puts back what the earlier renames replaced.
class ExportFileSet
{
public:
    explicit ExportFileSet(const QString &folder);
    ~ExportFileSet();
    ExportFileSet(const ExportFileSet &) = delete;
    ExportFileSet &operator=(const ExportFileSet &) = delete;

    QString folder() const { return m_folder; }
    // The files staged so far, in the order they were committed.
    const QList<GeneratedFile> &files() const { return m_files; }
    // The staging directory's name inside the folder (empty before the first file).
    QString stagingName() const { return QFile::decodeName(m_stagingName); }
    // The set is recorded as being published: from now on its staging (the
    // files not yet renamed, the copies of those replaced) is kept until
    // finish(), even by a process that must end at once, so that whoever
    // comes next can finish or undo the set.
    void setJournalled();
    // Renames every file to its name, then syncs the folder. A journalled
    // set keeps its staging until finish(); any other set is finished here.
    void publish();
    // Removes the staging and the copies of the replaced files.
    void finish() { release(); }
    // Leaves the staging as it is (a journalled set whose record could not
    // be completed: the next run finishes it).
    void abandon();

    // A file a journalled set recorded.
    struct RecordedFile
    {
        QString name;
        qint64 bytes = 0;
        QByteArray sha256;
    };
    enum class Recovery { Finished, Undone, Busy };
    // A set left half-published in `folder` by a run that ended between its
    // record and its last rename: finished from `staging` when every file is
    // there or already in place, else undone from the copies of the replaced
    // files. Busy when a live run still holds that staging. `note` says what
    // was done, for the record.
    static Recovery recover(const QString &folder, const QString &staging, const QList<RecordedFile> &files,
                            QString *note);

private:
    friend class ExportFile;
    // Makes the staging directory for the first file (at `path`); 0 or errno.
    int prepare(const QString &path);
    [[noreturn]] void fail(const QString &fileName, int err);
    void release();

    QString m_folder;
    QByteArray m_stagingName;   // the staging directory inside the folder
    QByteArray m_stagingPath;
    int m_folderFd = -1;
    int m_stagingFd = -1;
    QList<GeneratedFile> m_files;
    bool m_published = false;
    bool m_journalled = false;
};
