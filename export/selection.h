#pragma once
#include <QDate>
#include <QList>
#include <QString>

class Connection;

// One integration a run selects, as the export's own selection finds it.
struct SelectedIntegration
{
    int id = 0;
    int company = 0;
    QString folder;
    QDate lastDone;   // the last day a successful automatic run covered; invalid when none
};

// The integrations a run of `integration` (0: every active one) selects, in
// the run's order; `withLastDone` also reads each one's last successful
// automatic day. Selection errors propagate.
QList<SelectedIntegration> selectedIntegrations(Connection &c, int integration, const QDate &dataFinal,
                                                bool withLastDone);
