#pragma once
#include "export/exportrun.h"
#include "export/period.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class Connection;
class QTextStream;
struct SelectedIntegration;

struct ExportRunSettings
{
    // How each further connection connects: as the first one did.
    QString server, user, password, company;
    int integration = 0;   // 0: every active one
    Period period;
    bool summary = false;
    int lockWaitMs = 30000;
    int jobs = 1;            // integrations at once, each on its own connection
    int maxDays = 31;        // days a missed run exports per integration at most
    bool automatic = true;   // the history's mark: the console's runs are not
};

// The periods one selected integration is exported for, in order: each
// missed day (with `*missed` filled in, for the days --max-days leaves out),
// each day of a --daily period, or the whole period. The run and --dry-run
// both ask this, so the plan is the run's.
QList<std::pair<QDate, QDate>> integrationPeriods(const SelectedIntegration &i, const ExportRunSettings &s,
                                                  MissedDays *missed);

// Whole numbers for --jobs and --max-days; false with a message otherwise.
bool parseJobs(const QString &text, int *jobs, QString &error);
bool parseMaxDays(const QString &text, int *days, QString &error);

// The reporters of the further connections of a run: one each, called from
// that connection's thread only, one at a time (the run serialises them).
using ReporterFactory = std::function<std::unique_ptr<RunReporter>()>;

// What the run found beyond its outcomes.
struct ExportRunInfo
{
    int selected = 0;          // integrations the run selected, with nothing due included
    QDate firstDay, lastDay;   // the days the runs covered (missed runs); invalid when none
    int daysLeftOut = 0;       // missed days --max-days left out (the caller fails the run)
};

// Runs the export on `main` (already open), and with `jobs` above 1 on
// further connections made like it, one per thread: one folder's
// integrations run in order on one connection, so different folders proceed
// at once and a folder's files come out as a run of one at a time would
// write them. A missed period (and a --daily one) runs, per integration,
// one export per day in order, and stops that integration at its first
// failed day, so the next run starts there. Selection errors propagate. `reporter` hears the
// main connection's runs and the run's notices; without `more`, the run
// keeps to the main connection.
RunOutcome runExport(Connection &main, const ExportRunSettings &settings, RunReporter &reporter,
                     const ReporterFactory &more, ExportRunInfo &info);
