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
