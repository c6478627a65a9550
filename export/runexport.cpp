/*
 * Runs the exports of the selected integrations, on one connection or several. runExport hands a
 * plain run straight to the data module; a missed, daily or parallel run is first cut into tasks,
 * which FolderTasks groups by output folder. Runner then lets each connection take whole folders
 * from a shared queue, so two of its connections do not work on the same group. Outcomes are
 * gathered under a lock and put back in task order at the end, while SerialReporter keeps the
 * connections' messages from mixing.
 */
#include "export/runexport.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/interruption.h"
#include "export/folderidentity.h"
#include "session/global_library.h"
#include "export/selection.h"
#include <QHash>
#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxJobs = 64;
constexpr int kMaxMaxDays = 3660;

// toInt() accepts surrounding blanks and a leading "+", so " 4" and "+4" are refused separately.
// `value` is written only on success.
bool parseWhole(const QString &text, int min, int max, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max || text.trimmed() != text || text.startsWith(u'+'))
        return false;
    *value = v;
    return true;
}

// One call of gerar_arquivos: one integration over one period. `order` is its place among all the
// tasks, whatever folder it falls in.
struct Task
{
    SelectedIntegration integration;
    QDate from, to;
    int order = 0;
};

// The folder as the engine tells folders apart: by its directory, so that
// "/out", "/out/", a link and a bind mount of it are one. An integration
// without a folder fails alone.
QString folderKey(const SelectedIntegration &i)
{
    // The id makes the key unique, so integrations without a folder do not queue behind each other
    // as if they shared one.
    if (i.folder.trimmed().isEmpty())
        return QStringLiteral("#%1").arg(i.id);
    const FolderIdentity id = FolderIdentity::of(i.folder);
    return id.valid() ? id.key : id.resolved;
}

// One connection's reporter, taking turns with the others' so that an
// integration's lines are printed together.
class SerialReporter : public RunReporter
{
public:
    // Borrows the reporter, which must outlive this object; the other constructor takes ownership.
    SerialReporter(RunReporter &inner, std::mutex &turn) : m_inner(&inner), m_turn(turn) {}
    SerialReporter(std::unique_ptr<RunReporter> inner, std::mutex &turn)
        : m_owned(std::move(inner)), m_inner(m_owned.get()), m_turn(turn)
    {
    }

    // A missed run prints the day before each outcome: Mtrix names carry none.
    void setDay(const QDate &day) { m_day = day; }

    // Each override holds the turn for a single call to the inner reporter, so lines of different
    // connections can alternate between calls but not within one.
    void runStarted(int n) override
    {
        std::lock_guard g(m_turn);
        m_inner->runStarted(n);
    }
    void integrationStarted(const IntegrationOutcome &o) override
    {
        std::lock_guard g(m_turn);
        m_inner->integrationStarted(o);
    }
    void waitingForFolder(const IntegrationOutcome &o, int s) override
    {
        std::lock_guard g(m_turn);
        m_inner->waitingForFolder(o, s);
    }
    void linesWritten(const QString &f, int n) override
    {
        std::lock_guard g(m_turn);
        m_inner->linesWritten(f, n);
    }
    void fileStaged(const GeneratedFile &f) override
    {
        std::lock_guard g(m_turn);
        m_inner->fileStaged(f);
    }
    void fileWritten(const IntegrationOutcome &o, const GeneratedFile &f) override
    {
        std::lock_guard g(m_turn);
        m_inner->fileWritten(o, f);
    }
    void integrationFinished(const IntegrationOutcome &o) override
    {
        // One lock covers both calls, so no other connection's message comes between the day and
        // its outcome. Without setDay the date is invalid and no day is announced.
        std::lock_guard g(m_turn);
        if (m_day.isValid())
            m_inner->integrationDay(m_day);
        m_inner->integrationFinished(o);
    }
    void runNotice(Notice level, const QString &text) override
    {
        std::lock_guard g(m_turn);
        m_inner->runNotice(level, text);
    }
    void showInformation(const QString &) override {}
    void showError(const QString &) override {}

private:
    // Must stay declared before m_inner: members are initialized in declaration order, and the
    // owning constructor reads m_inner from m_owned.
    std::unique_ptr<RunReporter> m_owned;
    RunReporter *m_inner;
    std::mutex &m_turn;
    QDate m_day;
};

// Works through the folder groups with the caller's connection and, when a reporter factory is
// given, extra threads with connections of their own. It is meant for one call of run, since the
// queue position and the outcomes are not reset.
class Runner
{
public:
    Runner(const ExportRunSettings &s, RunReporter &reporter, const ReporterFactory &more, QList<QList<Task>> folders)
        : m_s(s), m_reporter(reporter), m_more(more), m_folders(std::move(folders))
    {
    }

    RunOutcome run(Connection &main)
    {
        // More connections than folders would have nothing to take: 4 jobs and 3 folders give 3.
        // The caller's connection is the first of them, so the loop starts at 1 and adds 2
        // threads.
        const int connections = m_more ? int(std::min<qsizetype>(m_s.jobs, m_folders.size())) : 1;
        std::vector<std::thread> threads;
        for (int n = 1; n < connections; ++n)
            threads.emplace_back([this, n] { workOnOwnConnection(n); });
        std::exception_ptr failure;
        // An exception must not leave this function before the joins: destroying a std::thread
        // that is still joinable ends the process. It is kept and thrown again once the threads
        // are done, in place of any outcomes.
        try {
            SerialReporter reporter(m_reporter, m_turn);
            work(main, reporter);
        } catch (...) {
            // The other connections finish their integrations first.
            failure = std::current_exception();
        }
        for (std::thread &t : threads)
            t.join();
        if (failure)
            std::rethrow_exception(failure);

        // Outcomes arrive in the order the connections finish; sorting by task order makes the
        // result independent of that timing.
        std::sort(m_outcomes.begin(), m_outcomes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        RunOutcome run;
        for (const auto &o : m_outcomes)
            run.integrations << o.second;
        run.interruptedBy = RunInterruption::requested();
        return run;
    }

private:
    // A connection prepared as the session prepares its own: role, language
    // parameters, company.
    void workOnOwnConnection(int n)
    {
        // The factory is called on this thread with no lock held, so calls for several connections
        // may overlap.
        SerialReporter reporter(m_more(), m_turn);
        TGlobal_Library session;
        Connection &c = session.DBXConnection;
        c.setDatabase(m_s.server);
        c.setUserName(m_s.user);
        c.setPassword(m_s.password);
        if (!m_s.company.isEmpty())
            c.setParam(QStringLiteral("DEFAULT COMPANY"), m_s.company);
        try {
            // One at a time: the settings file and the drivers are read once each.
            std::lock_guard g(m_connecting);
            c.open();
        } catch (const std::exception &e) {
            reporter.runNotice(
                RunReporter::Notice::Warning,
                QStringLiteral("connection %1 of --jobs %2 could not connect (%3); the others take its integrations")
                    .arg(n + 1)
                    .arg(m_s.jobs)
                    .arg(errorText(e)));
            // It leaves before taking a folder from the queue, so nothing is lost: the caller's
            // connection works the same queue.
            return;
        }
        // Caught here because an exception that escapes a thread's function ends the whole
        // process.
        try {
            work(c, reporter);
        } catch (const std::exception &e) {
            reporter.runNotice(RunReporter::Notice::Error,
                               QStringLiteral("connection %1 stopped: %2").arg(n + 1).arg(errorText(e)));
        }
    }

    // Hands out each folder once, then null. The pointer stays good without the lock because the
    // list of folders is not changed after construction.
    const QList<Task> *nextFolder()
    {
        std::lock_guard g(m_queue);
        return m_next < m_folders.size() ? &m_folders[m_next++] : nullptr;
    }

    void work(Connection &c, SerialReporter &reporter)
    {
        TF_IntegracaoNeoGridDataModule dm(c);
        dm.setReporter(&reporter);
        dm.setFolderLockTimeout(m_s.lockWaitMs);
        dm.setRunSpansCalls(true);
        while (const QList<Task> *folder = nextFolder()) {
            // Integrations of this folder that have failed on a day. Starting afresh with each
            // folder is enough, as an integration's days are grouped under its one folder.
            QList<int> stopped;
            for (const Task &t : *folder) {
                // Checked before each task, so a stop leaves the remaining tasks without an
                // outcome.
                if (RunInterruption::requested())
                    return;
                if (stopped.contains(t.integration.id))
                    continue;
                if (m_s.period.missed || m_s.period.daily)
                    reporter.setDay(t.from);
                for (const IntegrationOutcome &o : runTask(dm, reporter, t)) {
                    record(t.order, o);
                    // In a daily run over the 3rd to the 5th, a failure on the 4th records that
                    // outcome and skips the 5th. Other integrations in the folder go on, and a run
                    // with one period per integration has no later days to skip.
                    if (!o.succeeded() && (m_s.period.missed || m_s.period.daily)) {
                        // Its last successful day stays before this one, so the next run starts here.
                        stopped << t.integration.id;
                        // Nothing follows the last day, so there is no notice to give.
                        if (t.from >= m_s.period.to)
                            continue;
                        reporter.runNotice(
                            RunReporter::Notice::Info,
                            QStringLiteral("integration %1 failed on %2; its days after that are left for the next run")
                                .arg(t.integration.id)
                                .arg(t.from.toString(Qt::ISODate)));
                    }
                }
            }
        }
    }

    // Turns an exception into a failed outcome, so one integration's trouble does not end the
    // connection's work. The outcome is reported here because the call that threw did not return
    // one.
    QList<IntegrationOutcome> runTask(TF_IntegracaoNeoGridDataModule &dm, SerialReporter &reporter, const Task &t)
    {
        try {
            return dm.gerar_arquivos(t.integration.id, t.from, t.to, m_s.automatic, m_s.summary).integrations;
        } catch (const std::exception &e) {
            // The selection failed: the run did not start, nothing recorded it.
            IntegrationOutcome o;
            o.id = t.integration.id;
            o.company = t.integration.company;
            o.folder = t.integration.folder;
            o.error = QStringLiteral("Erro: ") + errorText(e);
            o.historyError = QStringLiteral("the integration could not be selected");
            reporter.integrationFinished(o);
            return {o};
        }
    }

    // Shares m_queue with nextFolder; the lock is needed because connections append to the same
    // list.
    void record(int order, const IntegrationOutcome &o)
    {
        std::lock_guard g(m_queue);
        m_outcomes.append({order, o});
    }

    // The settings, reporter and factory are references, so they must outlive the run and the
    // settings must not change while threads read them.
    const ExportRunSettings &m_s;
    RunReporter &m_reporter;
    const ReporterFactory &m_more;
    QList<QList<Task>> m_folders;
    qsizetype m_next = 0;
    QList<std::pair<int, IntegrationOutcome>> m_outcomes;
    // m_queue guards m_next and m_outcomes, m_turn the reporters' output, and m_connecting the
    // opening of the extra connections.
    std::mutex m_queue, m_turn, m_connecting;
};

}   // namespace

bool parseJobs(const QString &text, int *jobs, QString &error)
{
    if (parseWhole(text, 1, kMaxJobs, jobs))
        return true;
    error = QStringLiteral("--jobs takes a whole number from 1 to %1, not '%2'").arg(kMaxJobs).arg(text);
    return false;
}

bool parseMaxDays(const QString &text, int *days, QString &error)
{
    if (parseWhole(text, 1, kMaxMaxDays, days))
        return true;
    error = QStringLiteral("--max-days takes a whole number from 1 to %1, not '%2'").arg(kMaxMaxDays).arg(text);
    return false;
}

namespace {

// The tasks grouped by output folder, in the order they are added; the days
// they span go to the run's info.
class FolderTasks
{
public:
    explicit FolderTasks(ExportRunInfo &info) : m_info(info) {}

    void add(const SelectedIntegration &i, const QDate &from, const QDate &to)
    {
        // The index holds positions rather than pointers, because appending a folder may move the
        // lists in memory.
        const QString key = folderKey(i);
        auto at = m_index.constFind(key);
        if (at == m_index.cend()) {
            at = m_index.insert(key, m_folders.size());
            m_folders.append(QList<Task>());
        }
        // The order counts across folders: tasks for A, B and A again get 0, 1 and 2, though A's
        // list holds 0 and 2.
        m_folders[*at].append(Task{i, from, to, m_order++});
        if (!m_info.firstDay.isValid() || from < m_info.firstDay)
            m_info.firstDay = from;
        if (!m_info.lastDay.isValid() || to > m_info.lastDay)
            m_info.lastDay = to;
    }
    bool isEmpty() const { return m_folders.isEmpty(); }
    // Empties the list, so it comes last, after any isEmpty() test; the index is not cleared and
    // add must not follow.
    QList<QList<Task>> take() { return std::move(m_folders); }

private:
    ExportRunInfo &m_info;
    QList<QList<Task>> m_folders;
    QHash<QString, qsizetype> m_index;
    int m_order = 0;
};

// One run on one connection, as the console's run of all.
RunOutcome runOnMain(Connection &main, const ExportRunSettings &s, RunReporter &reporter, ExportRunInfo &info)
{
    // The reporter is used without a SerialReporter, as no other connection prints. Only
    // `selected` is filled in, from the number of outcomes; the first and last day are left as
    // they were.
    TF_IntegracaoNeoGridDataModule dm(main);
    dm.setReporter(&reporter);
    dm.setFolderLockTimeout(s.lockWaitMs);
    RunOutcome run = dm.gerar_arquivos(s.integration, s.period.from, s.period.to, s.automatic, s.summary);
    info.selected = int(run.integrations.size());
    return run;
}

// Names the missed days --max-days leaves out, and counts them.
void reportDaysLeftOut(const SelectedIntegration &i, const MissedDays &d, const ExportRunSettings &s,
                       RunReporter &reporter, ExportRunInfo &info)
{
    // Both ends count as left out: 06-02 to 06-07 is 5 by daysTo(), plus 1, so 6 days.
    if (!d.skippedFrom.isValid())
        return;
    // An error: the run fails (exit 3), so the days left out are seen.
    info.daysLeftOut += int(d.skippedFrom.daysTo(d.skippedTo)) + 1;
    reporter.runNotice(RunReporter::Notice::Error,
                       QStringLiteral("integration %1 was last exported for %2: only the last %3 days (%4 to %5) are "
                                      "exported now (--max-days); export %6 to %7 with --daily --from and --to")
                           .arg(i.id)
                           .arg(i.lastDone.toString(Qt::ISODate))
                           .arg(s.maxDays)
                           .arg(d.from.toString(Qt::ISODate), d.to.toString(Qt::ISODate),
                                d.skippedFrom.toString(Qt::ISODate), d.skippedTo.toString(Qt::ISODate)));
}

}   // namespace

// Splits one integration's run into the periods to export, oldest first. `missed` is written only
// in a missed run and must not be null then; an empty list means that nothing is due.
QList<std::pair<QDate, QDate>> integrationPeriods(const SelectedIntegration &i, const ExportRunSettings &s,
                                                  MissedDays *missed)
{
    QList<std::pair<QDate, QDate>> periods;
    if (s.period.missed) {
        *missed = missedDays(i.lastDone, s.period.to, s.maxDays);
        // due() has to be tested as well: with nothing due both dates are invalid, which compare
        // as equal, and adding a day to an invalid date leaves it invalid, so the loop would not
        // end.
        for (QDate day = missed->from; missed->due() && day <= missed->to; day = day.addDays(1))
            periods << std::pair{day, day};
    } else if (s.period.daily) {
        for (QDate day = s.period.from; day <= s.period.to; day = day.addDays(1))
            periods << std::pair{day, day};
    } else {
        periods << std::pair{s.period.from, s.period.to};
    }
    return periods;
}

RunOutcome runExport(Connection &main, const ExportRunSettings &settings, RunReporter &reporter,
                     const ReporterFactory &more, ExportRunInfo &info)
{
    // A copy, so that `jobs` can be lowered below without touching the caller's settings. It lives
    // until Runner, which refers to it, has finished.
    ExportRunSettings s = settings;
    if (!more)
        s.jobs = 1;
    if (s.jobs > 1) {
        const QString why = main.dialect().concurrentWriteProblem(main.db());
        if (!why.isEmpty()) {
            reporter.runNotice(
                RunReporter::Notice::Warning,
                QStringLiteral("--jobs %1: %2; exporting one integration at a time").arg(s.jobs).arg(why));
            s.jobs = 1;
        }
    }
    // Missed and daily runs go through the tasks even with one job, since they need a separate
    // call per day and must stop an integration at its first failed day.
    if (!s.period.missed && !s.period.daily && s.jobs == 1)
        return runOnMain(main, s, reporter, info);

    const QList<SelectedIntegration> selected = selectedIntegrations(main, s.integration, s.period.to, s.period.missed);
    info.selected = int(selected.size());
    FolderTasks tasks(info);
    for (const SelectedIntegration &i : selected) {
        MissedDays missed;
        // Days are added in ascending order, and Runner relies on it: the tasks it skips after a
        // failure are then the later days.
        for (const auto &[from, to] : integrationPeriods(i, s, &missed))
            tasks.add(i, from, to);
        reportDaysLeftOut(i, missed, s, reporter, info);
    }
    // Tells "nothing is due" from "nothing was selected": only the first gets this notice. In both
    // cases Runner gets an empty list and returns no outcomes.
    if (s.period.missed && !selected.isEmpty() && tasks.isEmpty())
        reporter.runNotice(RunReporter::Notice::Info,
                           QStringLiteral("nothing missed: every integration was exported up to %1")
                               .arg(s.period.to.toString(Qt::ISODate)));
    return Runner(s, reporter, more, tasks.take()).run(main);
}
