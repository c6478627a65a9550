#include "session/settings.h"
#include "data/dberror.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString g_systemFile = QStringLiteral("/etc/orbex/orbex.conf");

// The systemd credentials of the packaged unit and the files they are loaded
// from (LoadCredential= in neogrid-export.service): what the admin edits.
struct Credential
{
    const char *name, *source;
};
constexpr Credential kCredentials[] = {{"orbex.conf", "/etc/orbex/orbex.conf"}, {"password", "/etc/orbex/password"}};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void refused(const QString &what, const QString &path, const QString &reason)
{
    throw DbError(QStringLiteral("settings"),
                  QStringLiteral("Cannot read the %1 %2: %3").arg(what, Settings::adminPath(path), reason));
}

// The whole file, or a DbError naming it and the reason. Only a regular file
// of sane size: a device, a FIFO or a socket would never end or would block
// (opening a FIFO waits for a writer, hence O_NONBLOCK).
QByteArray readWhole(const QString &path, const QString &what)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        refused(what, path, systemReason(errno));
    struct stat st
    {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        refused(what, path, systemReason(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refused(what, path, S_ISDIR(st.st_mode) ? systemReason(EISDIR) : QStringLiteral("not a regular file"));
    }
    QByteArray data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            refused(what, path, systemReason(error));
        }
        if (n == 0)
            break;
        if (data.size() + n > Settings::kMaxFileBytes) {
            ::close(fd);
            refused(what, path, QStringLiteral("larger than %1 KiB").arg(Settings::kMaxFileBytes / 1024));
        }
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

// The value of `key` in `[section]` of an INI text exactly as written, blanks
// around it trimmed and one pair of enclosing double quotes removed; names
// compare without case, the first match wins. QSettings
// would read "a,b" as a list and return no string at all, and would take
// backslashes as escapes; a password is neither.
QString rawIniValue(const QByteArray &data, const QString &section, const QString &key)
{
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString current;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            current = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || current.compare(section, Qt::CaseInsensitive) != 0
            || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// The folder of the module library this code runs in; empty inside a
// program. For the main program dladdr answers argv[0], which for a program
// started by bare name is a path relative to the working folder.
QString moduleFolder()
{
    Dl_info info{};
    link_map *map = nullptr;
    if (!dladdr1(reinterpret_cast<void *>(&Settings::settingsFilePath), &info, reinterpret_cast<void **>(&map),
                 RTLD_DL_LINKMAP)
        || !map || !map->l_name || !*map->l_name)
        return {};
    return QFileInfo(QString::fromLocal8Bit(map->l_name)).absolutePath();
}

// False only when nothing stands at the path; any other failure is the file's
// to report when it is read.
bool present(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}
}

QString Settings::systemFile()
{
    return g_systemFile;
}

void Settings::setSystemFileForTesting(const QString &path)
{
    g_systemFile = path;
}

bool Settings::underSystemd()
{
    return qEnvironmentVariableIsSet("INVOCATION_ID") || qEnvironmentVariableIsSet("CREDENTIALS_DIRECTORY");
}

QStringList Settings::candidateFiles()
{
    const QString env = qEnvironmentVariable("ORBEX_CONFIG");
    if (!env.isEmpty())
        return {env};
    QStringList files;
    const QString beside = moduleFolder();
    if (!beside.isEmpty())
        files << QDir(beside).filePath(QStringLiteral("orbex.conf"));
    files << systemFile();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty())
        files << QDir(config).filePath(QStringLiteral("orbex/orbex.conf"));
    return files;
}

QString Settings::settingsFilePath()
{
    for (const QString &path : candidateFiles())
        if (present(path))
            return path;
    return {};
}

QString Settings::rolePassword()
{
    QString env = qEnvironmentVariable("ORBEX_ROLE_PASSWORD");
    if (!env.isEmpty())
        return env;
    const QString path = settingsFilePath();
    if (path.isEmpty())
        return {};
    return rawIniValue(readWhole(path, QStringLiteral("settings file")), QStringLiteral("role"),
                       QStringLiteral("password"));
}

QString Settings::firstLineOf(const QString &path, const QString &what)
{
    const QByteArray data = readWhole(path, what);
    const qsizetype end = data.indexOf('\n');
    return QString::fromUtf8(end < 0 ? data : data.left(end)).remove(u'\r');
}

QString Settings::missingRolePasswordMessage()
{
    QString where = settingsFilePath();
    if (!where.isEmpty()) {
        where = adminPath(where);
    } else if (!qEnvironmentVariable("ORBEX_CONFIG").isEmpty()) {
        where = adminPath(qEnvironmentVariable("ORBEX_CONFIG"));
    } else if (underSystemd()) {
        // A service reads the system file: name only that one.
        where = systemFile();
    } else {
        QStringList files;
        for (const QString &f : candidateFiles())
            files << QDir::toNativeSeparators(f);
        where = files.join(QStringLiteral(" or "));
    }
    return QStringLiteral("The ERP application role password is not configured: set the environment variable "
                          "ORBEX_ROLE_PASSWORD or the key password in section [role] of %1 (see orbex.conf(5))")
        .arg(where);
}

QString Settings::adminPath(const QString &path)
{
    const QString credentials = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (!credentials.isEmpty()) {
        const QFileInfo info(path);
        if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QDir(credentials).absolutePath())) {
            for (const Credential &c : kCredentials)
                if (info.fileName() == QLatin1String(c.name))
                    return QStringLiteral("%1 (the service's credential %2)")
                        .arg(QLatin1String(c.source), info.fileName());
        }
    }
    return QDir::toNativeSeparators(path);
}
