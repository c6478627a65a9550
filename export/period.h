#pragma once
#include <QDate>
#include <QString>

struct Period
{
    QDate from;
    QDate to;
    // --period missed: each integration's days after its last successful
    // automatic run, up to `to` (yesterday); `from` is then that day too.
    bool missed = false;
    // --daily: one run (one set, one history row) per day of from..to, as
    // the nights would have made them.
    bool daily = false;
};

// The period of a run from --from/--to (ISO dates) or a relative name
// (yesterday, today, previous-month, current-month, previous-week, missed) counted
// from `today`. False with a message for anything else, from after to, or a
// --to later than today.
bool resolvePeriod(const QString &from, const QString &to, const QString &name, const QDate &today, Period &out,
                   QString &error);

// The day runs count from: the local date, or ORBEX_TEST_TODAY (YYYY-MM-DD),
// which only tests set. False with a message when that is not a date.
bool runToday(QDate &today, QString &error);

// The days a missed run exports for one integration: those after `lastDone`
// (its last successful automatic run; invalid when it has none) up to `upTo`,
// at most `maxDays` of them, the most recent. With no successful run, `upTo`
// alone. `skippedFrom`..`skippedTo` are the older days left out (invalid when
// none): after this run they are behind the last successful day, so no later
// run picks them up and the caller must say so.
struct MissedDays
{
    QDate from, to;   // invalid when nothing is due
    QDate skippedFrom, skippedTo;
    bool due() const { return from.isValid(); }
};
MissedDays missedDays(const QDate &lastDone, const QDate &upTo, int maxDays);
