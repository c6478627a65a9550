#pragma once
#include <QString>

// The console's query texts, one file each under console/sql.
namespace ConsoleSql {
QString text(const QString &name);
// A lookup statement for one integration. The lookup dialog takes a finished
// statement, so the integration's key is written in where the file names the
// parameter :id_integracao_neogrid, as decimal text made from the number.
QString withIntegrationKey(const QString &name, qint64 idIntegracao);
}
