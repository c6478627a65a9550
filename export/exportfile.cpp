#include "export/exportfile.h"
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_failAtLine = 0;

QString osReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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
    : m_path(joinExportPath(folder, fileName))
{
    const QFileInfo target(m_path);
    m_stagingDir = QDir(target.absolutePath()).filePath(stagingFolderName());
    if (!QFileInfo(target.absolutePath()).isDir())
        fail(osReason(ENOENT));
    if (!QDir().mkpath(m_stagingDir))
        fail(osReason(errno ? errno : EACCES));
    m_staged = QDir(m_stagingDir).filePath(QStringLiteral("%1.%2.tmp").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    m_file = std::make_unique<QFile>(m_staged);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString reason = m_file->errorString();
        m_file.reset();
        fail(reason);
    }
    writeBytes(QByteArray("\xEF\xBB\xBF", 3));
}

ExportFile::~ExportFile()
{
    if (!m_done)
        discard();
}

void ExportFile::fail(const QString &reason)
{
    throw ExportFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()), reason));
}

void ExportFile::writeBytes(const QByteArray &bytes)
{
    if (m_file->write(bytes) != bytes.size())
        fail(m_file->errorString());
}

void ExportFile::addLine(const QString &line)
{
    ++m_lines;
    if (g_failAtLine > 0 && m_lines == g_failAtLine)
        fail(osReason(ENOSPC));
    QByteArray bytes = line.toUtf8();
    bytes.append("\r\n", 2);
    writeBytes(bytes);
}

void ExportFile::commit()
{
    if (!m_file->flush())
        fail(m_file->errorString());
    if (::fsync(m_file->handle()) != 0)
        fail(osReason(errno));
    m_file->close();
    if (m_file->error() != QFile::NoError)
        fail(m_file->errorString());
    // rename(2) replaces an existing file atomically; QFile::rename would not.
    if (::rename(QFile::encodeName(m_staged).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(osReason(errno));
    m_done = true;
    syncPath(QFileInfo(m_path).absolutePath(), true);
    QDir().rmdir(m_stagingDir);   // only when no other run is staging there
}

void ExportFile::discard()
{
    m_done = true;
    if (m_file) {
        m_file->close();
        QFile::remove(m_staged);
    }
    QDir().rmdir(m_stagingDir);
}

void ExportFile::removeFinal()
{
    const QFileInfo fi(m_path);
    if (fi.isFile() && !fi.isSymLink())
        QFile::remove(m_path);
}
