#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// What a monitoring agent asks of each integration: how far it was exported,
// how its last run went, and whether its folder still holds what its sets
// recorded (neogrid-export --status).
struct IntegrationStatus
{
    int id = 0;
    int company = 0;
    QString folder;
    QDate lastDay;         // the last day exported whole (the missed-days ledger); invalid when none
    int daysBehind = -1;   // days from lastDay to yesterday; -1 when nothing was exported
    double lastRun = 0;    // the newest history row's key; 0 when none
    QDateTime lastRunAt;
    QDate lastRunFrom, lastRunTo;
    bool lastRunSucceeded = false;
    QString lastRunCause;   // the history's message (or the journal's state) when it did not succeed
    bool folderMatches = false;
    QStringList folderProblems;   // the files that do not match, as --verify prints them
    // Whether the export run selects it (active, with enabled products and
    // its company): one it does not select has no days to be behind on.
    bool selected = true;
    bool current() const { return lastDay.isValid() && daysBehind <= 0; }
    bool healthy() const { return folderMatches && (current() || !selected); }
};

// Every active integration (or the one given, active or not), in the run's
// order; `today` is the day runs count from.
QList<IntegrationStatus> exportStatus(Connection &c, int integration, const QDate &today);

// Text lines (one per integration, then "OK: ..." or "FAILED: ...") or one
// JSON document.
QStringList statusLines(const QList<IntegrationStatus> &all, const QDate &today);
QString statusJson(const QList<IntegrationStatus> &all, const QDate &today);
