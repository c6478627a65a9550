#pragma once
// The windows' kept sizes, per test process: the suites run side by side
// (one per backend), and a shared settings file lets one clear what the
// other has just stored.
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

inline void usePrivateSettings()
{
    static QTemporaryDir dir;
    static const bool once = [] {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        return true;
    }();
    (void)once;
    QSettings(QStringLiteral("orbex"), QStringLiteral("neogrid")).clear();   // each test opens the designed sizes
}
