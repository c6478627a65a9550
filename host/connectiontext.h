#pragma once
#include <QByteArrayView>
#include <QString>

class Connection;

// The host's connection text: lines "NAME=value" ending with CR LF, LF or CR.
// A line splits at its first "="; the name matches without regard to case
// but otherwise exactly (a blank before "=" belongs to the name); the value
// is taken untrimmed; the first matching line wins; other lines are ignored;
// a missing name gives an empty value.
struct ConnectionSettings
{
    QString serverName;       // "SERVER NAME"
    QString userName;         // "USER NAME"
    QString password;         // "PASSWORD"
    QString defaultCompany;   // "DEFAULT COMPANY"
};

// The host hands over 8-bit text in the system locale's encoding.
QString decodeHostText(QByteArrayView text);
// The value of one line name, by the rules above.
QString connectionTextValue(const QString &text, const QString &name);
ConnectionSettings parseConnectionText(const QString &text);
// Server, user and password; "DEFAULT COMPANY" as a connection parameter,
// removed when empty.
void applyConnectionSettings(Connection &connection, const ConnectionSettings &settings);
