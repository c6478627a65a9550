#include "session/settings.h"
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>
#include <dlfcn.h>

namespace {
// The value of `key` in `[section]` of an INI file exactly as written, blanks
// around it trimmed and one pair of enclosing double quotes removed; names
// compare without case, the first match wins. QSettings
// would read "a,b" as a list and return no string at all, and would take
// backslashes as escapes; a password is neither.
QString rawIniValue(const QString &path, const QString &section, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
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
        if (eq < 0 || current.compare(section, Qt::CaseInsensitive) != 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QString moduleFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&Settings::settingsFilePath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return {};
}
}

QString Settings::settingsFilePath()
{
    const QString env = qEnvironmentVariable("ORBEX_CONFIG");
    if (!env.isEmpty())
        return env;
    const QString beside = moduleFolder();
    if (!beside.isEmpty() && QFileInfo::exists(QDir(beside).filePath(QStringLiteral("orbex.conf"))))
        return QDir(beside).filePath(QStringLiteral("orbex.conf"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("orbex/orbex.conf"));
}

QString Settings::rolePassword()
{
    const QString env = qEnvironmentVariable("ORBEX_ROLE_PASSWORD");
    if (!env.isEmpty())
        return env;
    const QString path = settingsFilePath();
    if (!QFileInfo::exists(path))
        return {};
    return rawIniValue(path, QStringLiteral("role"), QStringLiteral("password"));
}

QString Settings::missingRolePasswordMessage()
{
    return QStringLiteral("The ERP application role password is not configured: set the environment variable "
                          "ORBEX_ROLE_PASSWORD or the key password in section [role] of %1")
        .arg(QDir::toNativeSeparators(settingsFilePath()));
}
