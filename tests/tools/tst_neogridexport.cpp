// neogrid-export as an operator or a schedule runs it: on a demo database
// made by orbex-erp, checking exit status, output, files and history rows.
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/query.h"
#include "export/exportfile.h"
#include "export/folderlock.h"
#include "testdb.h"
#include "export/period.h"
#include "login.h"
#include <QDir>
#include <QCryptographicHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QUrl>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// The whole of June 2024. neogridNames() has the period's last day, 20240630, written into its
// names, so the two must change together.
const QString kFrom = QStringLiteral("2024-06-01");
const QString kTo = QStringLiteral("2024-06-30");
// Differs from TestDb::rolePassword(), so a test can search the output for either one and know
// which of them was printed.
const QString kWrongRolePassword = QStringLiteral("WRONGROLEPASSWORD0123456789XY");

// What one finished program gave back. An exit code of -1 means that it did not finish: a real
// exit status is 0 to 255, so no expected status matches it by accident.
struct Result
{
    int exitCode = -1;
    QString out, err;
};

// The six files of a June run with --summary, for example 01_KVD_CADPROD_20240630.txt for company
// "01".
QStringList neogridNames(const QString &company)
{
    QStringList names;
    for (const char *kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS", "SELLOUTALL"})
        names << company + QStringLiteral("_KVD_%1_20240630.txt").arg(QLatin1String(kind));
    // files() lists by name, so the expected names need that order too. It is not the order above:
    // SELLOUTALL comes before SELLOUT_ because 'A' sorts below '_'.
    names.sort();
    return names;
}

// What a collector finds in a folder: the published files alone.
QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The NeoGrid files of one day, without the summary.
QStringList neogridDayNames(const QString &company, const QDate &day)
{
    // Not sorted: callers join the names of several days and sort the whole before comparing it
    // with files().
    QStringList names;
    for (const char *kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"})
        names << company
                + QStringLiteral("_KVD_%1_%2.txt").arg(QLatin1String(kind), day.toString(QStringLiteral("yyyyMMdd")));
    return names;
}

// Keeps the order given, so comparing two of these lists also checks that the days ran in order.
QStringList isoDays(const QList<QDate> &days)
{
    QStringList text;
    for (const QDate &d : days)
        text << d.toString(Qt::ISODate);
    return text;
}

// Counts line breaks, which is the number of lines when the last one is closed too. An unreadable
// file gives -1, which matches no count a run prints.
int lineCount(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\r\n")) : -1;
}
}

class TestNeoGridExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Holds the "out" tree that the demo command creates and whose folders its integrations point
    // to.
    QTemporaryDir m_work;

    // The id is the index into the table, which is why entry 0 is an empty filler. Only 1 to 6
    // name a folder, and a higher id would read past the end. Id 2 gives out/integracao_2_mtrix
    // under the working folder.
    QString integrationFolder(int id) const
    {
        static const char *names[] = {"",
                                      "integracao_1_neogrid",
                                      "integracao_2_mtrix",
                                      "integracao_3_neogrid",
                                      "integracao_4_neogrid",
                                      "integracao_5_mtrix",
                                      "integracao_6_neogrid"};
        return QDir(m_work.path()).filePath(QStringLiteral("out/") + QLatin1String(names[id]));
    }

    QProcessEnvironment environment(const QString &rolePassword = TestDb::rolePassword()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"ORBEX_SERVER", "ORBEX_USER_NAME", "ORBEX_CONFIG", "ORBEX_FOLDER_LOCK_WAIT", "ORBEX_TEST_TODAY"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"), rolePassword);
        env.insert(QStringLiteral("ORBEX_STATE_DIR"), QDir(m_work.path()).filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("ORBEX_PASSWORD"), m_db->password());
        return env;
    }

    // SQLite has no user, so --user appears only where the database gives one.
    QStringList connection() const
    {
        QStringList args{QStringLiteral("--server"), m_db->server()};
        if (!m_db->user().isEmpty())
            args << QStringLiteral("--user") << m_db->user();
        return args;
    }

    // What a running tool wrote to stderr until `text` appeared `times` times,
    // it ended or a minute passed.
    static QByteArray stderrUntil(QProcess &p, const char *text, int times = 1)
    {
        // The text is searched as a whole after each read, so a phrase split between two reads is
        // still found. What is read here is gone from the process: a later readAllStandardError()
        // returns only what came afterwards. The caller must check the result, since the loop also
        // ends on the deadline or when the process ends.
        QByteArray err;
        QDeadlineTimer deadline(60000);
        while (err.count(text) < times && !deadline.hasExpired() && p.state() == QProcess::Running) {
            p.waitForReadyRead(200);
            err += p.readAllStandardError();
        }
        return err;
    }

    // Starts the tool on this database with `args` and a long lock wait, and
    // returns its stderr once it says `waits` times that it waits for a folder.
    QByteArray startWaitingForLock(QProcess &p, const QStringList &args, int waits = 1)
    {
        // The caller must already hold the folder's lock, or the tool never says that it waits.
        // The wait of 120 seconds is longer than the minute stderrUntil() listens, so the tool is
        // still waiting when this returns. If the program cannot start, the result is empty and
        // the caller's check for the phrase fails.
        p.setProcessEnvironment(environment());
        startBuiltProgram(p, QStringLiteral(NEOGRID_EXPORT),
                          connection() + args + QStringList{QStringLiteral("--lock-wait"), QStringLiteral("120")});
        if (!p.waitForStarted())
            return QByteArray();
        return stderrUntil(p, "waits up to", waits);
    }

    static Result run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        // Waits up to five minutes. A program that hangs is killed and then waited for, so that no
        // running process is left when p is destroyed; the result keeps its exit code of -1 and
        // says so in err. A crash takes the same path, because its exit code would mean nothing.
        QProcess p;
        p.setProcessEnvironment(env);
        startBuiltProgram(p, program, args);
        Result r;
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
            return r;
        }
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The connection options come first, so a test passes only what it is about. Tests that need
    // another server or user call run() directly.
    Result exportRun(const QStringList &args, const QProcessEnvironment &env)
    {
        return run(QStringLiteral(NEOGRID_EXPORT), connection() + args, env);
    }

    // neogrid-export inside a bash script that runs it as "$@" (with the
    // build's emulator, if any), for pipes and settings of the shell's own.
    Result exportThroughShell(const QString &script, const QStringList &args, const QProcessEnvironment &env)
    {
        // In "bash -c script name args" the word after the script becomes $0 and the rest become
        // "$@". The emulator's words therefore go before the program, so that "$@" is a complete
        // command in both cases.
        const QStringList emulator = qEnvironmentVariable("ORBEX_TEST_EMULATOR").split(u' ', Qt::SkipEmptyParts);
        return run(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"), script, QStringLiteral("neogrid-export")} + emulator
                       + QStringList{QStringLiteral(NEOGRID_EXPORT)} + connection() + args,
                   env);
    }

    void setFolder(int id, const QString &folder)
    {
        // The folder is bound as a parameter, so a name with line breaks or quotes reaches the row
        // unchanged; controlCharactersEscaped() depends on that. The connection ends with the
        // call, before a test starts the tool.
        std::unique_ptr<Connection> c = m_db->connect();
        Query q(c.get());
        q.setSql(QStringLiteral("update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = :folder"
                                " where id_integracao_neogrid = :id"));
        q.paramByName(QStringLiteral("folder")).setAsString(folder);
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.execSql();
    }

    void clearOutput()
    {
        // Goes through files(), so the lock file stays in place. It covers integrations 1 to 6
        // only: a test that adds a folder of its own has to empty that one itself.
        for (int id = 1; id <= 6; ++id)
            for (const QString &f : files(integrationFolder(id)))
                QFile::remove(QDir(integrationFolder(id)).filePath(f));
    }

    struct History
    {
        int id, automatico;
        QString message;
        QDate from, to;
    };
    QList<History> historySince(int after)
    {
        std::unique_ptr<Connection> c = m_db->connect();
        Query q(c.get());
        q.setSql(
            QStringLiteral("select id_integracao_neogrid, automatico, mensagem_integracao, data_inicial, data_final"
                           "  from orbex_ven.historico_neogrid where id_historico_neogrid > :after"
                           " order by id_historico_neogrid"));
        q.paramByName(QStringLiteral("after")).setAsInteger(after);
        q.open();
        QList<History> rows;
        for (q.first(); !q.eof(); q.next())
            rows << History{q.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger(),
                            q.fieldByName(QStringLiteral("automatico")).asInteger(),
                            q.fieldByName(QStringLiteral("mensagem_integracao")).asString(),
                            q.fieldByName(QStringLiteral("data_inicial")).asDate(),
                            q.fieldByName(QStringLiteral("data_final")).asDate()};
        return rows;
    }
    QString journalState(int historyKey)
    {
        std::unique_ptr<Connection> c = m_db->connect();
        Query q(c.get());
        q.setSql(QStringLiteral("select situacao from orbex_ven.publicacao_neogrid where id_historico_neogrid = :k"));
        q.paramByName(QStringLiteral("k")).setAsInteger(historyKey);
        q.open();
        return q.eof() ? QString() : q.fieldByName(QStringLiteral("situacao")).asString();
    }

    int lastHistoryKey()
    {
        std::unique_ptr<Connection> c = m_db->connect();
        Query q(c.get());
        q.setSql(QStringLiteral("select max(id_historico_neogrid) ultimo from orbex_ven.historico_neogrid"));
        q.open();
        return q.fieldByName(QStringLiteral("ultimo")).asInteger();
    }

    // Integration `id`'s history holds, for the missed days: a successful
    // automatic run for `lastDone` (none when invalid), and after it what
    // must not count: a failed automatic run and a console run.
    void setHistory(int id, const QDate &lastDone)
    {
        // Rows that earlier tests left for this integration would count as done days, so the
        // history is built from nothing.
        m_db->exec(QStringLiteral("delete from orbex_ven.historico_neogrid where id_integracao_neogrid = %1").arg(id));
        auto add = [&](const QDate &day, int automatico, const QString &message) {
            // Keys below the sequence's, so that historySince() sees only the run's rows.
            m_db->exec(QStringLiteral(
                           "insert into orbex_ven.historico_neogrid (id_historico_neogrid, id_integracao_neogrid, "
                           "codigo_empresa, data_integracao, data_inicial, data_final, automatico, caminho_arquivos, "
                           "mensagem_integracao) values (%1, %2, 0, '2024-01-01 02:30:00', '%3', '%3', %4, 'x', %5)")
                           .arg(--m_fixtureKey)
                           .arg(id)
                           .arg(day.toString(Qt::ISODate))
                           .arg(automatico)
                           .arg(message));
        };
        // The message is put into the statement as SQL text, so it must be either null or a
        // literal with its own quotes.
        if (lastDone.isValid())
            add(lastDone, 1, QStringLiteral("null"));
        // The two rows that must not count lie later than the last good day. With lastDone on 1
        // July they are dated 3 July: if either counted, a run on 4 July would find nothing missed
        // instead of 2 and 3 July.
        const QDate later = lastDone.isValid() ? lastDone.addDays(2) : QDate(2024, 7, 2);
        add(later, 1, QStringLiteral("'Erro: falhou'"));
        add(later, 0, QStringLiteral("null"));
    }
    // Decreases with each row, from -1001 on, so the keys stay unique over all calls of
    // setHistory() in the process.
    int m_fixtureKey = -1000;

    // Whether a session of the server waits for a lock (PostgreSQL shows it).
    static bool lockWaiter(Connection &watcher)
    {
        QSqlQuery q(watcher.db());
        return q.exec(QStringLiteral("select count(*) from pg_locks where not granted")) && q.next()
            && q.value(0).toInt() > 0;
    }

    // Whether a run's staging in `folder` holds a file yet.
    static bool stagedFile(const QString &folder)
    {
        const QDir dir(folder);
        for (const QString &staging :
             dir.entryList({ExportFile::stagingPrefix() + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!QDir(dir.filePath(staging)).isEmpty(QDir::Files | QDir::Hidden))
                return true;
        return false;
    }

    // Parallel connections on SQLite need its files in WAL mode.
    void setJournalMode(const QString &mode)
    {
        if (!TestDb::can().fileDatabase)
            return;
        for (const QString &schema : SqliteDialect::schemas())
            m_db->exec(QStringLiteral("PRAGMA %1.journal_mode = %2").arg(schema, mode));
    }

    // Every file of the given folders by name (a Mtrix name without its
    // clock) with its bytes, sorted: what a collector receives.
    QStringList snapshot(const QStringList &folders)
    {
        // A Mtrix name carries 19 clock digits, so VENDASHORIZONTE with its digits is listed as
        // VENDASHORIZONTE.TXT and two runs can be compared. Since this is a list, two files that
        // share a name without their clocks both stay in it. A file that cannot be read replaces
        // the whole result by one entry that names it, which makes the comparison fail.
        QStringList entries;
        for (const QString &folder : folders) {
            for (const QString &name : files(folder)) {
                QFile f(QDir(folder).filePath(name));
                if (!f.open(QIODevice::ReadOnly))
                    return {QStringLiteral("cannot read ") + f.fileName()};
                QString stable = name;
                stable.replace(QRegularExpression(QStringLiteral("\\d{19}\\.TXT$")), QStringLiteral(".TXT"));
                entries << QDir(folder).dirName() + u'/' + stable + u' '
                        + QString::fromLatin1(
                               QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
            }
        }
        // Sorted only after the clocks are gone and the hashes added, because the order in the
        // folder depends on the clocks.
        entries.sort();
        return entries;
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        QVERIFY(m_work.isValid());
        // The runs and this test's own folder locks share one state folder.
        qputenv("ORBEX_STATE_DIR", QFile::encodeName(QDir(m_work.path()).filePath(QStringLiteral("state"))));
        m_db = std::make_unique<TestDb>(TestDb::Empty);
        const Result demo =
            run(QStringLiteral(ORBEX_ERP),
                QStringList{QStringLiteral("demo")} + connection()
                    + QStringList{QStringLiteral("--output"), QDir(m_work.path()).filePath(QStringLiteral("out")),
                                  QStringLiteral("--force")},
                environment());
        QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    }
    void cleanupTestCase() { m_db.reset(); }

    void exportsEveryActiveIntegration()
    {
        // Files from an earlier test would make the exact name lists below fail.
        clearOutput();
        const int before = lastHistoryKey();
        const Result r = exportRun(
            {QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo, QStringLiteral("--summary")}, environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        // Progress lines come first, so only the last line of stdout is the verdict of the run.
        QVERIFY2(r.out.trimmed().split(u'\n').last().startsWith(QStringLiteral("OK:")), qPrintable(r.out));

        QCOMPARE(files(integrationFolder(1)), neogridNames(QStringLiteral("01")));
        QCOMPARE(files(integrationFolder(3)), neogridNames(QStringLiteral("12")));
        QCOMPARE(files(integrationFolder(4)), neogridNames(QStringLiteral("05")));
        const QStringList mtrix = files(integrationFolder(2));
        // Five even with --summary: the option adds a sixth file to the NeoGrid folders only. The
        // names cannot be listed in full because each ends in the time of the run, so their
        // pattern is checked instead.
        QCOMPARE(mtrix.size(), 5);
        for (const QString &name : mtrix)
            QVERIFY2(name.contains(QRegularExpression(QStringLiteral("^[A-Z]+HORIZONTE\\d{19}\\.TXT$"))),
                     qPrintable(name));
        QCOMPARE(files(integrationFolder(5)), QStringList());   // inactive
        QCOMPARE(files(integrationFolder(6)), QStringList());   // without products

        // Every file is listed with its line count.
        for (int id : {1, 2, 3, 4}) {
            for (const QString &name : files(integrationFolder(id))) {
                const QString path = QDir(integrationFolder(id)).filePath(name);
                // The path goes into the pattern escaped, since its dots and any backslashes would
                // otherwise be read as pattern characters. The count comes from the file on disk,
                // so the printed number is checked against what was really written.
                const QRegularExpression listed(QStringLiteral("%1\\s+%2 lines")
                                                    .arg(QRegularExpression::escape(QDir::toNativeSeparators(path)))
                                                    .arg(lineCount(path)));
                QVERIFY2(r.out.contains(listed), qPrintable(path + QStringLiteral("\n") + r.out));
            }
        }

        const QList<History> h = historySince(before);
        // One row for each integration that was exported; the inactive one and the one without
        // products leave none.
        QCOMPARE(h.size(), 4);
        QList<int> ids;
        for (const History &row : h) {
            ids << row.id;
            QCOMPARE(row.automatico, 1);
            QCOMPARE(row.message, QString());
            QCOMPARE(row.from, QDate(2024, 6, 1));
            QCOMPARE(row.to, QDate(2024, 6, 30));
        }
        // The integrations do not run in the order of their ids, so the ids are sorted before they
        // are compared.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QList<int>({1, 2, 3, 4}));
    }

    // Mended: every Mtrix v11 detail record has its nominal width, also
    // those that hold no value in a field (the demo has a customer without a
    // telephone and a representative without a name).
    void mtrixRecordsHaveNominalWidths()
    {
        clearOutput();
        const Result r = exportRun({QStringLiteral("--integration"), QStringLiteral("2"), QStringLiteral("--from"),
                                    kFrom, QStringLiteral("--to"), kTo},
                                   environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        // For each file, the first character of its detail records, their width in characters and,
        // where the demo has a record with an empty value, the zero-based position and width of
        // that field; -1 means there is none to look for. In FORCAVENDAS the field ends the
        // record, 179 + 50 = 229, so dropping its trailing blanks would shorten the line.
        const struct
        {
            const char *file;
            QChar type;
            int width;
            int blankAt, blankWidth;
        } kinds[] = {
            {"VENDAS", u'D', 177, -1, 0},        {"CLIENTES", u'D', 326, 232, 40},   // telefone_cliente
            {"FORCAVENDAS", u'D', 229, 179, 50},                                     // nome_representante
            {"ESTOQUE", u'E', 81, -1, 0},        {"PRODUTOS", u'V', 277, -1, 0},
        };
        const QString folder = integrationFolder(2);
        for (const auto &kind : kinds) {
            const QStringList names =
                QDir(folder).entryList({QLatin1String(kind.file) + QStringLiteral("HORIZONTE*")}, QDir::Files);
            QCOMPARE(names.size(), 1);
            QFile f(QDir(folder).filePath(names.first()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            int details = 0, blank = 0;
            // Skips the three bytes of the UTF-8 byte order mark and decodes before measuring: the
            // widths count characters, and a letter such as "ç" takes two bytes.
            for (const QString &line : QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"))) {
                if (!line.startsWith(kind.type))
                    continue;
                // Counted so that a file without detail records cannot pass unnoticed.
                ++details;
                QVERIFY2(line.size() == kind.width,
                         qPrintable(QStringLiteral("%1: %2 characters: [%3]")
                                        .arg(QLatin1String(kind.file))
                                        .arg(line.size())
                                        .arg(line)));
                // The width has been checked just above, so a blank field here is one that was
                // padded and not one that was left out.
                if (kind.blankAt >= 0 && line.mid(kind.blankAt, kind.blankWidth).trimmed().isEmpty())
                    ++blank;
            }
            QVERIFY2(details > 0, kind.file);
            if (kind.blankAt >= 0)
                QVERIFY2(blank > 0, kind.file);   // the case occurs in the demo
        }
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QString>("lockWaitVariable");   // ORBEX_FOLDER_LOCK_WAIT, unset when empty
        const QString unset;
        QTest::newRow("period from after to")
            << QStringList{QStringLiteral("--from"), kTo, QStringLiteral("--to"), kFrom} << QStringList{kTo, kFrom}
            << unset;
        QTest::newRow("no period") << QStringList() << QStringList{QStringLiteral("--from")} << unset;
        // Mended: a day to come was exported as empty and passed for done, so
        // --period missed exported nothing for it later.
        QTest::newRow("--to later than today")
            << QStringList{QStringLiteral("--from"), kFrom, QStringLiteral("--to"), QStringLiteral("2099-01-01")}
            << QStringList{QStringLiteral("--to is later than today"), QStringLiteral("2099-01-01")} << unset;
        QTest::newRow("--json without --status") << QStringList{QStringLiteral("--verify"), QStringLiteral("--json")}
                                                 << QStringList{QStringLiteral("--json")} << unset;
        // The password never on the command line, where other users see it.
        QTest::newRow("password option") << QStringList{QStringLiteral("--password"), QStringLiteral("segredo"),
                                                        QStringLiteral("--from"),     kFrom,
                                                        QStringLiteral("--to"),       kTo}
                                         << QStringList{QStringLiteral("password")} << unset;
        // A wait is 0 to 86400 whole seconds; a larger one used to overflow
        // into a wait of less than a second.
        const QStringList period{QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo};
        for (const char *bad : {"86401", "4294968", "-1", "1.5", "1e3", "soon"})
            QTest::addRow("--lock-wait %s", bad)
                << period + QStringList{QStringLiteral("--lock-wait"), QLatin1String(bad)}
                << QStringList{QStringLiteral("--lock-wait"), QLatin1String(bad)} << unset;
        // Mended: a company code that is not digits was read as company 0.
        for (const char *bad : {"abc", "-1", "1.5", "", "12x"})
            QTest::addRow("--company '%s'", bad)
                << period + QStringList{QStringLiteral("--company"), QLatin1String(bad)}
                << QStringList{QStringLiteral("--company")} << unset;
        for (const char *bad : {"0", "65", "two"})
            QTest::addRow("--jobs %s", bad) << period + QStringList{QStringLiteral("--jobs"), QLatin1String(bad)}
                                            << QStringList{QStringLiteral("--jobs"), QLatin1String(bad)} << unset;
        QTest::newRow("--max-days 0") << QStringList{QStringLiteral("--period"), QStringLiteral("missed"),
                                                     QStringLiteral("--max-days"), QStringLiteral("0")}
                                      << QStringList{QStringLiteral("--max-days")} << unset;
        QTest::newRow("--max-days without missed")
            << period + QStringList{QStringLiteral("--max-days"), QStringLiteral("5")}
            << QStringList{QStringLiteral("--max-days"), QStringLiteral("missed")} << unset;
        // Mended: a device or a FIFO as the password file hung the run.
        const QString fifo = QDir(m_work.path()).filePath(QStringLiteral("password-fifo"));
        if (!QFileInfo::exists(fifo))
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString &file : {QStringLiteral("/dev/zero"), fifo})
            QTest::addRow("--password-file %s", qPrintable(QFileInfo(file).fileName()))
                << period + QStringList{QStringLiteral("--password-file"), file}
                << QStringList{QStringLiteral("password file"), file, QStringLiteral("not a regular file")} << unset;
        QTest::newRow("ORBEX_FOLDER_LOCK_WAIT too large")
            << period << QStringList{QStringLiteral("ORBEX_FOLDER_LOCK_WAIT"), QStringLiteral("100000")}
            << QStringLiteral("100000");
    }
    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, named);
        QFETCH(QString, lockWaitVariable);
        clearOutput();
        const int before = lastHistoryKey();
        QProcessEnvironment env = environment();
        if (!lockWaitVariable.isEmpty())
            env.insert(QStringLiteral("ORBEX_FOLDER_LOCK_WAIT"), lockWaitVariable);
        const Result r = exportRun(args, env);
        QCOMPARE(r.exitCode, 2);
        for (const QString &part : named)
            QVERIFY2(r.err.contains(part), qPrintable(r.err));
        QCOMPARE(historySince(before).size(), 0);
        QCOMPARE(files(integrationFolder(1)), QStringList());
    }

    // One integration that cannot be exported is a usage error that says
    // why, not an "OK" with nothing done.
    void nothingToExport_data()
    {
        QTest::addColumn<QString>("integration");
        QTest::addColumn<QString>("why");
        // The three reasons have different texts, so the test also shows that they are told apart.
        QTest::newRow("no such integration") << QStringLiteral("99") << QStringLiteral("integration 99 does not exist");
        QTest::newRow("inactive") << QStringLiteral("5") << QStringLiteral("integration 5 is inactive");
        QTest::newRow("no enabled products")
            << QStringLiteral("6") << QStringLiteral("integration 6 has no enabled products");
    }
    void nothingToExport()
    {
        QFETCH(QString, integration);
        QFETCH(QString, why);
        const int before = lastHistoryKey();
        const Result r = exportRun({QStringLiteral("--integration"), integration, QStringLiteral("--from"), kFrom,
                                    QStringLiteral("--to"), kTo},
                                   environment());
        QCOMPARE(r.exitCode, 2);
        const QStringList lines = r.err.trimmed().split(u'\n');
        // Exactly one line, so that the reason is not lost among other output.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(why), qPrintable(r.err));
        QVERIFY2(!r.out.contains(QStringLiteral("OK")), qPrintable(r.out));
        QCOMPARE(historySince(before).size(), 0);
    }

    // A run of all integrations that finds none active still succeeds, with a warning.
    void noActiveIntegration()
    {
        std::unique_ptr<Connection> c = m_db->connect();
        Query q(c.get());
        // Shifts the flag instead of setting it to one value, so that subtracting the same amount
        // gives each integration its own state back: 1 becomes 11 and then 1 again.
        q.setSql(QStringLiteral("update orbex_ven.integracao_neogrid set ativo = ativo + 10"));
        q.execSql();
        const Result r = exportRun({QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo}, environment());
        // Put back before the checks, because a failing check returns from the function and would
        // leave the later tests without an active integration.
        q.setSql(QStringLiteral("update orbex_ven.integracao_neogrid set ativo = ativo - 10"));
        q.execSql();
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains(QStringLiteral("warning")) && r.err.trimmed().split(u'\n').size() == 1,
                 qPrintable(r.err));
        QVERIFY2(r.out.trimmed().startsWith(QStringLiteral("OK: 0 integration(s)")), qPrintable(r.out));
    }

    void wrongRolePassword()
    {
        const int before = lastHistoryKey();
        const Result r =
            exportRun({QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo}, environment(kWrongRolePassword));
        // A connection that cannot be made ends with 2, like a usage error, and leaves no history.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(!r.err.trimmed().isEmpty(), "no message");
        // Neither the password that was given nor the right one may appear in the output. The
        // failure text is printed only by the test, not by the tool.
        QVERIFY2(!r.out.contains(kWrongRolePassword) && !r.err.contains(kWrongRolePassword), qPrintable(r.out + r.err));
        QVERIFY(!r.err.contains(TestDb::rolePassword()));
        QCOMPARE(historySince(before).size(), 0);
    }

    // Mended: sqlite:DIR opens the ERP database there and never creates one:
    // a wrong folder is a connection error naming what is missing, and the
    // folder is left as it was.
    void sqliteFolderOpensNeverCreates_data()
    {
        QTest::addColumn<QString>("content");   // what the folder holds
        QTest::addColumn<QString>("named");     // the missing path the error names
        QTest::newRow("missing folder") << "none"
                                        << "";
        QTest::newRow("folder without the databases") << "empty"
                                                      << "orbex.db";
        QTest::newRow("one schema file missing") << "all but orbex_fin.db"
                                                 << "orbex_fin.db";
    }
    void sqliteFolderOpensNeverCreates()
    {
        QFETCH(QString, content);
        QFETCH(QString, named);
        if (!TestDb::can().fileDatabase)
            QSKIP("sqlite:DIR only");
        QTemporaryDir scratch;
        const QString dir = QDir(scratch.path()).filePath(QStringLiteral("erp"));
        if (content != QLatin1String("none"))
            QVERIFY(QDir().mkpath(dir));
        if (content.startsWith(QLatin1String("all but"))) {
            const QDir demo(SqliteDialect::folderOf(m_db->server()));
            for (const QString &schema : SqliteDialect::schemas())
                if (schema + QStringLiteral(".db") != named)
                    QVERIFY(QFile::copy(demo.filePath(schema + QStringLiteral(".db")),
                                        QDir(dir).filePath(schema + QStringLiteral(".db"))));
        }
        const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const Result r = run(QStringLiteral(NEOGRID_EXPORT),
                             {QStringLiteral("--server"), QStringLiteral("sqlite:") + dir, QStringLiteral("--from"),
                              kFrom, QStringLiteral("--to"), kTo},
                             environment());
        QCOMPARE(r.exitCode, 2);
        const QString path = QDir::toNativeSeparators(named.isEmpty() ? dir : QDir(dir).filePath(named));
        QVERIFY2(r.err.contains(path) && r.err.contains(QLatin1String("does not exist")), qPrintable(r.err));
        QVERIFY2(!r.out.contains(QLatin1String("OK")), qPrintable(r.out));
        QCOMPARE(QFileInfo::exists(dir), content != QLatin1String("none"));
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // Another run holds integration 1's folder: this one waits the given
    // time, fails that integration with a message naming the folder, and
    // exports the others.
    void busyFolder()
    {
        clearOutput();
        const int before = lastHistoryKey();
        const QString held = integrationFolder(1);
        Result r;
        {
            FolderLock other(held, 0);
            r = exportRun({QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo, QStringLiteral("--lock-wait"),
                           QStringLiteral("1")},
                          environment());
        }
        QVERIFY2(r.err.contains(QStringLiteral("integration 1 waits up to 1 s for ")), qPrintable(r.err));
        QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.err));
        QVERIFY2(r.out.trimmed().split(u'\n').last().startsWith(QStringLiteral("FAILED:")), qPrintable(r.out));
        const QRegularExpression failure(
            QStringLiteral("Erro: .*%1").arg(QRegularExpression::escape(QDir::toNativeSeparators(held))));
        QVERIFY2(r.out.contains(failure), qPrintable(r.out));
        // Mended: the cause also goes to stderr, one line (stderr was empty).
        const QStringList failed = r.err.split(u'\n').filter(QStringLiteral(" failed: "));
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().startsWith(QStringLiteral("neogrid-export: integration 1 "))
                     && failed.first().contains(failure),
                 qPrintable(r.err));
        QCOMPARE(files(held), QStringList());
        QCOMPARE(files(integrationFolder(3)).size(), 5);

        const QList<History> h = historySince(before);
        QCOMPARE(h.size(), 4);
        for (const History &row : h) {
            QCOMPARE(row.automatico, 1);
            QCOMPARE(row.message.startsWith(QStringLiteral("Erro: ")), row.id == 1);
        }
    }

    // Two runs of one folder at once: the second waits for the first and
    // takes the folder when it is released; both succeed, the files whole.
    void twoRunsOneFolder()
    {
        clearOutput();
        const int before = lastHistoryKey();
        const QString folder = integrationFolder(1);
        const QStringList args = connection() + QStringList{QStringLiteral("--integration"), QStringLiteral("1"),
                                                            QStringLiteral("--from"),        kFrom,
                                                            QStringLiteral("--to"),          kTo,
                                                            QStringLiteral("--lock-wait"),   QStringLiteral("120")};
        // Declared outside the block, so that both runs outlive the lock that holds them back.
        QProcess runs[2];
        {
            // Both start while the folder is held, so they meet at the lock.
            FolderLock held(folder, 0);
            for (QProcess &p : runs) {
                p.setProcessEnvironment(environment());
                startBuiltProgram(p, QStringLiteral(NEOGRID_EXPORT), args);
                QVERIFY(p.waitForStarted());
            }
            // Both must be waiting before the block ends and releases the folder. Otherwise one of
            // them could finish before the other arrives, and nothing would be tested.
            for (QProcess &p : runs) {
                const QByteArray err = stderrUntil(p, "waits up to");
                QVERIFY2(err.contains("waits up to"), err.constData());
            }
        }
        for (QProcess &p : runs) {
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     (p.readAllStandardOutput() + p.readAllStandardError()).constData());
        }
        QStringList expected = neogridNames(QStringLiteral("01"));
        // The runs have no --summary, so that one name is taken out of the list. Both write the
        // same five names, so the folder holds five files and not ten.
        expected.removeOne(QStringLiteral("01_KVD_SELLOUTALL_20240630.txt"));
        QCOMPARE(files(folder), expected);
        for (const QString &name : expected) {
            QFile f(QDir(folder).filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // E is the closing record. A file cut short, or one mixed from two writers at its end,
            // would not finish with it.
            QVERIFY2(f.readAll().endsWith("\r\nE\r\n"), qPrintable(name));
        }
        const QList<History> h = historySince(before);
        // Each run records itself, although the second wrote the same files again.
        QCOMPARE(h.size(), 2);
        for (const History &row : h) {
            QCOMPARE(row.id, 1);
            QCOMPARE(row.message, QString());
        }
    }

    // SIGINT or SIGTERM: the run stops, its history row says so, nothing is
    // left half-written and the exit status is 128 plus the signal.
    void stoppedBySignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGINT") << int(SIGINT) << QStringLiteral("SIGINT");
        QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("SIGTERM");
        // Mended: the operator's terminal closing killed the run without a word or a history row.
        QTest::newRow("SIGHUP") << int(SIGHUP) << QStringLiteral("SIGHUP");
    }
    void stoppedBySignal()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        clearOutput();
        const int before = lastHistoryKey();
        const QString folder = integrationFolder(1);
        QProcess p;
        {
            // The held folder fixes the moment of the stop: the run is connected and has started
            // integration 1, but cannot have written a file yet.
            FolderLock held(folder, 0);
            const QByteArray err = startWaitingForLock(p,
                                                       {QStringLiteral("--integration"), QStringLiteral("1"),
                                                        QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo});
            QVERIFY2(err.contains("waits up to"), err.constData());
            ::kill(pid_t(p.processId()), signal);
            // Waited for inside the block, while the folder is still locked. Released earlier, the
            // lock could let the run go on and write files before it handles the signal.
            QVERIFY(p.waitForFinished(30000));
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // Follows the shell's convention: SIGINT, signal 2, gives 130, SIGTERM, 15, gives 143 and
        // SIGHUP, 1, gives 129. The exit must still be a normal one, which shows that the tool
        // handled the signal and was not killed by it.
        QCOMPARE(p.exitCode(), 128 + signal);
        QVERIFY2(out.contains(QStringLiteral("INTERRUPTED")) && out.contains(name), qPrintable(out));
        QCOMPARE(files(folder), QStringList());
        const QList<History> h = historySince(before);
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.first().id, 1);
        // The history names the signal too, so someone who sees only the database can tell a stop
        // from another error.
        QVERIFY2(h.first().message.startsWith(QStringLiteral("Erro: ")) && h.first().message.contains(name),
                 qPrintable(h.first().message));
    }

    // Mended: a reader that quits (stdout a closed pipe) or a closed stderr
    // killed the run with SIGPIPE after the first integration; now every
    // integration runs and gets its history row.
    void closedPipe_data()
    {
        QTest::addColumn<QString>("script");
        // The ":" on the right of the pipe ends at once without reading, which leaves the tool
        // writing to a closed pipe. PIPESTATUS[0] is the tool's own status; without it the shell
        // would report the success of ":".
        QTest::newRow("stdout") << QStringLiteral("\"$@\" | :; exit ${PIPESTATUS[0]}");
        // The order of the redirections matters: stderr is first pointed at the pipe, and only
        // then does stdout go to /dev/null. The other way round both would end in /dev/null.
        QTest::newRow("stderr") << QStringLiteral("\"$@\" 2>&1 >/dev/null | :; exit ${PIPESTATUS[0]}");
    }
    void closedPipe()
    {
        QFETCH(QString, script);
        clearOutput();
        const int before = lastHistoryKey();
        // --timings writes to stderr after every file.
        const Result r = exportThroughShell(
            script, {QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo, QStringLiteral("--timings")},
            environment());
        QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + r.out + r.err));
        // Four rows and a complete folder for an integration late in the run show that it went on
        // after the pipe had closed.
        QCOMPARE(historySince(before).size(), 4);
        QCOMPARE(files(integrationFolder(4)).size(), 5);
    }

    // Mended: SIGXFSZ killed the run (exit 153) with no history row; now a
    // write over the file size limit fails that integration with its cause,
    // like a full disk, and the others still run.
    void fileSizeLimit()
    {
        clearOutput();
        const int before = lastHistoryKey();
        // Above the smaller files of the run, below the sell-out files. In
        // SQLite's files the history table's pages lie further than that, so
        // there the rows cannot be written and the run says so.
        const bool fileDb = TestDb::can().fileDatabase;
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setChildProcessModifier([] {
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        startBuiltProgram(p, QStringLiteral(NEOGRID_EXPORT),
                          connection() + QStringList{QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo});
        QVERIFY(p.waitForFinished(300000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()),
                      err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 1, qPrintable(out + err));
        const QString cause = QString::fromLocal8Bit(strerror(EFBIG));
        QVERIFY2(out.contains(cause) && err.contains(cause), qPrintable(out + err));
        // Every integration ran and was reported.
        QCOMPARE(out.split(u'\n').filter(QRegularExpression(QStringLiteral("^Integration \\d"))).size(), 4);
        const QList<History> h = historySince(before);
        if (fileDb) {
            QVERIFY2(out.contains(QStringLiteral("history row not written")), qPrintable(out));
            return;
        }
        QCOMPARE(h.size(), 4);
        int tooLarge = 0;
        for (const History &row : h)
            tooLarge += row.message.contains(cause) ? 1 : 0;
        QVERIFY2(tooLarge > 0, qPrintable(out));
    }

    // Mended: a stop that came while a query waited for a lock (a locked
    // SQLite file, a PostgreSQL table lock) waited out the grace time and
    // ended with no history row; the query is now interrupted and the
    // integration's row says what stopped it.
    void stopDuringBlockedQuery()
    {
        clearOutput();
        const int before = lastHistoryKey();
        const bool fileDb = TestDb::can().fileDatabase;
        // The product register's query reads orbex_mat; the selection does not.
        std::unique_ptr<Connection> holderConnection;
        QSqlDatabase file;
        const QString fileConnection = QStringLiteral("orbex-mat-holder");
        auto release = qScopeGuard([&] {
            holderConnection.reset();
            file = QSqlDatabase();
            if (QSqlDatabase::contains(fileConnection))
                QSqlDatabase::removeDatabase(fileConnection);
        });
        QProcess p;
        {
            // The run connects and waits for its folder; meanwhile the lock is
            // taken (the SQLite connect reads every file's schema).
            FolderLock held(integrationFolder(1), 0);
            const QByteArray err = startWaitingForLock(p,
                                                       {QStringLiteral("--integration"), QStringLiteral("1"),
                                                        QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo});
            QVERIFY2(err.contains("waits up to"), err.constData());
            if (!fileDb) {
                holderConnection = m_db->connect();
                QSqlQuery q(holderConnection->db());
                QVERIFY2(q.exec(QStringLiteral("BEGIN"))
                             && q.exec(QStringLiteral("LOCK TABLE orbex_mat.material IN ACCESS EXCLUSIVE MODE")),
                         qPrintable(q.lastError().text()));
            } else {
                file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fileConnection);
                file.setDatabaseName(
                    QDir(SqliteDialect::folderOf(m_db->server())).filePath(QStringLiteral("orbex_mat.db")));
                QVERIFY(file.open());
                QSqlQuery q(file);
                QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
            }
        }
        // Until the run waits for the lock, or has ended.
        if (!fileDb) {
            std::unique_ptr<Connection> watcher = m_db->connect();
            QTRY_VERIFY_WITH_TIMEOUT(lockWaiter(*watcher) || p.state() != QProcess::Running, 60000);
        } else {
            // SQLite shows no waiter: the run has staged its first file, the
            // product register, whose query it opens next on the locked file.
            QTRY_VERIFY_WITH_TIMEOUT(stagedFile(integrationFolder(1)) || p.state() != QProcess::Running, 60000);
        }
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        ::kill(pid_t(p.processId()), SIGTERM);
        // A run that waited out the grace time ends with no history row.
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + SIGTERM);
        QVERIFY2(out.contains(QStringLiteral("INTERRUPTED")), qPrintable(out));
        release.dismiss();
        holderConnection.reset();
        file.close();
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase(fileConnection);
        const QList<History> h = historySince(before);
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.first().message, QStringLiteral("Erro: Exportação interrompida (SIGTERM)"));
        QCOMPARE(files(integrationFolder(1)), QStringList());
    }

    // Mended: a folder with a line break printed a forged "OK:" line before
    // the real result. Every printed value is escaped: one line per message.
    void controlCharactersEscaped()
    {
        clearOutput();
        // The name holds a line feed, a carriage return and an escape sequence that clears a
        // terminal line. The folder is never created, so the export fails and has to print its
        // name.
        const QString forged =
            QDir(m_work.path()).filePath(QStringLiteral("missing\nOK: 9 integration(s), 54 file(s)\rX\x1b[2K"));
        setFolder(1, forged);
        const Result r = exportRun({QStringLiteral("--integration"), QStringLiteral("1"), QStringLiteral("--from"),
                                    kFrom, QStringLiteral("--to"), kTo},
                                   environment());
        // Restored before the first check, because a failing one returns and would leave
        // integration 1 with this folder for the later tests.
        setFolder(1, integrationFolder(1));
        QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.err));
        // Both streams are searched line by line: no line may look like a success, and no raw
        // control character may be left.
        for (const QString &text : {r.out, r.err}) {
            for (const QString &line : text.split(u'\n')) {
                QVERIFY2(!line.startsWith(QStringLiteral("OK:")), qPrintable(text));
                QVERIFY2(!line.contains(u'\r') && !line.contains(QChar(0x1b)), qPrintable(text));
            }
        }
        // In the output each control character is spelled out, as a backslash and "n" for the line
        // feed. The name can still be read in full, on one line.
        QVERIFY2(r.out.contains(QStringLiteral("missing\\nOK: 9 integration(s), 54 file(s)\\rX\\x1b[2K")),
                 qPrintable(r.out));
        QCOMPARE(r.err.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral(" failed: ")).size(), 1);
    }

    // Under systemd's journal every stderr line carries its priority, a
    // failed integration's at error level; elsewhere the lines are plain.
    void journalPriorities()
    {
        clearOutput();
        Result r;
        {
            // With the folder held and a wait of 0, integration 1 fails at once, which gives an
            // error line. In the script, stat prints the device and inode of the shell's stderr;
            // exec then puts the tool in the shell's place with that same stderr, so the variable
            // matches it.
            FolderLock other(integrationFolder(1), 0);
            // JOURNAL_STREAM names the stderr the program gets, as systemd sets it.
            r = exportThroughShell(QStringLiteral("JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/2) exec \"$@\""),
                                   {QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo,
                                    QStringLiteral("--lock-wait"), QStringLiteral("0"), QStringLiteral("--timings")},
                                   environment());
        }
        QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.err));
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // The numbers are syslog levels: 3 is an error, 4 a warning and 6 information.
        for (const QString &line : lines)
            QVERIFY2(QRegularExpression(QStringLiteral("^<[346]>")).match(line).hasMatch(), qPrintable(line));
        const QStringList failed = lines.filter(QStringLiteral(" failed: "));
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().startsWith(QStringLiteral("<3>neogrid-export: integration 1 ")),
                 qPrintable(failed.first()));
        // The lines of --timings are information, so the output is shown to have more than one
        // level.
        QVERIFY(!lines.filter(QRegularExpression(QStringLiteral("^<6>time "))).isEmpty());
        // stdout keeps its plain lines.
        QVERIFY2(!r.out.contains(u'<'), qPrintable(r.out));

        // A JOURNAL_STREAM inherited by a program whose stderr goes elsewhere is not its own.
        QProcessEnvironment env = environment();
        // A device and inode pair in the right form, but not that of this program's stderr. The
        // refused company code is a quick way to get a line on stderr without an export.
        env.insert(QStringLiteral("JOURNAL_STREAM"), QStringLiteral("8:12345"));
        const Result plain = exportRun({QStringLiteral("--company"), QStringLiteral("x")}, env);
        QCOMPARE(plain.exitCode, 2);
        QVERIFY2(plain.err.startsWith(QStringLiteral("neogrid-export: ")), qPrintable(plain.err));
    }

    // Mended: settings never come from the working folder (a program started
    // by bare name read ./orbex.conf), and the system file comes before the user's.
    void settingsNotFromWorkingFolder()
    {
        // The test needs the name to be looked up through PATH, while an emulator is given the
        // program's path.
        if (!qEnvironmentVariableIsEmpty("ORBEX_TEST_EMULATOR"))
            QSKIP("started by bare name, not through the emulator");
        if (QFileInfo::exists(QStringLiteral("/etc/orbex/orbex.conf")))
            QSKIP("this machine has /etc/orbex/orbex.conf, which comes before the test's own file");
        clearOutput();
        QTemporaryDir scratch;
        // Writes a settings file that holds only the role password, and creates the folders above
        // it first.
        const auto writeConf = [](const QString &path, const QString &password) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[role]\npassword=" + password.toUtf8() + "\n");
        };
        // The working folder's file would fail the connect; the user's is right.
        writeConf(scratch.filePath(QStringLiteral("cwd/orbex.conf")), kWrongRolePassword);
        writeConf(scratch.filePath(QStringLiteral("config/orbex/orbex.conf")), TestDb::rolePassword());
        QProcessEnvironment env = environment();
        // With the variable gone, the password has to come from a settings file, so the exit
        // status tells which file was read.
        env.remove(QStringLiteral("ORBEX_ROLE_PASSWORD"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
        // The build's own folder comes first in PATH, so the bare name starts this build and not
        // an installed copy.
        env.insert(QStringLiteral("PATH"),
                   QFileInfo(QStringLiteral(NEOGRID_EXPORT)).absolutePath() + u':' + env.value(QStringLiteral("PATH")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(scratch.filePath(QStringLiteral("cwd")));
        p.start(QStringLiteral("bash"),
                QStringList{QStringLiteral("-c"), QStringLiteral("exec neogrid-export \"$@\""), QStringLiteral("bash")}
                    + connection()
                    + QStringList{QStringLiteral("--integration"), QStringLiteral("1"), QStringLiteral("--from"), kFrom,
                                  QStringLiteral("--to"), kTo});
        QVERIFY(p.waitForFinished(300000));
        // Success means that the user's file was used: the one in the working folder holds the
        // wrong password.
        QVERIFY2(p.exitCode() == 0, (p.readAllStandardOutput() + p.readAllStandardError()).constData());
    }

    // Mended: orbex-erp printed a server URL with its password (orbex-host masks it).
    void urlPasswordMasked()
    {
        if (!TestDb::can().serverLogins)
            QSKIP("a server's URL");
        QUrl url(m_db->server());
        url.setPassword(QStringLiteral("s3cr3tpw"));
        // The database holds the ERP already: refused, naming it.
        const Result r = run(QStringLiteral(ORBEX_ERP),
                             {QStringLiteral("create"), QStringLiteral("--server"), url.toString(),
                              QStringLiteral("--user"), m_db->user()},
                             environment());
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains(QStringLiteral(":***@")), qPrintable(r.err));
        QVERIFY2(!r.out.contains(QStringLiteral("s3cr3tpw")) && !r.err.contains(QStringLiteral("s3cr3tpw")),
                 qPrintable(r.out + r.err));
    }

    // Mended: orbex-erp printed the driver's line breaks as a literal \n.
    void orbexErpErrorOnOneLine()
    {
        if (!TestDb::can().serverLogins)
            QSKIP("a server's login");
        const Result r = run(QStringLiteral(ORBEX_ERP),
                             {QStringLiteral("create"), QStringLiteral("--server"), m_db->server(),
                              QStringLiteral("--user"), QStringLiteral("orbex_no_such_login")},
                             environment());
        QVERIFY2(r.exitCode != 0 && r.err.contains(QLatin1String("orbex_no_such_login")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("\\n")), qPrintable(r.err));
        QCOMPARE(r.err.trimmed().count(u'\n'), 0);
    }

    // --verify after a run: every folder as published (exit 0); one byte
    // edited, a file removed or one of the integration's names added: exit
    // 1, naming each file; an integration that does not exist: exit 2.
    void verifyAfterARun()
    {
        clearOutput();
        const Result exported = exportRun(
            {QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo, QStringLiteral("--summary")}, environment());
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.out + exported.err));
        const auto verify = [&](const QStringList &more = {}) {
            return exportRun(QStringList{QStringLiteral("--verify")} + more, environment());
        };
        Result r = verify();
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        // Three NeoGrid folders with six files each and one Mtrix folder with five: 3 * 6 + 5 =
        // 23.
        QCOMPARE(r.out.count(QStringLiteral(" unchanged ")), 23);
        QVERIFY2(r.out.trimmed().split(u'\n').last().startsWith(QStringLiteral("OK:")), qPrintable(r.out));

        const QString edited = QDir(integrationFolder(1)).filePath(QStringLiteral("01_KVD_SELLOUT_20240630.txt"));
        const QString removed = QDir(integrationFolder(3)).filePath(QStringLiteral("12_KVD_PDVS_20240630.txt"));
        const QString added = QDir(integrationFolder(4)).filePath(QStringLiteral("05_KVD_SELLOUT_20240531.txt"));
        {
            QFile f(edited);
            // Changes one byte in place, so the file keeps its size and only its content differs.
            // peek() leaves the position where it is, so putChar() writes over the byte just seen.
            // A '0' becomes '1' and anything else becomes '0', so the byte always changes.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(10));
            const char c = f.peek(1).at(0);
            QVERIFY(f.putChar(c == '0' ? '1' : '0'));
        }
        QVERIFY(QFile::remove(removed));
        {
            // Opening for writing is enough to create the file. Its name follows the integration's
            // pattern with an earlier date, and no run has published it.
            QFile f(added);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        r = verify();
        QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.err));
        for (const QString &line : {QStringLiteral("changed   ") + edited, QStringLiteral("missing   ") + removed,
                                    QStringLiteral("unknown   ") + added})
            QVERIFY2(r.out.contains(line), qPrintable(line + QStringLiteral("\n") + r.out));
        // Two of the 23 are no longer unchanged, the edited and the removed one. The added file
        // was never among them.
        QCOMPARE(r.out.count(QStringLiteral(" unchanged ")), 21);
        QVERIFY2(r.out.trimmed().split(u'\n').last().startsWith(QStringLiteral("FAILED:")), qPrintable(r.out));

        // Integration 2 was not touched, so checking it alone succeeds although the other folders
        // have differences.
        r = verify({QStringLiteral("--integration"), QStringLiteral("2")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        r = verify({QStringLiteral("--integration"), QStringLiteral("99")});
        QVERIFY2(r.exitCode == 2 && r.err.contains(QStringLiteral("integration 99")), qPrintable(r.out + r.err));
    }

    // The record comes before the files: a run stopped after any rename of
    // its set leaves, once the next run of the folder has been, the whole
    // new set with a true record. SIGKILL leaves the set journalled as being
    // published with its staging (the files not yet renamed, the copies of
    // those replaced), which --verify or the next run finishes and records;
    // when a renamed file is gone meanwhile (the receiver took it) the set
    // cannot be finished and is undone: the whole old set is back. SIGTERM
    // is honoured after the set, which is published and recorded in full.
    void signalAfterEachRename_data()
    {
        QTest::addColumn<int>("integration");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("renames");
        QTest::addColumn<bool>("taken");   // the first renamed file taken away after the stop
        for (int id : {1, 2})
            for (const char *signal : {"KILL", "TERM"})
                for (int n = 1; n <= 5; ++n)
                    QTest::addRow("%s, SIG%s after rename %d", id == 1 ? "NeoGrid" : "Mtrix", signal, n)
                        << id << QString::fromLatin1(signal) << n << false;
        QTest::newRow("NeoGrid, SIGKILL after rename 2, a new file taken") << 1 << QStringLiteral("KILL") << 2 << true;
    }
    void signalAfterEachRename()
    {
        QFETCH(int, integration);
        QFETCH(QString, signal);
        QFETCH(int, renames);
        QFETCH(bool, taken);
        clearOutput();
        const QString out = integrationFolder(integration);
        const QStringList args{QStringLiteral("--integration"), QString::number(integration),
                               QStringLiteral("--from"),        kFrom,
                               QStringLiteral("--to"),          kTo};
        const Result first = exportRun(args, environment());
        QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
        const int before = lastHistoryKey();

        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("ORBEX_TEST_SIGNAL_AFTER_RENAME"), QStringLiteral("%1:%2").arg(renames).arg(signal));
        const Result stopped = exportRun(args, env);
        const int killedKey = lastHistoryKey();
        QCOMPARE(killedKey, before + 1);   // journalled before its first rename
        if (signal == QLatin1String("KILL")) {
            QCOMPARE(stopped.exitCode, -1);
            QCOMPARE(journalState(killedKey), QStringLiteral("PUBLICANDO"));
            QCOMPARE(files(out).filter(QStringLiteral(".orbex-staging.")).size(), 1);
            if (taken)
                QVERIFY(QFile::remove(QDir(out).filePath(QStringLiteral("01_KVD_CADPROD_20240630.txt"))));
        } else {
            QVERIFY2(stopped.exitCode == 128 + SIGTERM, qPrintable(stopped.out + stopped.err));
            QCOMPARE(journalState(killedKey), QStringLiteral("PUBLICADO"));
        }

        // --verify finishes what was left (as the next run of the folder
        // would) before it checks: the whole new set, recorded so.
        const QStringList verify{QStringLiteral("--verify"), QStringLiteral("--integration"),
                                 QString::number(integration)};
        const Result checked = exportRun(verify, environment());
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
        QCOMPARE(files(out).filter(QStringLiteral(".orbex-staging.")), QStringList());
        if (taken) {
            QCOMPARE(journalState(killedKey), QStringLiteral("DESFEITO"));
            QStringList oldSet = neogridDayNames(QStringLiteral("01"), QDate(2024, 6, 30));
            oldSet.sort();
            QCOMPARE(files(out), oldSet);   // the old set, whole again
            return;
        }

        const Result next = exportRun(args, environment());
        QVERIFY2(next.exitCode == 0, qPrintable(next.out + next.err));
        QCOMPARE(journalState(killedKey),
                 signal == QLatin1String("KILL") ? QStringLiteral("CONCLUIDO") : QStringLiteral("PUBLICADO"));
        QCOMPARE(files(out).filter(QStringLiteral(".orbex-staging.")), QStringList());
        const Result verified = exportRun(
            {QStringLiteral("--verify"), QStringLiteral("--integration"), QString::number(integration)}, environment());
        QVERIFY2(verified.exitCode == 0, qPrintable(verified.out + verified.err));
    }

    // --period missed exports, one run per day in order, every day after the
    // last successful automatic run up to yesterday; failed and console runs
    // do not count. The next night finds nothing missed.
    void missedNights_data()
    {
        QTest::addColumn<QDate>("lastDone");   // invalid: never exported
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("maxDays");   // empty: the default
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QString>("warning");   // what stderr must say, if anything
        QTest::addColumn<int>("exitCode");
        const QDate july1(2024, 7, 1);
        QTest::newRow("two nights off") << july1 << july1.addDays(3) << QString()
                                        << QList<QDate>{july1.addDays(1), july1.addDays(2)} << QString() << 0;
        QTest::newRow("last night only") << july1 << july1.addDays(2) << QString() << QList<QDate>{july1.addDays(1)}
                                         << QString() << 0;
        QTest::newRow("a new integration")
            << QDate() << july1.addDays(3) << QString() << QList<QDate>{july1.addDays(2)} << QString() << 0;
        QTest::newRow("nothing missed") << july1.addDays(2) << july1.addDays(3) << QString() << QList<QDate>()
                                        << QStringLiteral("nothing missed") << 0;
        // Mended: the days left out fail the run (exit 3, an error line), so
        // they show on a scheduler's failed list; it exited 0 with a warning.
        QTest::newRow("longer than --max-days")
            << july1 << july1.addDays(10) << QStringLiteral("3")
            << QList<QDate>{july1.addDays(7), july1.addDays(8), july1.addDays(9)}
            << QStringLiteral("export 2024-07-02 to 2024-07-07 with --daily --from and --to") << 3;
    }
    void missedNights()
    {
        QFETCH(QDate, lastDone);
        QFETCH(QDate, today);
        QFETCH(QString, maxDays);
        QFETCH(QList<QDate>, days);
        QFETCH(QString, warning);
        QFETCH(int, exitCode);
        clearOutput();
        setHistory(4, lastDone);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("ORBEX_TEST_TODAY"), today.toString(Qt::ISODate));
        QStringList args{QStringLiteral("--integration"), QStringLiteral("4"), QStringLiteral("--period"),
                         QStringLiteral("missed")};
        if (!maxDays.isEmpty())
            args << QStringLiteral("--max-days") << maxDays;

        const int before = lastHistoryKey();
        const Result r = exportRun(args, env);
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains(warning), qPrintable(r.err));
        QList<QDate> ran;
        for (const History &row : historySince(before)) {
            QCOMPARE(row.id, 4);
            QCOMPARE(row.automatico, 1);
            QCOMPARE(row.message, QString());
            QCOMPARE(row.from, row.to);
            ran << row.to;
        }
        QCOMPARE(isoDays(ran), isoDays(days));
        // Mended: the result line counted one integration's days as integrations.
        if (exitCode == 0 && days.size() > 1)
            QVERIFY2(r.out.contains(QStringLiteral("OK: 1 integration(s) in %1 run(s)").arg(days.size())),
                     qPrintable(r.out));
        QStringList expected;
        for (const QDate &day : days)
            expected << neogridDayNames(QStringLiteral("05"), day);
        expected.sort();
        QCOMPARE(files(integrationFolder(4)), expected);

        // The next run the same day: nothing left.
        const int after = lastHistoryKey();
        const Result again = exportRun(args, env);
        QVERIFY2(again.exitCode == 0 && again.err.contains(QStringLiteral("nothing missed")),
                 qPrintable(again.out + again.err));
        QCOMPARE(historySince(after).size(), 0);
    }

    // Mended: the ledger counts whole days. A day counts as done only when a
    // run exported it after it had ended: --period today in between no
    // longer makes the next missed run skip the day before and stop short.
    void todayDoesNotMarkTheDay()
    {
        clearOutput();
        const QDate july7(2024, 7, 7);
        setHistory(4, july7);
        const QStringList one{QStringLiteral("--integration"), QStringLiteral("4")};
        auto on = [&](const QDate &today, const QStringList &args) {
            QProcessEnvironment env = environment();
            env.insert(QStringLiteral("ORBEX_TEST_TODAY"), today.toString(Qt::ISODate));
            return exportRun(one + args, env);
        };
        const QStringList missed{QStringLiteral("--period"), QStringLiteral("missed")};
        Result r = on(july7.addDays(2), missed);   // 07-09: exports 07-08
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        r = on(july7.addDays(3), {QStringLiteral("--period"), QStringLiteral("today")});   // 07-10, to the afternoon
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const int before = lastHistoryKey();
        r = on(july7.addDays(4), missed);   // 07-11: 07-09 and 07-10 are owed
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QList<QDate> ran;
        for (const History &row : historySince(before))
            ran << row.to;
        QCOMPARE(isoDays(ran), isoDays({july7.addDays(2), july7.addDays(3)}));
    }

    // --daily exports a range one day at a time, one set and one history row
    // per day, as the nights would have (the advice for days --max-days left out).
    void dailyRange()
    {
        clearOutput();
        const int before = lastHistoryKey();
        const Result r = exportRun({QStringLiteral("--integration"), QStringLiteral("4"), QStringLiteral("--daily"),
                                    QStringLiteral("--from"), QStringLiteral("2024-07-01"), QStringLiteral("--to"),
                                    QStringLiteral("2024-07-03")},
                                   environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QStringList expected;
        QList<QDate> days;
        for (const History &row : historySince(before)) {
            QCOMPARE(row.from, row.to);
            QCOMPARE(row.message, QString());
            days << row.to;
            expected << neogridDayNames(QStringLiteral("05"), row.to);
        }
        QCOMPARE(
            isoDays(days),
            (QStringList{QStringLiteral("2024-07-01"), QStringLiteral("2024-07-02"), QStringLiteral("2024-07-03")}));
        expected.sort();
        QCOMPARE(files(integrationFolder(4)), expected);
        QCOMPARE(r.out.count(QStringLiteral("Day 2024-07-0")), 3);
    }

    // Thirty nights of catching up, one injected day after another: --verify
    // and --status then pass (every earlier day's files are its sets', not
    // "unknown"); one changed byte of an earlier day is caught; a night off
    // makes --status fail, naming how far behind.
    void thirtyNights()
    {
        clearOutput();
        for (int id = 1; id <= 6; ++id)
            setHistory(id, QDate());
        const QDate first(2024, 8, 1);
        QProcessEnvironment env = environment();
        for (int night = 0; night < 30; ++night) {
            env.insert(QStringLiteral("ORBEX_TEST_TODAY"), first.addDays(night).toString(Qt::ISODate));
            const Result r = exportRun({QStringLiteral("--period"), QStringLiteral("missed")}, env);
            QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("night %1: ").arg(night) + r.out + r.err));
        }
        const auto tool = [&](const QStringList &args) { return exportRun(args, env); };
        Result r = tool({QStringLiteral("--verify")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("earlier set(s)")), qPrintable(r.out));
        r = tool({QStringLiteral("--status")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("0 day(s) behind yesterday")), qPrintable(r.out));
        r = tool({QStringLiteral("--status"), QStringLiteral("--json")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("{")) && r.out.contains(QStringLiteral("\"ok\":true")),
                 qPrintable(r.out));

        // One byte of an earlier night's file.
        const QString earlier = QDir(integrationFolder(1))
                                    .filePath(QStringLiteral("01_KVD_SELLOUT_%1.txt").arg(QStringLiteral("20240810")));
        QVERIFY(QFileInfo::exists(earlier));
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(10));
            const char c = f.peek(1).at(0);
            QVERIFY(f.putChar(c == '0' ? '1' : '0'));
        }
        r = tool({QStringLiteral("--verify"), QStringLiteral("--integration"), QStringLiteral("1")});
        QVERIFY2(r.exitCode == 1 && r.out.contains(QStringLiteral("changed   ") + earlier), qPrintable(r.out));
        QCOMPARE(r.out.count(QStringLiteral("unknown   ")), 0);

        // Two nights off: behind.
        env.insert(QStringLiteral("ORBEX_TEST_TODAY"), first.addDays(31).toString(Qt::ISODate));
        r = tool({QStringLiteral("--status"), QStringLiteral("--integration"), QStringLiteral("4")});
        QVERIFY2(r.exitCode == 1 && r.out.contains(QStringLiteral("2 day(s) behind yesterday")), qPrintable(r.out));
    }

    // Mended: an older set's SELLOUTALL beside a newer set of its date that
    // was written without --summary is reported stale; a manifest row whose
    // name leads out of the folder is never read.
    void verifyStaleAndUnsafeNames()
    {
        clearOutput();
        const QStringList one{QStringLiteral("--integration"), QStringLiteral("1"),
                              QStringLiteral("--from"),        kFrom,
                              QStringLiteral("--to"),          kTo};
        Result r = exportRun(one + QStringList{QStringLiteral("--summary")}, environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        r = exportRun(one, environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const QStringList check{QStringLiteral("--verify"), QStringLiteral("--integration"), QStringLiteral("1")};
        r = exportRun(check, environment());
        const QString summary = QDir(integrationFolder(1)).filePath(QStringLiteral("01_KVD_SELLOUTALL_20240630.txt"));
        QVERIFY2(r.exitCode == 1 && r.out.contains(QStringLiteral("stale     ") + summary), qPrintable(r.out));
        QVERIFY(QFile::remove(summary));
        r = exportRun(check, environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));

        m_db->exec(QStringLiteral("insert into orbex_ven.historico_neogrid_arquivo (id_historico_neogrid, ordem, "
                                  "nome_arquivo, tamanho_bytes, quantidade_linhas, sha256) values (%1, 99, "
                                  "'../../../../../etc/hostname', 1, 1, 'x')")
                       .arg(lastHistoryKey()));
        r = exportRun(check, environment());
        QVERIFY2(r.exitCode == 1 && r.out.contains(QStringLiteral("not a plain file name; not read")),
                 qPrintable(r.out));
        m_db->exec(QStringLiteral("delete from orbex_ven.historico_neogrid_arquivo where ordem = 99"));

        // A staging directory left behind is named.
        const QString staging =
            QDir(integrationFolder(1)).filePath(QStringLiteral(".orbex-staging.elsewhere.1.AbCdEf"));
        QVERIFY(QDir().mkdir(staging));
        r = exportRun(check, environment());
        QVERIFY2(r.exitCode == 1 && r.out.contains(QStringLiteral("staging   ") + staging), qPrintable(r.out));
        QVERIFY(QDir().rmdir(staging));
    }

    // Holds the journal's table for writing on a connection of its own
    // until released: a run's record then waits for the database.
    std::unique_ptr<Connection> holdJournal()
    {
        std::unique_ptr<Connection> holder = m_db->connect();
        QSqlQuery q(holder->db());
        const bool held = q.exec(QStringLiteral("BEGIN"))
            && q.exec(!TestDb::can().fileDatabase
                          ? QStringLiteral("LOCK TABLE orbex_ven.publicacao_neogrid IN EXCLUSIVE MODE")
                          : QStringLiteral("INSERT INTO orbex_ven.publicacao_neogrid (id_historico_neogrid, situacao, "
                                           "identidade_pasta, periodo_encerrado) VALUES (-1, 'X', 'x', 0)"));
        if (!held)
            qWarning("the journal could not be held: %s", qPrintable(q.lastError().text()));
        return holder;
    }
    static void release(std::unique_ptr<Connection> &holder)
    {
        QSqlQuery(holder->db()).exec(QStringLiteral("ROLLBACK"));
        holder.reset();
    }
    // The files a run staged in `folder` so far (0 without a staging).
    static int stagedFiles(const QString &folder)
    {
        const QStringList staging = files(folder).filter(QStringLiteral(".orbex-staging."));
        return staging.isEmpty() ? 0 : int(files(QDir(folder).filePath(staging.first())).size());
    }

    // Mended: the folder lock is held until the set's record is committed.
    // With that commit held up by the database, a second run of the folder
    // waits for the folder rather than meeting a published, unrecorded set.
    void lockHeldPastTheRecord()
    {
        clearOutput();
        const QString out = integrationFolder(1);
        std::unique_ptr<Connection> holder = holdJournal();
        const QStringList args{QStringLiteral("--integration"), QStringLiteral("1"),
                               QStringLiteral("--from"),        kFrom,
                               QStringLiteral("--to"),          kTo};
        QProcess first, second;
        first.setProcessEnvironment(environment());
        startBuiltProgram(first, QStringLiteral(NEOGRID_EXPORT), connection() + args);
        QVERIFY(first.waitForStarted());
        // Every file written, the record waiting for the database.
        QTRY_COMPARE_WITH_TIMEOUT(stagedFiles(out), 5, 60000);
        const QByteArray err = startWaitingForLock(second, args);
        QVERIFY2(err.contains("waits up to"), err.constData());
        QCOMPARE(files(out).filter(QStringLiteral("_KVD_")), QStringList());   // nothing published unrecorded
        release(holder);
        QVERIFY(first.waitForFinished(60000) && second.waitForFinished(120000));
        QVERIFY2(first.exitCode() == 0, first.readAllStandardOutput().constData());
        QVERIFY2(second.exitCode() == 0, second.readAllStandardOutput().constData());
        const Result r = exportRun({QStringLiteral("--verify"), QStringLiteral("--integration"), QStringLiteral("1")},
                                   environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    }

    // Mended: SIGTERM while the set's record waits for a lock. The record
    // comes first now: the run ends after the grace time with nothing
    // published and no staging left, and says so (the whole new set stood
    // in the folder with no history row and no manifest).
    void stopWhileTheRecordWaits()
    {
        clearOutput();
        const QString out = integrationFolder(1);
        const int before = lastHistoryKey();
        std::unique_ptr<Connection> holder = holdJournal();
        QProcess p;
        p.setProcessEnvironment(environment());
        startBuiltProgram(p, QStringLiteral(NEOGRID_EXPORT),
                          connection()
                              + QStringList{QStringLiteral("--integration"), QStringLiteral("1"),
                                            QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo});
        QVERIFY(p.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(stagedFiles(out), 5, 60000);
        // Until the record waits: PostgreSQL shows the waiter; SQLite shows
        // none, and its last file is written in a few milliseconds.
        if (!TestDb::can().fileDatabase) {
            std::unique_ptr<Connection> watcher = m_db->connect();
            QTRY_VERIFY_WITH_TIMEOUT(lockWaiter(*watcher) || p.state() != QProcess::Running, 60000);
        } else {
            // SQLite shows no waiter: the run has closed every staged file.
            const auto writing = [&] {
                const QDir fds(QStringLiteral("/proc/%1/fd").arg(p.processId()));
                for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
                    if (QFileInfo(fd.symLinkTarget()).path().contains(QStringLiteral("/.orbex-staging.")))
                        return true;
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(!writing() || p.state() != QProcess::Running, 60000);
        }
        QVERIFY(p.state() == QProcess::Running);
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(30000));
        release(holder);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + SIGTERM);
        QVERIFY2(p.readAllStandardError().contains("no history row was written"), "the stop says what was lost");
        QCOMPARE(files(out), QStringList());
        QCOMPARE(historySince(before).size(), 0);
    }

    // A night that fails stops that integration's days there (its history
    // row says why); the next night starts again from the failed day.
    void failedNightIsPickedUpNextNight()
    {
        clearOutput();
        const QDate july1(2024, 7, 1);
        setHistory(1, july1);
        setHistory(4, july1);
        QProcessEnvironment env = environment();
        // Today is 4 July, so 2 and 3 July are missed for an integration last done on the 1st.
        env.insert(QStringLiteral("ORBEX_TEST_TODAY"), july1.addDays(3).toString(Qt::ISODate));
        const QStringList args{QStringLiteral("--integration"), QStringLiteral("1"),
                               QStringLiteral("--period"),      QStringLiteral("missed"),
                               QStringLiteral("--lock-wait"),   QStringLiteral("0")};
        int before = lastHistoryKey();
        Result r;
        {
            // Held for the first run only. With a wait of 0 the first missed day fails at once.
            FolderLock other(integrationFolder(1), 0);
            r = exportRun(args, env);
        }
        QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains(QStringLiteral("integration 1 failed on 2024-07-02")), qPrintable(r.err));
        QList<History> h = historySince(before);
        // One row and not two: after 2 July failed, 3 July was not tried. Had it succeeded, it
        // would have become the last good day and 2 July would have been passed over.
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.first().to, july1.addDays(1));
        QVERIFY2(h.first().message.startsWith(QStringLiteral("Erro: ")), qPrintable(h.first().message));
        QCOMPARE(files(integrationFolder(1)), QStringList());

        before = lastHistoryKey();
        r = exportRun(args, env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        h = historySince(before);
        // Both days now run, the failed one first, which shows that its error row did not count as
        // done.
        QCOMPARE(h.size(), 2);
        QCOMPARE(isoDays({h[0].to, h[1].to}), isoDays({july1.addDays(1), july1.addDays(2)}));
        // The joined text is empty only if both messages are.
        QCOMPARE(h[0].message + h[1].message, QString());
        QStringList expected = neogridDayNames(QStringLiteral("01"), july1.addDays(1))
            + neogridDayNames(QStringLiteral("01"), july1.addDays(2));
        expected.sort();
        QCOMPARE(files(integrationFolder(1)), expected);
    }

    // --jobs 3 writes what --jobs 1 writes, also where integrations share a
    // folder: two Mtrix integrations with one tag (the second's names move
    // on a second) and two NeoGrid ones of one company (the second fails,
    // naming the first).
    void jobsWriteWhatOneAtATimeWrites()
    {
        const QString shared = QDir(m_work.path()).filePath(QStringLiteral("out/integracao_203"));
        QVERIFY(QDir().mkpath(shared));
        const struct
        {
            int id, source;
            QString folder;
        } clones[] = {{201, 2, integrationFolder(2)}, {202, 1, integrationFolder(1)}, {203, 3, shared}};
        for (const auto &c : clones) {
            m_db->exec(QStringLiteral("insert into orbex_ven.integracao_neogrid (id_integracao_neogrid, "
                                      "codigo_empresa, codigo_fornecedor, "
                                      "integracao_neogrid_caminho, layout_integracao, sigla_nome_arquivo, ativo) "
                                      "select %1, codigo_empresa, "
                                      "codigo_fornecedor, '%3', layout_integracao, sigla_nome_arquivo, 1 from "
                                      "orbex_ven.integracao_neogrid "
                                      "where id_integracao_neogrid = %2")
                           .arg(c.id)
                           .arg(c.source)
                           .arg(c.folder));
            m_db->exec(
                QStringLiteral(
                    "insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa, id_integracao_neogrid, "
                    "sequencial_produto, integracao_ativa) select id_produto_neogrid + %1 * 100000, codigo_empresa, "
                    "%1, "
                    "sequencial_produto, integracao_ativa from orbex_ven.produto_neogrid where id_integracao_neogrid = "
                    "%2")
                    .arg(c.id)
                    .arg(c.source));
            m_db->exec(
                QStringLiteral(
                    "insert into orbex_ven.integracao_neogrid_filiais (id_integracao_neogrid_filiais, "
                    "id_integracao_neogrid, "
                    "codigo_fornecedor) select id_integracao_neogrid_filiais + %1 * 100000, %1, codigo_fornecedor "
                    "from orbex_ven.integracao_neogrid_filiais where id_integracao_neogrid = %2")
                    .arg(c.id)
                    .arg(c.source));
        }
        const auto cleanup = qScopeGuard([&] {
            for (const char *table : {"integracao_neogrid", "produto_neogrid", "integracao_neogrid_filiais"})
                m_db->exec(QStringLiteral("delete from orbex_ven.%1 where id_integracao_neogrid > 200")
                               .arg(QLatin1String(table)));
            setJournalMode(QStringLiteral("delete"));
            for (const QString &f : files(shared))
                QFile::remove(QDir(shared).filePath(f));
        });
        const QStringList folders{integrationFolder(1), integrationFolder(2), integrationFolder(3),
                                  integrationFolder(4), shared};
        const QStringList period{QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo,
                                 QStringLiteral("--summary")};

        struct Outcome
        {
            int exitCode;
            QStringList history, files;
        };
        auto runWith = [&](const QString &jobs) {
            clearOutput();
            for (const QString &f : files(shared))
                QFile::remove(QDir(shared).filePath(f));
            const int before = lastHistoryKey();
            const Result r = exportRun(period + QStringList{QStringLiteral("--jobs"), jobs}, environment());
            Outcome o{r.exitCode, {}, snapshot(folders)};
            for (const History &row : historySince(before))
                o.history << QStringLiteral("%1 %2").arg(row.id).arg(
                    row.message.isEmpty() ? QStringLiteral("ok") : row.message.section(u':', 0, 1));
            o.history.sort();
            return std::make_pair(o, r);
        };

        const auto [one, oneRun] = runWith(QStringLiteral("1"));
        QCOMPARE(one.exitCode, 1);
        QVERIFY2(oneRun.out.contains(QStringLiteral("já foi gerado nesta execução pela integração 1 ")),
                 qPrintable(oneRun.out));
        QCOMPARE(one.files.size(), 6 + 10 + 6 + 6 + 6);
        if (TestDb::can().fileDatabase) {
            // Rollback journal: a history row could wait on another reader, so one at a time.
            const auto [serial, serialRun] = runWith(QStringLiteral("3"));
            QVERIFY2(serialRun.err.contains(QStringLiteral("not in WAL mode")), qPrintable(serialRun.err));
            QCOMPARE(serial.files, one.files);
            setJournalMode(QStringLiteral("wal"));
        }
        const auto [three, threeRun] = runWith(QStringLiteral("3"));
        QVERIFY2(!threeRun.err.contains(QStringLiteral("WAL")), qPrintable(threeRun.err));
        QCOMPARE(three.exitCode, one.exitCode);
        QCOMPARE(three.history, one.history);
        QCOMPARE(three.files, one.files);
    }

    // A stop reaches every connection of a parallel run: each integration
    // that was running records it, and none starts after it.
    void stopReachesEveryConnection()
    {
        clearOutput();
        // Without it a run on SQLite would use one job at a time and only one integration would
        // wait. The guard puts the old mode back however the test ends.
        setJournalMode(QStringLiteral("wal"));
        const auto journal = qScopeGuard([&] { setJournalMode(QStringLiteral("delete")); });
        const int before = lastHistoryKey();
        QProcess p;
        {
            // Integrations run by company and key: 1 and 2 (company 1), 4 (5), then 3 (123).
            FolderLock held1(integrationFolder(1), 0), held2(integrationFolder(2), 0), held4(integrationFolder(4), 0);
            // Three jobs take the first three integrations, and all of them stop at a held folder.
            // The third message shows that every job is busy, while integration 3 is still queued
            // behind them.
            const QByteArray err = startWaitingForLock(p,
                                                       {QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo,
                                                        QStringLiteral("--jobs"), QStringLiteral("3")},
                                                       3);
            QVERIFY2(err.count("waits up to") == 3, err.constData());
            ::kill(pid_t(p.processId()), SIGTERM);
            // Still inside the block: if a folder became free before the run had ended, its
            // integration could go on and write files.
            QVERIFY(p.waitForFinished(30000));
        }
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + SIGTERM);
        QList<int> ids;
        for (const History &row : historySince(before)) {
            ids << row.id;
            QVERIFY2(row.message.startsWith(QStringLiteral("Erro: "))
                         && row.message.contains(QStringLiteral("SIGTERM")),
                     qPrintable(row.message));
        }
        std::sort(ids.begin(), ids.end());
        // Integration 3 has no row, since it had not started when the signal came.
        QCOMPARE(ids, QList<int>({1, 2, 4}));
        for (int id : {1, 2, 3, 4})
            QCOMPARE(files(integrationFolder(id)), QStringList());
    }

    // --check-config: one line per check, exit 0 or 1, nothing exported or
    // stored; each broken configuration is named by its file, key or account.
    void checkConfig_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("the demo passes") << "" << 0
                                         << QStringList{QStringLiteral("OK: the configuration can run the export")};
        QTest::newRow("empty user name") << "empty user" << 1 << QStringList{QStringLiteral("ORBEX_USER_NAME")};
        QTest::newRow("wrong role password in the settings file")
            << "wrong role password in file" << 1
            << QStringList{QStringLiteral("ORA-01979"), QStringLiteral("section [role]"), QStringLiteral("bad.conf")};
        QTest::newRow("wrong role password in the environment")
            << "wrong role password" << 1
            << QStringList{QStringLiteral("ORA-01979"), QStringLiteral("ORBEX_ROLE_PASSWORD")};
        QTest::newRow("unreadable password file")
            << "password file" << 1 << QStringList{QStringLiteral("/dev/zero"), QStringLiteral("not a regular file")};
        QTest::newRow("unreadable settings file")
            << "settings folder" << 1 << QStringList{QStringLiteral("settings file"), QStringLiteral("conf.d")};
        QTest::newRow("missing folder") << "missing folder" << 1
                                        << QStringList{QStringLiteral("integracao_2_mtrix does not exist")};
        QTest::newRow("folder not writable")
            << "read-only folder" << 1 << QStringList{QStringLiteral("integracao_2_mtrix is not writable")};
        QTest::newRow("state folder unusable")
            << "state folder" << 1
            << QStringList{QStringLiteral("the state folder"), QStringLiteral("(ORBEX_STATE_DIR)"),
                           QStringLiteral("is not a folder"), QStringLiteral("integracao_2_mtrix cannot be locked")};
    }
    void checkConfig()
    {
        QFETCH(QString, trouble);
        QFETCH(int, exitCode);
        QFETCH(QStringList, named);
        clearOutput();
        const int before = lastHistoryKey();
        QTemporaryDir scratch;
        QProcessEnvironment env = environment();
        QStringList args = connection();
        const QString folder = integrationFolder(2);
        const QString moved = folder + QStringLiteral(".away");
        QByteArray mountPoint;
        const auto undo = qScopeGuard([&] {
            if (!mountPoint.isEmpty())
                ::umount2(mountPoint.constData(), MNT_DETACH);
            if (QFileInfo::exists(moved))
                QDir().rename(moved, folder);
        });
        if (trouble == QLatin1String("empty user")) {
            args = {QStringLiteral("--server"), m_db->server()};
            env.insert(QStringLiteral("ORBEX_USER_NAME"), QString());
        } else if (trouble == QLatin1String("wrong role password in file")) {
            const QString conf = scratch.filePath(QStringLiteral("bad.conf"));
            QFile f(conf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[role]\npassword=" + kWrongRolePassword.toUtf8() + "\n");
            f.close();
            env.remove(QStringLiteral("ORBEX_ROLE_PASSWORD"));
            env.insert(QStringLiteral("ORBEX_CONFIG"), conf);
        } else if (trouble == QLatin1String("wrong role password")) {
            env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"), kWrongRolePassword);
        } else if (trouble == QLatin1String("password file")) {
            args << QStringLiteral("--password-file") << QStringLiteral("/dev/zero");
        } else if (trouble == QLatin1String("settings folder")) {
            QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("conf.d"))));
            env.remove(QStringLiteral("ORBEX_ROLE_PASSWORD"));
            env.insert(QStringLiteral("ORBEX_CONFIG"), scratch.filePath(QStringLiteral("conf.d")));
        } else if (trouble == QLatin1String("missing folder")) {
            QVERIFY(QDir().rename(folder, moved));
        } else if (trouble == QLatin1String("state folder")) {
            // Under a plain file: no account, root included, can make it.
            QFile f(scratch.filePath(QStringLiteral("file")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            env.insert(QStringLiteral("ORBEX_STATE_DIR"), scratch.filePath(QStringLiteral("file/state")));
        } else if (trouble == QLatin1String("read-only folder")) {
            if (::geteuid() != 0)
                QSKIP("a folder mode this account obeys needs no mount; covered where tests run as root");
            // Root writes whatever the mode says: a read-only bind mount of the folder onto itself.
            const QByteArray path = QFile::encodeName(folder);
            if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
                QSKIP("no bind mount possible here");
            mountPoint = path;
            if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                QSKIP("no read-only remount possible here");
        }
        const Result r = run(QStringLiteral(NEOGRID_EXPORT), args + QStringList{QStringLiteral("--check-config")}, env);
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.out + r.err));
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(QLatin1String("ok: ")) || line.startsWith(QLatin1String("FAILED: "))
                         || line.startsWith(QLatin1String("OK: ")),
                     qPrintable(line));
        for (const QString &part : named)
            QVERIFY2(r.out.contains(part), qPrintable(r.out + r.err));
        if (exitCode == 0) {
            QVERIFY(r.out.contains(QLatin1String("reads orbex_nfe.item_nota")));
            QVERIFY(r.out.contains(QLatin1String("inserts into orbex_ven.historico_neogrid_arquivo")));
        }
        QCOMPARE(historySince(before).size(), 0);
        QCOMPARE(files(integrationFolder(1)), QStringList());
    }

    // Mended: an empty ORBEX_USER_NAME connected as the operating system's account.
    void emptyUserRefused()
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("ORBEX_USER_NAME"), QString());
        const Result r = run(
            QStringLiteral(NEOGRID_EXPORT),
            {QStringLiteral("--server"), m_db->server(), QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo},
            env);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QLatin1String("user name is empty"))
                     && r.err.contains(QLatin1String("ORBEX_USER_NAME")),
                 qPrintable(r.err));
    }

    // A failed connect names what to change, on one line: the password's
    // file, the role password's key, the account's variable.
    void connectFailureNamesWhatToChange_data()
    {
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("wrong database password")
            << "connection to server at \"db\" (10.0.0.1), port 5432 failed: FATAL:  password authentication failed "
               "for user \"neogrid_export\"\n(28P01) QPSQL: Unable to connect"
            << QStringList{QStringLiteral("the password file /etc/orbex/password"), QStringLiteral("neogrid_export")};
        QTest::newRow("wrong role password")
            << "ERROR:  ORA-01979: missing or invalid password for role 'ORBEX_USER'\nCONTEXT:  PL/pgSQL function "
               "orbex.enable_role(text) line 14 at RAISE\n(28P01) QPSQL: Unable to create query"
            << QStringList{QStringLiteral("ORBEX_ROLE_PASSWORD"), QStringLiteral("neogrid_export")};
        QTest::newRow("no such account")
            << "FATAL:  role \"neogrid_export\" does not exist\n(28000) QPSQL: Unable to connect"
            << QStringList{QStringLiteral("ORBEX_USER_NAME"), QStringLiteral("neogrid_export")};
        QTest::newRow("server down") << "connection to server at \"db\", port 5432 failed: Connection refused\n\tIs "
                                        "the server running on that host?"
                                     << QStringList{QStringLiteral("ORBEX_SERVER"),
                                                    QStringLiteral("Connection refused")};
    }
    void connectFailureNamesWhatToChange()
    {
        QFETCH(QString, driverText);
        QFETCH(QStringList, named);
        qputenv("ORBEX_ROLE_PASSWORD", "SET");
        const auto restore = qScopeGuard([] { qunsetenv("ORBEX_ROLE_PASSWORD"); });
        LoginSources login;
        login.server = QStringLiteral("postgresql://db:5432/erp");
        login.serverSource = QStringLiteral("ORBEX_SERVER");
        login.user = QStringLiteral("neogrid_export");
        login.userSource = QStringLiteral("ORBEX_USER_NAME");
        login.passwordSource = QStringLiteral("the password file /etc/orbex/password");
        const QString message = connectFailure(login, driverText);
        for (const QString &part : named)
            QVERIFY2(message.contains(part), qPrintable(message));
        QVERIFY2(!message.contains(u'\n') && !message.contains(u'\t') && !message.contains(QLatin1String("CONTEXT")),
                 qPrintable(message));
    }

    // --dry-run: what a run would write, and nothing written.
    void dryRun_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a period, with the summary")
            << QStringList{QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo, QStringLiteral("--summary")}
            << neogridNames(QStringLiteral("01"))
                + QStringList{QStringLiteral("VENDASHORIZONTE"), QStringLiteral("2024-06-01 to 2024-06-30"),
                              integrationFolder(1)};
        QTest::newRow("one integration") << QStringList{QStringLiteral("--integration"), QStringLiteral("3"),
                                                        QStringLiteral("--from"),        kFrom,
                                                        QStringLiteral("--to"),          kTo}
                                         << neogridDayNames(QStringLiteral("12"), QDate(2024, 6, 30))
                + QStringList{QStringLiteral("DRY RUN: 1 integration(s)")};
    }
    void dryRun()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, shown);
        clearOutput();
        const int before = lastHistoryKey();
        const Result r = exportRun(args + QStringList{QStringLiteral("--dry-run")}, environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        for (const QString &part : shown)
            QVERIFY2(r.out.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + r.out));
        QVERIFY(r.out.contains(QLatin1String("nothing was written")));
        QCOMPARE(historySince(before).size(), 0);
        for (int id : {1, 2, 3})
            QCOMPARE(files(integrationFolder(id)), QStringList());
    }

    // --prune-history: old rows go, each integration's last set in its folder
    // and its last successful automatic day stay, so --verify and a missed
    // run still work. On a database of its own: it removes rows others read.
    void pruneHistory()
    {
        TestDb db(TestDb::Empty);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcessEnvironment env = environment();
        const QStringList login = db.toolConnection();
        const Result demo = run(QStringLiteral(ORBEX_ERP),
                                QStringList{QStringLiteral("demo")} + login
                                    + QStringList{QStringLiteral("--output"), out.path(), QStringLiteral("--force")},
                                env);
        QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
        const QStringList june{QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo};
        for (int i = 0; i < 2; ++i) {
            const Result r = run(QStringLiteral(NEOGRID_EXPORT), login + june, env);
            QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        }
        const QStringList prune{QStringLiteral("--prune-history"), QStringLiteral("--older-than"),
                                QStringLiteral("30")};
        auto pruned = [&] {
            const Result r = run(QStringLiteral(NEOGRID_EXPORT), login + prune, env);
            return r.exitCode == 0 ? r.out.trimmed() : QStringLiteral("failed: ") + r.out + r.err;
        };
        QVERIFY2(pruned().startsWith(QLatin1String("OK: removed 0 history row(s) and 0 file row(s)")),
                 "rows of today are not old");
        db.exec(QStringLiteral("update orbex_ven.historico_neogrid set data_integracao = '2020-01-02 03:04:05'"));
        const QString first = pruned();
        // Four integrations ran twice: the first run of each goes, with its five files.
        QVERIFY2(first.startsWith(QLatin1String("OK: removed 4 history row(s) and 20 file row(s)")), qPrintable(first));
        QVERIFY2(pruned().startsWith(QLatin1String("OK: removed 0 history row(s)")), "a second prune removes nothing");
        QCOMPARE(rowsAsText(db.admin(), QStringLiteral("select count(*) from orbex_ven.historico_neogrid")),
                 QStringList{QStringLiteral("4")});
        // (Mtrix names carry the time: the first run's files stay unknown to the last set.)
        const Result verify = run(
            QStringLiteral(NEOGRID_EXPORT),
            login + QStringList{QStringLiteral("--verify"), QStringLiteral("--integration"), QStringLiteral("1")}, env);
        QVERIFY2(verify.exitCode == 0, qPrintable(verify.out + verify.err));
    }

    // Mended: SIGTERM during a large demo left part of the items in a database
    // that looked whole (the next demo refused it without --force). Only a
    // complete build takes the database's place.
    void stoppedDemoLeavesTheDatabase()
    {
        TestDb db(TestDb::Empty);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QProcessEnvironment env = environment();
        const QStringList demo = QStringList{QStringLiteral("demo")} + db.toolConnection()
            + QStringList{QStringLiteral("--output"), out.path(), QStringLiteral("--force")};
        const Result first = run(QStringLiteral(ORBEX_ERP), demo, env);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        const QString counts = QStringLiteral("select count(*) from orbex_nfe.item_nota");
        const QStringList before = rowsAsText(db.admin(), counts);

        QProcess big;
        big.setProcessEnvironment(env);
        startBuiltProgram(big, QStringLiteral(ORBEX_ERP),
                          demo + QStringList{QStringLiteral("--scale"), QStringLiteral("300")});
        QVERIFY(big.waitForStarted());
        // Stopped once it is building: its transaction open (SQLite: a hot journal).
        const QString folder = SqliteDialect::folderOf(db.server());
        const auto building = [&] {
            if (TestDb::can().fileDatabase)
                return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("orbex_nfe.db-journal")));
            return rowsAsText(db.admin(),
                              QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                             "current_database() and pid <> pg_backend_pid() and "
                                             "xact_start is not null"))
                       .value(0)
                != QLatin1String("0");
        };
        QTRY_VERIFY_WITH_TIMEOUT(building() || big.state() != QProcess::Running, 60000);
        QVERIFY2(big.state() == QProcess::Running, "the build ended before it could be stopped");
        ::kill(pid_t(big.processId()), SIGTERM);
        QVERIFY(big.waitForFinished(60000));
        QCOMPARE(big.exitStatus(), QProcess::CrashExit);

        QCOMPARE(rowsAsText(db.admin(), counts), before);
        QCOMPARE(rowsAsText(db.admin(), QStringLiteral("select escala from orbex.dados_demonstracao")),
                 QStringList{QStringLiteral("1")});
        // A new connection: SQLite's hot journal is rolled back by the first to open it.
        const std::unique_ptr<Connection> fresh = db.connect();
        QCOMPARE(rowsAsText(*fresh, counts), before);
        const Result again = run(QStringLiteral(ORBEX_ERP), demo, env);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    }

    // The folders the service account must write: active integrations only,
    // each once, as the file system names it (no closing separator), and no
    // period needed. Integration 6 is given integration 1's folder with a
    // closing separator, so the two must come out as one line.
    void listFolders_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("folder6");   // integration 6's folder; empty: integration 1's with a separator
        QTest::addColumn<QString>("warning");
        QTest::newRow("all active") << QStringList{} << QList<int>{1, 2, 3, 4} << ""
                                    << "";
        QTest::newRow("one") << QStringList{QStringLiteral("--integration"), QStringLiteral("2")} << QList<int>{2} << ""
                             << "";
        QTest::newRow("inactive") << QStringList{QStringLiteral("--integration"), QStringLiteral("5")} << QList<int>{}
                                  << ""
                                  << "";
        // Mended: a blank or relative folder was printed as one to create.
        QTest::newRow("a blank folder") << QStringList{} << QList<int>{1, 2, 3, 4} << "   "
                                        << "integration 6 has no folder";
        QTest::newRow("a relative folder") << QStringList{} << QList<int>{1, 2, 3, 4} << "saida/neogrid"
                                           << "integration 6: the folder saida/neogrid is not an absolute path";
    }
    void listFolders()
    {
        QFETCH(QStringList, args);
        QFETCH(QList<int>, expected);
        QFETCH(QString, folder6);
        QFETCH(QString, warning);
        m_db->exec(QStringLiteral("update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = '%1'"
                                  " where id_integracao_neogrid = 6")
                       .arg(folder6.isEmpty() ? integrationFolder(1) + u'/' : folder6));
        const auto restore = qScopeGuard([this] {
            m_db->exec(QStringLiteral("update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = '%1'"
                                      " where id_integracao_neogrid = 6")
                           .arg(integrationFolder(6)));
        });
        const int before = lastHistoryKey();
        const Result r = exportRun(args << QStringLiteral("--list-folders"), environment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QStringList folders;
        for (int id : expected)
            folders << integrationFolder(id);
        folders.sort();
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), folders);
        QVERIFY2(r.err.contains(warning), qPrintable(r.err));
        QCOMPARE(historySince(before).size(), 0);
    }

    // PostgreSQL: the export runs as a login that owns nothing and holds only
    // the export role (or the console's), with the grants of the shipped
    // scripts; without a role the same login is refused, so the grants are
    // what let it in.
    void dedicatedLogin_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("member of orbex_neogrid_export") << "orbex_neogrid_export";
        QTest::newRow("member of orbex_user") << "orbex_user";
        QTest::newRow("no role") << "";
    }
    void dedicatedLogin()
    {
        QFETCH(QString, role);
        const bool member = !role.isEmpty();
        if (!TestDb::can().serverLogins)
            QSKIP("no logins and grants on this backend");
        const QString login = QStringLiteral("orbex_t_login_%1").arg(QCoreApplication::applicationPid());
        m_db->exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login));
        const auto drop = qScopeGuard([&] { m_db->exec(QStringLiteral("DROP ROLE %1").arg(login)); });
        if (member)
            m_db->exec(QStringLiteral("GRANT %1 TO %2").arg(role, login));
        clearOutput();
        const int before = lastHistoryKey();
        const Result r = run(QStringLiteral(NEOGRID_EXPORT),
                             {QStringLiteral("--server"), m_db->server(), QStringLiteral("--user"), login,
                              QStringLiteral("--integration"), QStringLiteral("1"), QStringLiteral("--from"), kFrom,
                              QStringLiteral("--to"), kTo, QStringLiteral("--summary")},
                             environment());
        if (!member) {
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains(QStringLiteral("permission denied")), qPrintable(r.err));
            QCOMPARE(historySince(before).size(), 0);
            return;
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(files(integrationFolder(1)), neogridNames(QStringLiteral("01")));
        const QList<History> h = historySince(before);
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.first().automatico, 1);
        // The record of the files a run published: the same login writes and reads it.
        Connection c(QStringLiteral("login"));
        c.setDatabase(m_db->server());
        c.setUserName(login);
        c.open();
        Query q(&c);
        q.setSql(QStringLiteral("insert into orbex_ven.historico_neogrid_arquivo (id_historico_neogrid, ordem,"
                                " nome_arquivo, tamanho_bytes, quantidade_linhas, sha256)"
                                " values (:id, 99, 'x.txt', 0, 0, 'x')"));
        q.paramByName(QStringLiteral("id")).setAsInteger(lastHistoryKey());
        q.execSql();
        q.setSql(QStringLiteral("select count(*) arquivos from orbex_ven.historico_neogrid_arquivo"
                                " where ordem = 99 and id_historico_neogrid = :id"));
        q.paramByName(QStringLiteral("id")).setAsInteger(lastHistoryKey());
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("arquivos")).asInteger(), 1);
        q.close();
        c.close();
    }

    void help()
    {
        // No server is given: the help has to work without a connection.
        const Result r = run(QStringLiteral(NEOGRID_EXPORT), {QStringLiteral("--help")}, environment());
        QCOMPARE(r.exitCode, 0);
        for (const char *topic :
             {"--server", "--integration", "--from", "--to", "--period", "missed", "--max-days", "--jobs", "--summary",
              "--lock-wait", "--verify", "ORBEX_PASSWORD", "Exit status", "orbex.conf(5)", "SIGHUP"})
            QVERIFY2(r.out.contains(QLatin1String(topic)), topic);
    }

    // The rows give fixed dates for today, so the results do not depend on the calendar. An
    // invalid expected date means that the period must be refused, and the last column then lists
    // what the message has to mention.
    void resolvePeriod_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expectedFrom");   // invalid: refused
        QTest::addColumn<QDate>("expectedTo");
        QTest::addColumn<QStringList>("named");   // what the refusal names
        const QString none;
        const QDate refused;
        const QDate july(2024, 7, 1);
        QTest::newRow("yesterday, leap day") << none << none << QStringLiteral("yesterday") << QDate(2024, 3, 1)
                                             << QDate(2024, 2, 29) << QDate(2024, 2, 29) << QStringList();
        QTest::newRow("missed: up to yesterday") << none << none << QStringLiteral("missed") << QDate(2024, 3, 1)
                                                 << QDate(2024, 2, 29) << QDate(2024, 2, 29) << QStringList();
        QTest::newRow("previous-month across a year")
            << none << none << QStringLiteral("previous-month") << QDate(2024, 1, 15) << QDate(2023, 12, 1)
            << QDate(2023, 12, 31) << QStringList();
        // The current month runs up to yesterday. On 1 March no day of March is complete, so the
        // result is the whole of February, to the 29th in a leap year.
        QTest::newRow("current-month on the 1st")
            << none << none << QStringLiteral("current-month") << QDate(2024, 3, 1) << QDate(2024, 2, 1)
            << QDate(2024, 2, 29) << QStringList();
        // On 15 March the period is 1 to 14 March, without the day that is still running.
        QTest::newRow("current-month mid-month")
            << none << none << QStringLiteral("current-month") << QDate(2024, 3, 15) << QDate(2024, 3, 1)
            << QDate(2024, 3, 14) << QStringList();
        // 3 January 2024 is a Wednesday; the week before it runs from Monday 25 to Sunday 31
        // December 2023.
        QTest::newRow("previous-week across a year")
            << none << none << QStringLiteral("previous-week") << QDate(2024, 1, 3) << QDate(2023, 12, 25)
            << QDate(2023, 12, 31) << QStringList();
        QTest::newRow("dates") << kFrom << kTo << none << july << QDate(2024, 6, 1) << QDate(2024, 6, 30)
                               << QStringList();
        QTest::newRow("one day") << kTo << kTo << none << july << QDate(2024, 6, 30) << QDate(2024, 6, 30)
                                 << QStringList();
        QTest::newRow("from after to") << kTo << kFrom << none << july << refused << refused << QStringList{kTo, kFrom};
        // 2023 has no 29 February, so the text has the right form but is not a date.
        QTest::newRow("no such day") << QStringLiteral("2023-02-29") << kTo << none << july << refused << refused
                                     << QStringList{QStringLiteral("2023-02-29")};
        QTest::newRow("not ISO") << QStringLiteral("01/06/2024") << kTo << none << july << refused << refused
                                 << QStringList{QStringLiteral("01/06/2024")};
        QTest::newRow("only from") << kFrom << none << none << july << refused << refused
                                   << QStringList{QStringLiteral("--to")};
        // Dates and a name together are refused, as neither is given precedence over the other.
        QTest::newRow("name and dates") << kFrom << kTo << QStringLiteral("yesterday") << july << refused << refused
                                        << QStringList{QStringLiteral("--period")};
        QTest::newRow("unknown name") << none << none << QStringLiteral("last-year") << july << refused << refused
                                      << QStringList{QStringLiteral("last-year")};
    }
    void resolvePeriod()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, name);
        QFETCH(QDate, today);
        QFETCH(QDate, expectedFrom);
        QFETCH(QDate, expectedTo);
        QFETCH(QStringList, named);
        Period p;
        QString error;
        // The leading colons pick the tool's function; without them the name would mean this test
        // method.
        const bool ok = ::resolvePeriod(from, to, name, today, p, error);
        QCOMPARE(ok, expectedFrom.isValid());
        // The period is looked at only when it was accepted. A refusal is judged by its message
        // alone, and accepted rows name nothing there.
        if (ok) {
            QCOMPARE(p.from, expectedFrom);
            QCOMPARE(p.to, expectedTo);
        }
        for (const QString &part : named)
            QVERIFY2(error.contains(part), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestNeoGridExport)
#include "tst_neogridexport.moc"
