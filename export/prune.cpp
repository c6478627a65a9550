#include "export/prune.h"
#include "data/connection.h"
#include "data/query.h"
#include "export/integracaoneogriddatamodule.h"

namespace {
int run(Connection &c, const QString &sql, int days, bool count)
{
    Query q(&c);
    q.setSql(sql);
    q.paramByName(QStringLiteral("dias")).setAsInteger(days);
    if (!count) {
        q.execSql();
        return 0;
    }
    q.open();
    const int n = q.field(0).asInteger();
    q.close();
    return n;
}
}

PruneOutcome pruneHistory(Connection &c, int days)
{
    const QString old = TF_IntegracaoNeoGridDataModule::querySql(QStringLiteral("Q_HistoricoAntigo"));
    PruneOutcome out;
    Transaction t(c);
    out.historyRows = run(c, QStringLiteral("select count(*) from (\n%1\n) p").arg(old), days, true);
    out.fileRows = run(c,
                       QStringLiteral("select count(*) from orbex_ven.historico_neogrid_arquivo "
                                      "where id_historico_neogrid in (\n%1\n)")
                           .arg(old),
                       days, true);
    // The files first: their rows name the history rows the rule reads.
    run(c, QStringLiteral("delete from orbex_ven.historico_neogrid_arquivo where id_historico_neogrid in (\n%1\n)").arg(old),
        days, false);
    run(c, QStringLiteral("delete from orbex_ven.historico_neogrid where id_historico_neogrid in (\n%1\n)").arg(old),
        days, false);
    t.commit();
    return out;
}
