#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>

// A failure of an export file: the message names the full path, what failed
// (creating, writing, syncing, renaming) and the operating system's reason.
class ExportFileError : public std::runtime_error
{
public:
    explicit ExportFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Joins an integration folder and a file name: one separator is added only
// when the folder is not empty and does not already end with one.
QString joinExportPath(const QString &folder, const QString &fileName);

// One export file, written UTF-8 with byte-order mark and CR LF line ends.
//
// The output folder may be writable by other accounts, so nothing is opened
// by a name someone else could have planted: each file is staged in a fresh
// private directory inside the output folder (random name, mode 0700, checked
// to be ours and not a link), created there exclusively, and commit() syncs it
// and renames it over the final name in one step. A rename replaces whatever
// stands under the final name (a link included) without following it. Until
// then, and when the file is discarded, an earlier file of that name stays as
// it was: nothing partial ever appears under a final name.
class ExportFile
{
public:
    // Staging directories are named PREFIX<host>.<pid>.<random> (for the
    // reader's sake only) and held with flock while their file is open.
    static QString stagingPrefix() { return QStringLiteral(".orbex-staging."); }
    // The error creating `fileName` in `folder` failing with `err` raises.
    static ExportFileError cannotCreate(const QString &folder, const QString &fileName, int err);

    ExportFile(const QString &folder, const QString &fileName);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    void addLine(const QString &line);
    void addLine(const QByteArray &utf8);
    void commit();
    void discard();

    QString path() const { return m_path; }
    int lineCount() const { return m_lines; }

    // Removes the staging directories directly inside `folder` that no live
    // run holds (their lock can be taken), whatever host or process id their
    // name carries. Only directories of ours that are not links are touched,
    // and in them only what is not a directory.
    static void removeLeftovers(const QString &folder);
    // Removes the staging of every file still open in this process; for a
    // process that must end at once (a signal that the run did not honour).
    static void removeAllStaging();

    // Test hook: fail the write of line N (1-based) as a full device would.
    static void failWriteAtLine(int line);

private:
    [[noreturn]] void fail(const char *what, int err);
    void flushBuffer();
    void release(bool removeStaged);

    QString m_path;
    QByteArray m_fileName;      // the final name inside the folder
    QByteArray m_stagingName;   // the staging directory inside the folder
    int m_folderFd = -1;
    int m_stagingFd = -1;
    int m_fd = -1;
    QByteArray m_buffer;
    int m_lines = 0;
    bool m_done = false;
};
