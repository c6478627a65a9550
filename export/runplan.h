#pragma once
#include "export/runexport.h"
#include <QDate>
#include <QList>
#include <QStringList>

class Connection;

// What a run would do, found as the run finds it and written nowhere
// (--dry-run): per integration and period, the folder and the file names.
struct PlannedExport
{
    int id = 0;
    int company = 0;
    QString layout;   // integracao_neogrid.layout_integracao
    QString folder;
    QDate from, to;
    QStringList files;
    bool namesCarryClock = false;   // Mtrix names carry the run's time
};

struct RunPlan
{
    QList<PlannedExport> exports;
    int selected = 0;
    QStringList warnings;   // missed days a run would leave out
};

// The run's selection of `settings.integration`, its days (one per missed
// day, or per day with --daily) and each export's file names, read without
// writing.
RunPlan planRun(Connection &c, const ExportRunSettings &settings);
