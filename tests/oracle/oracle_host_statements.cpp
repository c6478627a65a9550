#include "data/query.h"
#include "data/hostdatabase.h"
#include "data/backends/oracle/oraclehostdatabase.h"
#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <exception>

// Writes each statement the Oracle host database builds into FOLDER, one file
// per statement, for the Oracle parse check to read as it reads the .sql files.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const auto &oracle = static_cast<const OracleHostDatabase &>(HostDatabase::forBackend(Backend::Oracle));
    // Every prepare call of the Oracle host database, with values as the
    // session passes them.
    const QList<std::pair<const char *, std::function<void(Query &)>>> statements{
        {"enable_role",
         [&](Query &q) { oracle.prepareEnableRole(q, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012")); }},
        {"set_nls_parameters", [&](Query &q) { oracle.prepareSetNlsParameters(q); }},
        {"set_company", [&](Query &q) { oracle.prepareSetCompany(q, 1); }},
        {"get_company", [&](Query &q) { oracle.prepareGetCompany(q); }},
        {"next_value",
         [&](Query &q) { oracle.prepareNextValue(q, QStringLiteral("orbex_ven.SQ_INTEGRACAO_NEOGRID")); }},
        {"server_time", [&](Query &q) { oracle.prepareServerTime(q); }},
        {"restriction_flags", [&](Query &q) { oracle.prepareRestrictionFlags(q); }},
    };
    try {
        for (const auto &[name, prepare] : statements) {
            Query q;
            prepare(q);
            QFile file(folder.filePath(QLatin1String(name) + QStringLiteral(".sql")));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(q.sqlText().toUtf8()) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
