/*
 * Lists the integrations a run would take by running the data module's selection query, then, if
 * asked, reads each one's last exported day with a second query. The first result is copied into
 * the list and closed before the second query starts.
 */
#include "export/selection.h"
#include "data/query.h"
#include "data/sqlscript.h"
#include "export/integracaoneogriddatamodule.h"

QList<SelectedIntegration> selectedIntegrations(Connection &c, int integration, const QDate &dataFinal,
                                                bool withLastDone)
{
    // The engine's own selection, so that both agree on what a run exports.
    TF_IntegracaoNeoGridDataModule dm(c);
    Query &s = dm.Q_EmpresaSelecionada;
    s.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(integration);
    s.paramByName(QStringLiteral("data_final")).setAsDate(dataFinal);
    s.open();
    QList<SelectedIntegration> selected;
    // The last member is left as an invalid date, which is what callers see when withLastDone is
    // false.
    for (s.first(); !s.eof(); s.next())
        selected << SelectedIntegration{s.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger(),
                                        s.fieldByName(QStringLiteral("codigo_empresa")).asInteger(),
                                        s.fieldByName(QStringLiteral("integracao_neogrid_caminho")).asString(),
                                        {}};
    s.close();
    if (!withLastDone)
        return selected;

    Query last(&c);
    last.setSql(readSqlResource(QStringLiteral(":/export/sql/Q_UltimoDiaAutomatico.sql")));
    for (SelectedIntegration &i : selected) {
        // One query object serves every integration, so the previous result is closed before the
        // next id is bound.
        last.close();
        last.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(i.id);
        last.open();
        const Field &day = last.fieldByName(QStringLiteral("ultimo_dia"));
        if (!day.isNull())
            i.lastDone = day.asDate();
    }
    last.close();
    return selected;
}
