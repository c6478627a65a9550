#include "session/settings.h"
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <dlfcn.h>

namespace {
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
    QSettings s(path, QSettings::IniFormat);
    return s.value(QStringLiteral("role/password")).toString();
}

QString Settings::missingRolePasswordMessage()
{
    return QStringLiteral("The ERP application role password is not configured: set the environment variable "
                          "ORBEX_ROLE_PASSWORD or the key password in section [role] of %1")
        .arg(QDir::toNativeSeparators(settingsFilePath()));
}
