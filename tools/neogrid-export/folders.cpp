/*
 * Reads the integrations' folders with one query and sorts the rows into usable folders,
 * integrations without one, and relative paths.
 */
#include "folders.h"
#include "data/query.h"
#include "data/sqlscript.h"
#include <QDir>

IntegrationFolders activeIntegrationFolders(Connection &c, int integration)
{
    Query q(&c);
    q.setSql(readSqlResource(QStringLiteral(":/neogrid-export/Q_PastasIntegracoes.sql")));
    q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(integration);
    q.open();
    IntegrationFolders out;
    for (q.first(); !q.eof(); q.next()) {
        const QString folder = q.fieldByName(QStringLiteral("integracao_neogrid_caminho")).asString();
        const int id = q.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger();
        // The blank test comes first, because an empty path is not absolute either and would land
        // among the relative ones.
        if (folder.trimmed().isEmpty())
            out.withoutFolder << id;
        else if (!QDir::isAbsolutePath(folder))
            out.relative.push_back({id, folder});
        else
            out.folders << QDir::cleanPath(folder);
    }
    q.close();
    // Cleaning precedes this, so /a/b and /a/b/ count as one folder.
    out.folders.sort();
    out.folders.removeDuplicates();
    return out;
}
