#pragma once
#include <QString>

// Deployment settings that are not part of the host's connection text.
// The role password comes from ORBEX_ROLE_PASSWORD, else from the settings
// file: ORBEX_CONFIG if set, else orbex.conf beside the module library, else
// $XDG_CONFIG_HOME/orbex/orbex.conf (INI, key [role] password=...).
namespace Settings {
QString settingsFilePath();
// Empty when no setting provides it.
QString rolePassword();
// The message shown when the role password is missing.
QString missingRolePasswordMessage();
}
