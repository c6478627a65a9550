/*
 * Works out what an export run would do without writing anything. planRun takes the run's
 * selection, asks integrationPeriods for each integration's periods, and has addNames look up the
 * layout and file names of each period. One data module serves the whole plan, so its selection
 * query is bound again for every period.
 */
#include "export/runplan.h"
#include "data/query.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/layouts.h"
#include "export/selection.h"

namespace {
// The names the run's own selection gives an integration's files for a last day.
void addNames(TF_IntegracaoNeoGridDataModule &dm, PlannedExport &p, bool summary)
{
    // The early return below leaves this query open, so it is closed before each new binding.
    Query &s = dm.Q_EmpresaSelecionada;
    s.close();
    s.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(p.id);
    s.paramByName(QStringLiteral("data_final")).setAsDate(p.to);
    s.open();
    // Without a row the planned export stays in the plan, with an empty layout and no files.
    if (s.eof())
        return;
    p.layout = s.fieldByName(QStringLiteral("layout_integracao")).asString();
    const ExportLayout &layout = exportLayout(p.layout);
    p.namesCarryClock = layout.namesCarryClock;
    QList<const ExportFileLayout *> files;
    for (const ExportFileLayout &f : layout.files)
        if (summary || !f.onlyWithSummary)
            files << &f;
    p.files = dm.selectedNames(layout, files);
    s.close();
}
}

RunPlan planRun(Connection &c, const ExportRunSettings &settings)
{
    RunPlan plan;
    const QList<SelectedIntegration> selected =
        selectedIntegrations(c, settings.integration, settings.period.to, settings.period.missed);
    // Counted before the periods are known, so an integration with nothing due is included.
    plan.selected = int(selected.size());
    TF_IntegracaoNeoGridDataModule dm(c);
    for (const SelectedIntegration &i : selected) {
        MissedDays d;
        const QList<std::pair<QDate, QDate>> periods = integrationPeriods(i, settings, &d);
        if (d.skippedFrom.isValid())
            plan.warnings << QStringLiteral("integration %1: %2 to %3 would be left out (--max-days %4)")
                                 .arg(i.id)
                                 .arg(d.skippedFrom.toString(Qt::ISODate), d.skippedTo.toString(Qt::ISODate))
                                 .arg(settings.maxDays);
        // A --daily period of three days adds three entries, each with the names for its own last
        // day.
        for (const auto &[from, to] : periods) {
            PlannedExport p;
            p.id = i.id;
            p.company = i.company;
            p.folder = i.folder;
            p.from = from;
            p.to = to;
            addNames(dm, p, settings.summary);
            plan.exports << p;
        }
    }
    return plan;
}
