/*
 * Deletes the history of old runs together with the rows that refer to it, and counts what went.
 * One query picks the ids by age, then each id has its file rows counted and its rows deleted from
 * three tables. The only commit comes after the last id, so a failure on the way commits none of
 * it.
 */
#include "export/prune.h"
#include "data/connection.h"
#include "data/query.h"
#include "export/integracaoneogriddatamodule.h"

PruneOutcome pruneHistory(Connection &c, int days)
{
    PruneOutcome out;
    Transaction t(c);
    // The rows are chosen once, before any goes: the rule reads the rows it removes.
    QList<qint64> old;
    {
        Query q(&c);
        q.setSql(TF_IntegracaoNeoGridDataModule::querySql(QStringLiteral("Q_HistoricoAntigo")));
        q.paramByName(QStringLiteral("dias")).setAsInteger(days);
        q.open();
        for (; !q.eof(); q.next())
            old << q.field(0).asLargeInt();
        q.close();
    }
    Query count(&c);
    count.setSql(QStringLiteral("select count(*) from orbex_ven.historico_neogrid_arquivo "
                                "where id_historico_neogrid = :id"));
    // Its files and its journal first, then the row they name.
    static const char *const deletes[] = {
        "delete from orbex_ven.historico_neogrid_arquivo where id_historico_neogrid = :id",
        "delete from orbex_ven.publicacao_neogrid where id_historico_neogrid = :id",
        "delete from orbex_ven.historico_neogrid where id_historico_neogrid = :id",
    };
    for (const qint64 id : std::as_const(old)) {
        count.close();
        count.paramByName(QStringLiteral("id")).setAsInteger(id);
        count.open();
        // Counted while the rows are still there. The query is closed again before the deletes
        // change the table it reads.
        out.fileRows += count.field(0).asInteger();
        count.close();
        for (const char *sql : deletes) {
            Query d(&c);
            d.setSql(QString::fromLatin1(sql));
            d.paramByName(QStringLiteral("id")).setAsInteger(id);
            d.execSql();
        }
    }
    out.historyRows = int(old.size());
    t.commit();
    return out;
}
