#pragma once
#include <QFile>
#include <QString>
#include <memory>
#include <stdexcept>

// A failure of an export file: the message names the full path and the
// operating system's reason.
class ExportFileError : public std::runtime_error
{
public:
    explicit ExportFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Joins an integration folder and a file name: one separator is added only
// when the folder is not empty and does not already end with one.
QString joinExportPath(const QString &folder, const QString &fileName);

// One export file, written UTF-8 with byte-order mark and CR LF line ends.
// Lines go to a staged file in a hidden folder inside the output folder
// (same volume), so a collector that takes every file of the output folder
// never sees a half-written file; commit() flushes it to disk and renames it
// over the final name, replacing an existing file. Destroyed uncommitted,
// the staged file is removed.
class ExportFile
{
public:
    static QString stagingFolderName() { return QStringLiteral(".orbex-staging"); }

    ExportFile(const QString &folder, const QString &fileName);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    void addLine(const QString &line);
    void commit();
    void discard();
    // Removes a regular file already standing under the final name.
    void removeFinal();

    QString path() const { return m_path; }
    int lineCount() const { return m_lines; }

    // Test hook: fail the write of line N (1-based) as a full device would.
    static void failWriteAtLine(int line);

private:
    [[noreturn]] void fail(const QString &reason);
    void writeBytes(const QByteArray &bytes);

    QString m_path;
    QString m_staged;
    QString m_stagingDir;
    std::unique_ptr<QFile> m_file;
    int m_lines = 0;
    bool m_done = false;
};
