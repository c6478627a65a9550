#pragma once
#include <QDate>
#include <QString>

struct Period
{
    QDate from;
    QDate to;
};

// The period of a run from --from/--to (ISO dates) or a relative name
// (yesterday, today, previous-month, current-month, previous-week) counted
// from `today`. False with a message for anything else, or from after to.
bool resolvePeriod(const QString &from, const QString &to, const QString &name, const QDate &today, Period &out,
                   QString &error);
