#include "checkconfig.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/sqlscanner.h"
#include "data/sqlscript.h"
#include "export/folderlock.h"
#include "session/settings.h"
#include "folders.h"
#include "tooloutput.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace {

// The export role's grants are the one list of what the export reads and
// writes: the ERP's tables it reads, then the module's own.
const char *const kGrantScripts[] = {":/schema/sql/postgresql_export_grants.sql",
                                     ":/schema/sql/postgresql_module_grants.sql"};
const char kExportRole[] = "orbex_neogrid_export";

struct Needs
{
    QStringList reads, inserts, updates, sequences;
};

Needs exportNeeds()
{
    static const QRegularExpression grant(QStringLiteral("^GRANT\\s+(.+?)\\s+ON\\s+(.+?)\\s+TO\\s+(.+)$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    Needs needs;
    for (const char *script : kGrantScripts) {
        for (const QString &statement : splitSqlScript(readSqlResource(QString::fromLatin1(script)))) {
            const QRegularExpressionMatch m = grant.match(sqlWithoutComments(statement).simplified());
            if (!m.hasMatch() || !m.captured(3).contains(QLatin1String(kExportRole), Qt::CaseInsensitive))
                continue;
            QString objects = m.captured(2).trimmed();
            if (objects.startsWith(QLatin1String("SCHEMA "), Qt::CaseInsensitive))
                continue;
            if (objects.startsWith(QLatin1String("SEQUENCE "), Qt::CaseInsensitive)) {
                needs.sequences << objects.mid(9).trimmed();
                continue;
            }
            const QString privileges = m.captured(1).toUpper();
            for (const QString &object : objects.split(u',')) {
                if (privileges.contains(QLatin1String("SELECT")))
                    needs.reads << object.trimmed();
                if (privileges.contains(QLatin1String("INSERT")))
                    needs.inserts << object.trimmed();
                if (privileges.contains(QLatin1String("UPDATE")))
                    needs.updates << object.trimmed();
            }
        }
    }
    return needs;
}

class Checks
{
public:
    void ok(const QString &what) { ToolOutput::out(QStringLiteral("ok: ") + what); }
    void failed(const QString &what)
    {
        ToolOutput::out(QStringLiteral("FAILED: ") + what);
        ++m_failed;
    }
    int failures() const { return m_failed; }

private:
    int m_failed = 0;
};

QString account()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

void checkSettings(Checks &checks, const LoginSources &login, const QString &passwordError)
{
    if (!qEnvironmentVariableIsEmpty("ORBEX_ROLE_PASSWORD")) {
        checks.ok(QStringLiteral("the role password comes from ORBEX_ROLE_PASSWORD"));
    } else if (const QString file = Settings::settingsFilePath(); file.isEmpty()) {
        checks.failed(Settings::missingRolePasswordMessage());
    } else {
        try {
            if (Settings::rolePassword().isEmpty())
                checks.failed(QStringLiteral("the settings file %1 has no key password in section [role] "
                                             "(see orbex.conf(5))")
                                  .arg(Settings::adminPath(file)));
            else
                checks.ok(QStringLiteral("read the settings file %1 ([role] password)").arg(Settings::adminPath(file)));
        } catch (const std::exception &e) {
            checks.failed(errorText(e));
        }
    }
    if (!passwordError.isEmpty())
        checks.failed(passwordError);
    else if (!login.passwordSource.isEmpty())
        checks.ok(QStringLiteral("the database password comes from %1").arg(login.passwordSource));
    else
        checks.ok(QStringLiteral("no database password given (ORBEX_PASSWORD or --password-file)"));
}

// Each privilege the export needs, asked without writing: a select of no
// row, an insert of no row, and the sequence's privilege where the backend
// keeps one.
void checkPrivileges(Checks &checks, Connection &c)
{
    const Needs needs = exportNeeds();
    auto run = [&](const QString &what, const QString &sql) {
        try {
            Query q(&c);
            q.setSql(sql);
            q.execSql();
            q.close();
            checks.ok(what);
        } catch (const std::exception &e) {
            checks.failed(what + QStringLiteral(": ") + ToolOutput::oneLine(errorText(e)));
        }
    };
    for (const QString &table : needs.reads)
        run(QStringLiteral("reads %1").arg(table), QStringLiteral("select count(*) from %1 where 1 = 0").arg(table));
    for (const QString &table : needs.inserts)
        run(QStringLiteral("inserts into %1").arg(table),
            QStringLiteral("insert into %1 select * from %1 where 1 = 0").arg(table));
    for (const QString &table : needs.updates) {
        const QList<ColumnInfo> &columns = c.tableColumns(table);
        if (columns.isEmpty()) {
            checks.failed(QStringLiteral("updates %1: the table has no columns this account can see").arg(table));
            continue;
        }
        const QString column = columns.first().name.toLower();
        run(QStringLiteral("updates %1").arg(table),
            QStringLiteral("update %1 set %2 = %2 where 1 = 0").arg(table, column));
    }
    for (const QString &sequence : needs.sequences) {
        const QString sql = c.dialect().sequenceUsable(sequence);
        if (sql.isEmpty())
            continue;
        try {
            Query q(&c);
            q.setSql(sql);
            q.open();
            if (q.field(0).asInteger() == 1)
                checks.ok(QStringLiteral("draws from the sequence %1").arg(sequence));
            else
                checks.failed(QStringLiteral("may not draw from the sequence %1: grant USAGE on it to %2")
                                  .arg(sequence, QLatin1String(kExportRole)));
        } catch (const std::exception &e) {
            checks.failed(QStringLiteral("the sequence %1: %2").arg(sequence, ToolOutput::oneLine(errorText(e))));
        }
    }
}

void checkFolder(Checks &checks, const QString &folder)
{
    const QFileInfo info(folder);
    const QByteArray path = QFile::encodeName(folder);
    if (!info.exists()) {
        checks.failed(QStringLiteral("the folder %1 does not exist").arg(folder));
    } else if (!info.isDir()) {
        checks.failed(QStringLiteral("%1 is not a folder").arg(folder));
    } else if (::access(path.constData(), W_OK | X_OK) != 0) {
        checks.failed(QStringLiteral("the folder %1 is not writable by the account %2: %3")
                          .arg(folder, account(), QString::fromLocal8Bit(std::strerror(errno))));
    } else
        try {
            // Taken and given back at once: a run that holds it is no fault.
            const FolderLock lock(folder, 0);
            if (lock.held())
                checks.ok(QStringLiteral("the folder %1 is writable by the account %2").arg(folder, account()));
            else if (lock.unavailableReason() == 0)
                checks.ok(QStringLiteral("the folder %1 is writable by the account %2 (an export is writing it now)")
                              .arg(folder, account()));
            else
                checks.failed(QStringLiteral("the folder %1 cannot hold its lock file: %2")
                                  .arg(folder, QString::fromLocal8Bit(std::strerror(lock.unavailableReason()))));
        } catch (const std::exception &e) {
            // Its lock file under the state folder: the other folders are still checked.
            checks.failed(
                QStringLiteral("the folder %1 cannot be locked: %2").arg(folder, ToolOutput::oneLine(errorText(e))));
        }
}

// The folder locks' place, checked without making it: its nearest existing
// folder must let this account make the rest.
void checkStateFolder(Checks &checks)
{
    const QString folder = FolderLock::stateFolder();
    const QString source = !qEnvironmentVariable("ORBEX_STATE_DIR").isEmpty() ? QStringLiteral("ORBEX_STATE_DIR")
        : !qEnvironmentVariable("STATE_DIRECTORY").isEmpty()                  ? QStringLiteral("STATE_DIRECTORY")
                                                                              : QStringLiteral("the default");
    QString path = folder + QStringLiteral("/locks");
    while (!QFileInfo::exists(path) && QFileInfo(path).absolutePath() != path)
        path = QFileInfo(path).absolutePath();
    const QFileInfo info(path);
    const QString problem = !info.isDir() ? QStringLiteral("%1 is not a folder").arg(path)
        : ::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0
        ? QStringLiteral("%1 is not writable by the account %2: %3")
              .arg(path, account(), QString::fromLocal8Bit(std::strerror(errno)))
        : QString();
    if (problem.isEmpty())
        checks.ok(QStringLiteral("the state folder %1 (%2) can hold the folder locks").arg(folder, source));
    else
        checks.failed(QStringLiteral("the state folder %1 (%2) cannot hold the folder locks: %3: set ORBEX_STATE_DIR "
                                     "or give the account that folder")
                          .arg(folder, source, problem));
}

}   // namespace

int checkConfig(Connection &c, const LoginSources &login, const QString &password, const QString &company,
                const QString &passwordError, const QString &userError, int integration)
{
    Checks checks;
    checkSettings(checks, login, passwordError);
    if (!userError.isEmpty()) {
        checks.failed(userError);
        return 1;
    }
    c.setDatabase(login.server);
    c.setUserName(login.user);
    c.setPassword(password);
    if (!company.isEmpty())
        c.setParam(QStringLiteral("DEFAULT COMPANY"), company);
    try {
        c.open();
        checks.ok(QStringLiteral("connected to %1%2, the ERP application role enabled")
                      .arg(ToolOutput::maskedServer(login.server),
                           login.user.isEmpty() ? QString() : QStringLiteral(" as ") + login.user));
    } catch (const std::exception &e) {
        checks.failed(connectFailure(login, errorText(e)));
        return 1;
    }
    checkPrivileges(checks, c);
    checkStateFolder(checks);
    try {
        const IntegrationFolders found = activeIntegrationFolders(c, integration);
        for (const QString &folder : found.folders)
            checkFolder(checks, folder);
        for (int id : found.withoutFolder)
            checks.failed(QStringLiteral("integration %1 has no folder").arg(id));
        for (const auto &[id, folder] : found.relative)
            checks.failed(QStringLiteral("integration %1: the folder %2 is not an absolute path").arg(id).arg(folder));
        if (found.folders.isEmpty() && found.withoutFolder.isEmpty() && found.relative.empty())
            checks.failed(integration ? QStringLiteral("integration %1 is not active").arg(integration)
                                      : QStringLiteral("no active integration"));
    } catch (const std::exception &e) {
        checks.failed(QStringLiteral("the integrations' folders could not be read: ")
                      + ToolOutput::oneLine(errorText(e)));
    }
    ToolOutput::out(checks.failures() == 0 ? QStringLiteral("OK: the configuration can run the export")
                                           : QStringLiteral("FAILED: %1 check(s) failed").arg(checks.failures()));
    return checks.failures() == 0 ? 0 : 1;
}
