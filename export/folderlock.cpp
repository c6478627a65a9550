#include "export/folderlock.h"
#include "export/exportfile.h"
#include <QDir>
#include <QFileInfo>

int FolderLock::defaultTimeoutMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORBEX_FOLDER_LOCK_WAIT", &ok);
    return (ok && seconds >= 0 ? seconds : 30) * 1000;
}

FolderLock::FolderLock(const QString &folder, int timeoutMs)
{
    const QString base = folder.isEmpty() ? QDir::currentPath() : folder;
    if (!QFileInfo(base).isDir())
        return;
    m_dir = QDir(base).filePath(ExportFile::stagingFolderName());
    QDir().mkpath(m_dir);
    m_lock = std::make_unique<QLockFile>(QDir(m_dir).filePath(QStringLiteral("export.lock")));
    m_lock->setStaleLockTime(0);   // a holder that died is detected by its pid
    if (!m_lock->tryLock(timeoutMs)) {
        const bool busy = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        QDir().rmdir(m_dir);
        if (busy)
            throw ExportFileError(QStringLiteral("A pasta \"%1\" está em uso por outra exportação; tempo de espera de %2 s esgotado")
                                      .arg(QDir::toNativeSeparators(base)).arg(timeoutMs / 1000.0));
        throw ExportFileError(QStringLiteral("Não foi possível reservar a pasta \"%1\" para a exportação").arg(QDir::toNativeSeparators(base)));
    }
}

FolderLock::~FolderLock()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
        QDir().rmdir(m_dir);
    }
}
