#pragma once
#include <QString>
#include <QStringList>

// Deployment settings that are not part of the host's connection text.
// The role password comes from ORBEX_ROLE_PASSWORD, else from the settings
// file (INI, key [role] password=...), the first that exists of: the file
// named by ORBEX_CONFIG (then no other), orbex.conf beside the module library
// (only inside the module, never beside a program), /etc/orbex/orbex.conf,
// $XDG_CONFIG_HOME/orbex/orbex.conf. Never the working folder.
namespace Settings {
// The files looked at, in order (ORBEX_CONFIG alone when it is set).
QStringList candidateFiles();
// The settings file in use: the first candidate that exists; empty when none does.
QString settingsFilePath();
// Empty when no setting provides it. A settings file that exists but cannot
// be read raises a DbError naming the file and the system's reason.
QString rolePassword();
// What a settings or password file may hold at most: a few lines.
constexpr qsizetype kMaxFileBytes = 64 * 1024;
// The first line of a small file (a password file), without its line end.
// Raises a DbError naming `what` and the file when it is not a regular file,
// is larger than kMaxFileBytes or cannot be read.
QString firstLineOf(const QString &path, const QString &what);
// The message shown when the role password is missing.
QString missingRolePasswordMessage();
// A path as the administrator knows it: under systemd a credential
// (CREDENTIALS_DIRECTORY/orbex.conf) is named by the file it is loaded
// from, as the packaged unit configures it.
QString adminPath(const QString &path);
// True when the process runs as a systemd service.
bool underSystemd();

// The system-wide file; tests point it elsewhere.
QString systemFile();
void setSystemFileForTesting(const QString &path);
}
