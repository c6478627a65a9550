#pragma once
#include <QString>

// Where each part of the export's login came from, so that a failure names
// what the administrator changes: the file or variable, the key, the account.
struct LoginSources
{
    QString server;         // as given (may hold a password; masked when shown)
    QString serverSource;   // "--server" or "ORBEX_SERVER"
    QString user;
    QString userSource;       // "--user", "ORBEX_USER_NAME" or empty (none given)
    QString passwordSource;   // "the password file PATH", "ORBEX_PASSWORD" or empty (none)
};

// The file that sets a variable for the service, or the variable itself.
QString variableWhere(const char *variable);

// A refused empty or missing user name; empty when the user is fine.
QString userProblem(const LoginSources &login, bool userGiven);

// The message of a failed connect naming what to change: the database
// password (its file or variable) and the account, the role password (its
// settings file and key), or the server text and the account.
QString connectFailure(const LoginSources &login, const QString &driverText);
