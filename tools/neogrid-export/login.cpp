/*
 * Turns the recorded origins of the login into messages that name what to change. userProblem
 * judges the user name before a connection is tried, and connectFailure sorts the driver's text
 * after one failed, from specific causes to a general one. Both name a variable through
 * variableWhere, which adds the service's settings file under systemd.
 */
#include "login.h"
#include "session/settings.h"
#include "tooloutput.h"
#include <QStringList>
#include <QUrl>

namespace {
// The settings file the packaged service reads its variables from.
const char kServiceSettings[] = "/etc/orbex/neogrid-export";

// " for the account NAME", or nothing where no account was named.
QString forWho(const LoginSources &login)
{
    return login.user.isEmpty() ? QString() : QStringLiteral(" for the account %1").arg(login.user);
}
}

QString variableWhere(const char *variable)
{
    if (Settings::underSystemd())
        return QStringLiteral("%1 in %2").arg(QLatin1String(variable), QLatin1String(kServiceSettings));
    return QLatin1String(variable);
}

QString userProblem(const LoginSources &login, bool userGiven)
{
    // An empty name would connect as the operating system's account.
    if (userGiven && login.user.isEmpty())
        return QStringLiteral("the database user name is empty (%1): give the account to connect as")
            .arg(login.userSource == QLatin1String("--user") ? QStringLiteral("--user")
                                                             : variableWhere("ORBEX_USER_NAME"));
    if (!userGiven && login.server.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive)
        && QUrl(login.server).userName().isEmpty())
        return QStringLiteral("no database user: give --user or set %1").arg(variableWhere("ORBEX_USER_NAME"));
    return {};
}

QString connectFailure(const LoginSources &login, const QString &driverText)
{
    // A driver may quote the server with its password, so the text is masked here, before a
    // message below can use it.
    const QString text = ToolOutput::oneLine(driverText).replace(login.server, ToolOutput::maskedServer(login.server));
    const QString server = ToolOutput::maskedServer(login.server);
    // This concerns the role's password, not the account's. A filled ORBEX_ROLE_PASSWORD is named
    // ahead of the settings file.
    if (text.contains(QLatin1String("ORA-01979"))) {
        QString where;
        if (!qEnvironmentVariableIsEmpty("ORBEX_ROLE_PASSWORD"))
            where = QStringLiteral("ORBEX_ROLE_PASSWORD");
        else if (const QString file = Settings::settingsFilePath(); !file.isEmpty())
            where = QStringLiteral("key password in section [role] of %1").arg(Settings::adminPath(file));
        else
            where = QStringLiteral("the settings file (orbex.conf(5))");
        return QStringLiteral("the ERP application role password was refused%1 (ORA-01979): "
                              "set the right one in %2")
            .arg(forWho(login), where);
    }
    if (text.contains(QLatin1String("password authentication failed"))
        || text.contains(QLatin1String("no password supplied")))
        return QStringLiteral("%1 refused the password%2 (%3): change it in %4")
            .arg(server, forWho(login), text,
                 login.passwordSource.isEmpty() ? QStringLiteral("ORBEX_PASSWORD or --password-file (none was given)")
                                                : login.passwordSource);
    // PostgreSQL puts the quoted account name between these two parts, so they are looked for
    // separately.
    if (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("%1 has no account %2 (%3): change %4")
            .arg(server, login.user, text,
                 login.userSource == QLatin1String("--user") ? QStringLiteral("--user")
                                                             : variableWhere("ORBEX_USER_NAME"));
    // What no test above recognised ends here, with the account and the server's origin both
    // named, as either may be the cause.
    return QStringLiteral("cannot connect to %1 as %2: %3 (the server comes from %4)")
        .arg(server, login.user.isEmpty() ? QStringLiteral("the default account") : login.user, text,
             login.serverSource == QLatin1String("--server") ? QStringLiteral("--server")
                                                             : variableWhere("ORBEX_SERVER"));
}
