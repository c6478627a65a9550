/*
 * Gathers the state of each integration and renders it as text or JSON. exportStatus joins the
 * manifest's check of the folders with the run's selection and two history queries per
 * integration. statusLines and statusJson read nothing from the database: they format that list,
 * and both take their verdict from IntegrationStatus::healthy(). The caller supplies `today`, and
 * should pass the same date to the gathering and the rendering, since the day counts are fixed in
 * the first step.
 */
#include "export/status.h"
#include "data/query.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/manifest.h"
#include "export/publication.h"
#include "export/selection.h"
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString sql(const char *name)
{
    return TF_IntegracaoNeoGridDataModule::querySql(QString::fromLatin1(name));
}

// Fills the last-run fields from one history row. With no row they keep their defaults, and a
// lastRun of 0 is what both renderers take to mean that there was no run.
void readLastRun(Connection &c, IntegrationStatus &s)
{
    Query q(&c);
    q.setSql(sql("Q_UltimaExecucao"));
    q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(s.id);
    q.open();
    if (q.eof())
        return;
    s.lastRun = q.fieldByName(QStringLiteral("id_historico_neogrid")).asFloat();
    s.lastRunAt = q.fieldByName(QStringLiteral("data_integracao")).asDateTime();
    s.lastRunFrom = q.fieldByName(QStringLiteral("data_inicial")).asDate();
    s.lastRunTo = q.fieldByName(QStringLiteral("data_final")).asDate();
    const QString message = q.fieldByName(QStringLiteral("mensagem_integracao")).asString();
    const QString state = q.fieldByName(QStringLiteral("situacao")).asString();
    // An empty message is not enough: a run whose set was undone, or is still marked as
    // publishing, also counts as not succeeded.
    s.lastRunSucceeded = message.isEmpty() && state != Publication::kUndone && state != Publication::kPublishing;
    // The history's message wins over the state. When the message is empty and the run did not
    // succeed, the state can only be one of the two tested above, so anything but undone is the
    // half-published case.
    s.lastRunCause = !message.isEmpty() ? message
        : s.lastRunSucceeded
        ? QString()
        : QStringLiteral("set %1").arg(state == Publication::kUndone ? QStringLiteral("undone")
                                                                     : QStringLiteral("left half published"));
}

// Finds how far the integration was exported. A null day leaves lastDay invalid and daysBehind at
// -1, so current() is false.
void readLastDay(Connection &c, IntegrationStatus &s, const QDate &today)
{
    Query q(&c);
    q.setSql(sql("Q_UltimoDiaAutomatico"));
    q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(s.id);
    q.open();
    const Field &day = q.fieldByName(QStringLiteral("ultimo_dia"));
    if (day.isNull())
        return;
    s.lastDay = day.asDate();
    // Counted to yesterday: with today 10 March and a last day of 7 March, the result is 2. A last
    // day of 10 March would give -1, the mark for never exported, so negative counts are raised to
    // 0.
    s.daysBehind = int(std::max<qint64>(0, s.lastDay.daysTo(today.addDays(-1))));
}

QString iso(const QDate &d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}
}

// Manifest::verify decides which integrations are listed and in what order; the selection only
// sets a flag on them. An integration the run would skip is therefore still reported, with its
// folder checked.
QList<IntegrationStatus> exportStatus(Connection &c, int integration, const QDate &today)
{
    QList<IntegrationStatus> all;
    QSet<int> selected;
    // Selected as of yesterday, the same day readLastDay counts to. The last days are not
    // requested here because readLastDay reads them.
    for (const SelectedIntegration &i : selectedIntegrations(c, integration, today.addDays(-1), false))
        selected.insert(i.id);
    const QList<Manifest::VerifiedSet> sets = Manifest::verify(c, integration);
    for (const Manifest::VerifiedSet &v : sets) {
        IntegrationStatus s;
        s.id = v.integration;
        s.selected = selected.contains(v.integration);
        s.company = v.company;
        s.folder = v.folder;
        // An integration that never published has nothing that could differ.
        s.folderMatches = v.matches();
        for (const Manifest::VerifiedFile &f : v.files)
            if (f.state != Manifest::VerifiedFile::Unchanged)
                s.folderProblems << f.path;
        readLastDay(c, s, today);
        readLastRun(c, s);
        all << s;
    }
    return all;
}

QStringList statusLines(const QList<IntegrationStatus> &all, const QDate &today)
{
    QStringList lines;
    int unhealthy = 0;
    for (const IntegrationStatus &s : all) {
        unhealthy += s.healthy() ? 0 : 1;
        QString line = QStringLiteral("Integration %1 (company %2)").arg(s.id).arg(s.company);
        // Days behind are not printed for an unselected integration, matching healthy(), which
        // then looks at the folder alone.
        if (!s.selected)
            line += QStringLiteral(": not selected by the export (inactive, no enabled products or no company)");
        else
            line += s.lastDay.isValid() ? QStringLiteral(": exported up to %1, %2 day(s) behind yesterday")
                                              .arg(iso(s.lastDay))
                                              .arg(s.daysBehind)
                                        : QStringLiteral(": never exported by an automatic run");
        // The key is a double, so it is formatted with no decimals; the default format would turn
        // 1234567 into 1.23457e+06. The texts go in through a single arg() call, so a "%1" inside
        // a failure message is not taken for a placeholder.
        if (s.lastRun != 0)
            line += QStringLiteral("; last run %1 (%2, %3 to %4): %5")
                        .arg(QString::number(s.lastRun, 'f', 0), s.lastRunAt.toString(Qt::ISODate), iso(s.lastRunFrom),
                             iso(s.lastRunTo),
                             s.lastRunSucceeded ? QStringLiteral("OK") : QStringLiteral("FAILED: ") + s.lastRunCause);
        line += s.folderMatches
            ? QStringLiteral("; folder matches its sets")
            : QStringLiteral("; folder does not match its sets (%1)").arg(s.folderProblems.join(QStringLiteral(", ")));
        lines << line;
    }
    // An empty list gives the OK line with 0 integrations, as statusJson gives "ok": true for it.
    if (unhealthy == 0)
        lines << QStringLiteral("OK: %1 integration(s) current and matching, as of %2").arg(all.size()).arg(iso(today));
    else
        lines << QStringLiteral("FAILED: %1 of %2 integration(s) behind or not matching, as of %3")
                     .arg(unhealthy)
                     .arg(all.size())
                     .arg(iso(today));
    return lines;
}

// Values that do not exist become JSON null instead of the struct's markers: an invalid lastDay, a
// daysBehind of -1, a lastRun of 0, and the cause of a run that succeeded.
QString statusJson(const QList<IntegrationStatus> &all, const QDate &today)
{
    QJsonArray list;
    bool ok = true;
    for (const IntegrationStatus &s : all) {
        ok = ok && s.healthy();
        QJsonObject o{{QStringLiteral("integration"), s.id},
                      {QStringLiteral("company"), s.company},
                      {QStringLiteral("folder"), s.folder},
                      {QStringLiteral("lastDay"), s.lastDay.isValid() ? QJsonValue(iso(s.lastDay)) : QJsonValue()},
                      {QStringLiteral("daysBehind"), s.daysBehind >= 0 ? QJsonValue(s.daysBehind) : QJsonValue()},
                      {QStringLiteral("selected"), s.selected},
                      {QStringLiteral("current"), s.current()},
                      {QStringLiteral("folderMatches"), s.folderMatches},
                      {QStringLiteral("folderProblems"), QJsonArray::fromStringList(s.folderProblems)}};
        // The key is converted to an integer so that it is written whole. Unlike lastDay, an
        // invalid date in here comes out as an empty string, because iso() is used directly.
        if (s.lastRun != 0)
            o.insert(
                QStringLiteral("lastRun"),
                QJsonObject{{QStringLiteral("id"), qint64(s.lastRun)},
                            {QStringLiteral("at"), s.lastRunAt.toString(Qt::ISODate)},
                            {QStringLiteral("from"), iso(s.lastRunFrom)},
                            {QStringLiteral("to"), iso(s.lastRunTo)},
                            {QStringLiteral("succeeded"), s.lastRunSucceeded},
                            {QStringLiteral("cause"), s.lastRunSucceeded ? QJsonValue() : QJsonValue(s.lastRunCause)}});
        else
            o.insert(QStringLiteral("lastRun"), QJsonValue());
        list.append(o);
    }
    const QJsonObject doc{
        {QStringLiteral("today"), iso(today)}, {QStringLiteral("ok"), ok}, {QStringLiteral("integrations"), list}};
    // Compact output holds the whole document on one line.
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}
