/*
 * Turns the time options of a run into dates, counted from a `today` that the caller passes in.
 * runToday supplies that day, resolvePeriod checks the options against it, and missedDays then
 * narrows a missed run to one integration's own gap. The first two report a failure as false with
 * a message, and their output date or period may already be partly written by then.
 */
#include "export/period.h"

bool resolvePeriod(const QString &from, const QString &to, const QString &name, const QDate &today, Period &out,
                   QString &error)
{
    if (!name.isEmpty()) {
        if (!from.isEmpty() || !to.isEmpty()) {
            error = QStringLiteral("give either --period or --from/--to, not both");
            return false;
        }
        if (name == QLatin1String("yesterday")) {
            // Assigning the whole struct also resets `missed` and `daily`, so a caller that wants
            // `daily` sets it after this call. The --from/--to branch leaves both flags as they
            // were.
            out = {today.addDays(-1), today.addDays(-1)};
        } else if (name == QLatin1String("missed")) {
            out = {today.addDays(-1), today.addDays(-1), true};
        } else if (name == QLatin1String("today")) {
            out = {today, today};
        } else if (name == QLatin1String("previous-month")) {
            const QDate first(today.year(), today.month(), 1);
            out = {first.addMonths(-1), first.addDays(-1)};
        } else if (name == QLatin1String("current-month")) {
            // Up to yesterday; on the first of a month that is the previous month.
            const QDate y = today.addDays(-1);
            out = {QDate(y.year(), y.month(), 1), y};
        } else if (name == QLatin1String("previous-week")) {
            // dayOfWeek() is 1 on Monday, so this goes back to this week's Monday and then one
            // week more: from Wednesday 2024-06-12 that is -2 - 7 days, giving 2024-06-03 to
            // 2024-06-09.
            const QDate monday = today.addDays(-(today.dayOfWeek() - 1) - 7);
            out = {monday, monday.addDays(6)};
        } else {
            error = QStringLiteral(
                        "unknown period '%1' (missed, yesterday, today, previous-month, current-month, previous-week)")
                        .arg(name);
            return false;
        }
        return true;
    }
    if (from.isEmpty() || to.isEmpty()) {
        error = QStringLiteral("give the period: --from and --to, or --period");
        return false;
    }
    out.from = QDate::fromString(from, Qt::ISODate);
    out.to = QDate::fromString(to, Qt::ISODate);
    // The length is tested too because Qt's ISO parsing ignores text after the date, such as a
    // time.
    if (!out.from.isValid() || from.size() != 10) {
        error = QStringLiteral("--from is not a date (YYYY-MM-DD): %1").arg(from);
        return false;
    }
    if (!out.to.isValid() || to.size() != 10) {
        error = QStringLiteral("--to is not a date (YYYY-MM-DD): %1").arg(to);
        return false;
    }
    if (out.from > out.to) {
        error = QStringLiteral("the period starts after it ends (%1 is after %2)").arg(from, to);
        return false;
    }
    // A day to come has no sales yet, and would pass for exported.
    if (out.to > today) {
        error = QStringLiteral("--to is later than today (%1): %2").arg(today.toString(Qt::ISODate), to);
        return false;
    }
    return true;
}

bool runToday(QDate &today, QString &error)
{
    today = QDate::currentDate();
    if (!qEnvironmentVariableIsSet("ORBEX_TEST_TODAY"))
        return true;
    const QString text = qEnvironmentVariable("ORBEX_TEST_TODAY");
    today = QDate::fromString(text, Qt::ISODate);
    if (today.isValid() && text.size() == 10)
        return true;
    error = QStringLiteral("ORBEX_TEST_TODAY is not a date (YYYY-MM-DD): %1").arg(text);
    return false;
}

MissedDays missedDays(const QDate &lastDone, const QDate &upTo, int maxDays)
{
    MissedDays d;
    if (!lastDone.isValid()) {
        d.from = d.to = upTo;
        return d;
    }
    if (lastDone >= upTo)
        return d;
    d.to = upTo;
    d.from = lastDone.addDays(1);
    // The most recent days: the collector wants the latest data first, and a
    // gap that long was not a few nights off but a stop someone must look at.
    const QDate earliest = upTo.addDays(1 - qint64(maxDays));
    // With lastDone 2024-06-01, upTo 2024-06-10 and maxDays 3, earliest is 06-08: 06-02 to 06-07
    // are skipped and 06-08 to 06-10 remain. maxDays must be at least 1, or `from` would fall
    // after `to`.
    if (d.from < earliest) {
        d.skippedFrom = d.from;
        d.skippedTo = earliest.addDays(-1);
        d.from = earliest;
    }
    return d;
}
