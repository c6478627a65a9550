#include "dryrun.h"
#include "export/layouts.h"
#include "export/runplan.h"
#include "tooloutput.h"
#include <QDir>

int printRunPlan(Connection &c, const ExportRunSettings &settings)
{
    const RunPlan plan = planRun(c, settings);
    for (const QString &warning : plan.warnings)
        ToolOutput::warning(warning);
    int files = 0;
    for (const PlannedExport &p : plan.exports) {
        ToolOutput::out(QStringLiteral("Integration %1 (company %2, layout %3) -> %4, %5 to %6")
                            .arg(p.id)
                            .arg(p.company)
                            .arg(QString::fromLatin1(exportLayout(p.layout).title), QDir::cleanPath(p.folder),
                                 p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate)));
        for (const QString &name : p.files)
            ToolOutput::out(QStringLiteral("  ") + name);
        if (p.namesCarryClock)
            ToolOutput::out(QStringLiteral("  (the names carry the run's time; a name taken then moves to a later "
                                           "second)"));
        files += int(p.files.size());
    }
    ToolOutput::out(QStringLiteral("DRY RUN: %1 integration(s), %2 export(s), %3 file(s); nothing was written")
                        .arg(plan.selected)
                        .arg(plan.exports.size())
                        .arg(files));
    return int(plan.exports.size());
}
