#pragma once
#include <QDateTime>

class Connection;

// What a prune removed.
struct PruneOutcome
{
    int historyRows = 0;
    int fileRows = 0;
};

// Removes the history rows older than `days` days and their manifest rows,
// in one transaction, keeping each integration's last published set in each
// folder and its last successful automatic day (Q_HistoricoAntigo). Needs
// DELETE on the two tables, which neither of the module's roles holds.
PruneOutcome pruneHistory(Connection &c, int days);
