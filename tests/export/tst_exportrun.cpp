// The export run: which integrations it selects and in what order, the files
// each layout writes and their names, the history row of every integration,
// and the one closing message (success only when everything succeeded).
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/dberror.h"
#include "data/readcursor.h"
#include "export/exportrun.h"
#include "export/exportfile.h"
#include "export/folderlock.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/interruption.h"
#include "export/layouts.h"
#include "export/manifest.h"
#include "neogridtest.h"
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace neogrid;

namespace {
// 14 March 2024 15:30:45 is second 55845 of its day.
const QDateTime kClock{QDate(2024, 3, 14), QTime(15, 30, 45)};

struct Recorder : RunReporter
{
    QList<int> started, waitedForFolder;
    QStringList files, infos, errors;
    // Asks the run to stop while file N (1-based) of an integration is written.
    int stopInFile = 0;
    int staged = 0;
    void integrationStarted(const IntegrationOutcome &o) override
    {
        started << o.id;
        staged = 0;
        if (stopInFile == 1)
            RunInterruption::request(SIGTERM);
    }
    void fileStaged(const GeneratedFile &) override
    {
        if (stopInFile > 1 && ++staged == stopInFile - 1)
            RunInterruption::request(SIGTERM);
    }
    void waitingForFolder(const IntegrationOutcome &o, int) override { waitedForFolder << o.id; }
    void fileWritten(const IntegrationOutcome &, const GeneratedFile &f) override { files << f.fileName; }
    void showInformation(const QString &text) override { infos << text; }
    void showError(const QString &text) override { errors << text; }
};

// One row of the history table as history() reads it back. The defaults differ from what a run
// stores where that matters: automatico starts at -1, while the stored values are 0 and 1.
struct HistoryRow
{
    double key = 0;
    int id = 0, company = 0, automatico = -1;
    QDate from, to;
    QDateTime when;
    QString folder;
    // Kept as a QVariant because null has a meaning here: a successful integration stores no
    // message, and an empty string would not be the same.
    QVariant message;
};

// What a collector finds in a folder: nothing of the module's own (its lock
// lives under the state folder).
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Builds the NeoGrid names in publishing order, the summary last. The company is passed as the two
// digits that open the name, and the date is the last day of the test period, kDataFinal.
QStringList neogridNames(const QString &company, bool summary)
{
    QStringList names;
    for (const char *kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"})
        names << company + QStringLiteral("_KVD_%1_20240331.txt").arg(QLatin1String(kind));
    if (summary)
        names << company + QStringLiteral("_KVD_SELLOUTALL_20240331.txt");
    return names;
}

// Builds the five Mtrix names in publishing order for the fixed clock. The stamp is
// 14032024153045, the date and time, followed by 55845, the second of the day: 15 * 3600 + 30 * 60
// + 45. A tag goes between the kind and the stamp, and an empty one leaves nothing there.
QStringList mtrixNames(const QString &tag)
{
    QStringList names;
    for (const char *kind : {"VENDAS", "ESTOQUE", "CLIENTES", "FORCAVENDAS", "PRODUTOS"})
        names << QLatin1String(kind) + tag + QStringLiteral("1403202415304555845.TXT");
    return names;
}

// Every entry of a folder with its bytes ("<folder>" for a folder), the
// lock file left out: what a collector would find.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> found;
    for (const QString &name : entries(folder)) {
        const QString path = QDir(folder).filePath(name);
        found.insert(name, QFileInfo(path).isDir() ? QByteArray("<folder>") : readAll(path));
    }
    return found;
}

// Keeps the order of the outcome, which is the publishing order. Tests that compare with a folder
// listing have to sort the result first.
QStringList fileNames(const IntegrationOutcome &o)
{
    QStringList names;
    for (const GeneratedFile &f : o.files)
        names << f.fileName;
    return names;
}

// Looks for the value between word boundaries, so that a short number is not found inside a longer
// one: 5 does not match in "15", nor 1 in "41". The value is escaped first because it becomes part
// of a pattern.
bool namesAsWord(const QString &text, const QString &value)
{
    return text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(value))));
}

// A small file system of its own for a folder, where the machine allows it
// (root); unmounted when the test ends.
struct ScratchMount
{
    QString path;
    bool mounted = false;
    ScratchMount(const QString &at, const char *options) : path(at)
    {
        QDir().mkpath(at);
        mounted = ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options) == 0;
    }
    // A file made read-only in place, by a read-only bind mount onto itself.
    enum ReadOnlyBindTag { ReadOnlyBind };
    ScratchMount(const QString &file, ReadOnlyBindTag) : path(file)
    {
        const QByteArray f = QFile::encodeName(file);
        mounted = ::mount(f.constData(), f.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted && ::mount(nullptr, f.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount2(f.constData(), MNT_DETACH);
            mounted = false;
        }
    }
    // `target` shows the folder `source` (a bind mount).
    ScratchMount(const QString &source, const QString &target) : path(target)
    {
        QDir().mkpath(target);
        mounted = ::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr,
                          MS_BIND, nullptr)
            == 0;
    }
    void remountReadOnly()
    {
        mounted = mounted
            && ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ScratchMount()
    {
        if (mounted)
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
};

// Turns an errno value into the system's own words at run time, so the expected messages hold in
// whatever language strerror answers.
QString osReason(int err)
{
    return QString::fromLocal8Bit(strerror(err));
}

// The lines of the error box after its title and the one CR.
QStringList failureLines(const QString &box)
{
    // The box is the title, a CR, and then one line per failure with CRs between them: title CR a
    // CR b gives the two lines a and b. A box of another shape, or one with a line feed in it,
    // comes back as a single marker line holding the whole text, so the comparison that follows
    // fails and shows it.
    const QString head = ExportRunText::failureTitle() + QChar(13);
    if (!box.startsWith(head) || box.contains(QChar(10)))
        return {QStringLiteral("<not a failure box: %1>").arg(box)};
    return box.mid(head.size()).split(QChar(13));
}
}

class TestExportRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Holds the output folders of one test row. It is made anew by init() and deleted with its
    // content by cleanup(), so anything mounted inside it must be unmounted before the test
    // function returns.
    std::unique_ptr<QTemporaryDir> m_out;
    Recorder m_rec;

    // A folder under the test's output folder; created unless `make` is false.
    QString folder(const QString &name, bool make = true)
    {
        // With make false the path is returned but the folder is not there, which is how tests
        // make an integration fail at its first file.
        QString path = QDir(m_out->path()).filePath(name);
        if (make)
            QDir().mkpath(path);
        return path;
    }

    // Stores one integration and, unless products is false, one product for it. The defaults
    // describe one that a run will select: active, with a product, layout "N" and no tag. Tests
    // change just the argument they are about.
    void addIntegration(int id, int company, const QString &folder, const QVariant &layout = QStringLiteral("N"),
                        const QVariant &tag = QVariant(), int ativo = 1, bool products = true, int supplier = 10)
    {
        Query q(&m_db->admin());
        q.setSql(QStringLiteral(
            "insert into orbex_ven.integracao_neogrid (id_integracao_neogrid, codigo_empresa, codigo_fornecedor,"
            " integracao_neogrid_caminho, layout_integracao, sigla_nome_arquivo, ativo)"
            " values (:id, :empresa, :fornecedor, :caminho, :layout, :sigla, :ativo)"));
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.paramByName(QStringLiteral("empresa")).setAsInteger(company);
        q.paramByName(QStringLiteral("fornecedor")).setAsInteger(supplier);
        q.paramByName(QStringLiteral("caminho")).setAsString(folder);
        // A null QVariant is stored as a database null and not as an empty string. The cases
        // without layout or tag depend on that difference.
        if (layout.isNull())
            q.paramByName(QStringLiteral("layout")).clear();
        else
            q.paramByName(QStringLiteral("layout")).setAsString(layout.toString());
        if (tag.isNull())
            q.paramByName(QStringLiteral("sigla")).clear();
        else
            q.paramByName(QStringLiteral("sigla")).setAsString(tag.toString());
        q.paramByName(QStringLiteral("ativo")).setAsInteger(ativo);
        q.execSql();
        // An integration without a product is not selected, so the run would pass over it. The key
        // %1 appears twice and arg(id) fills both places, so the product has the same number as
        // its integration and several integrations do not clash.
        if (products)
            m_db->exec(QStringLiteral("insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa,"
                                      " id_integracao_neogrid, sequencial_produto, integracao_ativa)"
                                      " values (%1, %2, %1, 101, 1)")
                           .arg(id)
                           .arg(company));
    }

    // Reads the history through the admin connection, ordered by key. Keys come from an ascending
    // sequence, so the order is also that in which the run wrote the rows, and tests may compare
    // it with the order of the integrations.
    QList<HistoryRow> history()
    {
        Query q(&m_db->admin());
        q.setSql(QStringLiteral("select id_historico_neogrid, id_integracao_neogrid, codigo_empresa, data_integracao, "
                                "data_inicial, data_final,"
                                " automatico, caminho_arquivos, mensagem_integracao"
                                "  from orbex_ven.historico_neogrid order by id_historico_neogrid"));
        q.open();
        QList<HistoryRow> rows;
        // The query object is a cursor: first() goes to the first row and eof() is true at once
        // for an empty table, which gives an empty list.
        for (q.first(); !q.eof(); q.next()) {
            HistoryRow r;
            r.key = q.fieldByName(QStringLiteral("id_historico_neogrid")).asFloat();
            r.id = q.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger();
            r.company = q.fieldByName(QStringLiteral("codigo_empresa")).asInteger();
            r.when = q.fieldByName(QStringLiteral("data_integracao")).asDateTime();
            r.from = q.fieldByName(QStringLiteral("data_inicial")).asDate();
            r.to = q.fieldByName(QStringLiteral("data_final")).asDate();
            r.automatico = q.fieldByName(QStringLiteral("automatico")).asInteger();
            r.folder = q.fieldByName(QStringLiteral("caminho_arquivos")).asString();
            r.message = q.fieldByName(QStringLiteral("mensagem_integracao")).value();
            rows << r;
        }
        return rows;
    }

    // One row of the file manifest, joined with its history row for the integration's number.
    // manifest() fills it by position, so a field moved or inserted here has to move there too.
    struct ManifestRow
    {
        int integration = 0, order = 0, lines = 0;
        double history = 0;
        qint64 bytes = 0;
        QString name, sha256;
    };
    // Orders by run and then by position in the set, so the last row belongs to the newest set
    // that was published. A history row without files does not appear, because the join is an
    // inner one.
    QList<ManifestRow> manifest()
    {
        Query q(&m_db->admin());
        q.setSql(
            QStringLiteral("select h.id_integracao_neogrid, a.id_historico_neogrid, a.ordem, a.nome_arquivo,"
                           "       a.tamanho_bytes, a.quantidade_linhas, a.sha256"
                           "  from orbex_ven.historico_neogrid_arquivo a"
                           "  join orbex_ven.historico_neogrid h on h.id_historico_neogrid = a.id_historico_neogrid"
                           " order by a.id_historico_neogrid, a.ordem"));
        q.open();
        QList<ManifestRow> rows;
        // The values follow the order of the members of ManifestRow: integration, order, lines,
        // history, bytes, name, sha256. Two numeric fields swapped by mistake could compile
        // without a word.
        for (q.first(); !q.eof(); q.next())
            rows << ManifestRow{q.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger(),
                                q.fieldByName(QStringLiteral("ordem")).asInteger(),
                                q.fieldByName(QStringLiteral("quantidade_linhas")).asInteger(),
                                q.fieldByName(QStringLiteral("id_historico_neogrid")).asFloat(),
                                q.fieldByName(QStringLiteral("tamanho_bytes")).asLargeInt(),
                                q.fieldByName(QStringLiteral("nome_arquivo")).asString(),
                                q.fieldByName(QStringLiteral("sha256")).asString()};
        return rows;
    }

    QTemporaryDir m_state;

    // The common way into the code under test: it connects the recorder and exports the fixed
    // period of March 2024. Key 0 takes all integrations that qualify and another key just that
    // one. Resumo asks for the summary file, which the "N" layout alone writes.
    RunOutcome run(TF_IntegracaoNeoGridDataModule &dm, int key, bool automatico = false, bool resumo = false)
    {
        dm.setReporter(&m_rec);
        return dm.gerar_arquivos(key, kDataInicial, kDataFinal, automatico, resumo);
    }

private slots:
    void initTestCase()
    {
        // The folder locks go under a state folder of the test's own.
        QVERIFY(m_state.isValid());
        qputenv("ORBEX_STATE_DIR", QFile::encodeName(m_state.path()));
    }
    void init()
    {
        ORBEX_REQUIRE_BACKEND();
        m_rec = Recorder();
        m_db = std::make_unique<TestDb>();
        loadFixture(*m_db, QStringLiteral("exportrun.sql"));
        m_db->admin().setServerClock(kClock);
        m_out = std::make_unique<QTemporaryDir>();
        QVERIFY(m_out->isValid());
    }
    void cleanup()
    {
        ExportFile::failWriteInFile(0);
        RunInterruption::clear();
        m_out.reset();
        m_db.reset();
    }

    void companiesInOrder()
    {
        // Keys run against the company order: a run in key order starts with company 2.
        addIntegration(1, 2, folder(QStringLiteral("c2")));
        addIntegration(2, 1, folder(QStringLiteral("c1a")));
        addIntegration(3, 1, folder(QStringLiteral("c1b")));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 0);

        QList<int> companies, ids;
        for (const IntegrationOutcome &o : r.integrations) {
            companies << o.company;
            ids << o.id;
            QVERIFY2(o.succeeded(), qPrintable(o.error));
            QCOMPARE(entries(o.folder), [&] {
                QStringList n = fileNames(o);
                n.sort();
                return n;
            }());
        }
        QCOMPARE(companies, QList<int>({1, 1, 2}));
        // Just the place of company 2 is fixed, after both integrations of company 1. The order of
        // 2 and 3 between themselves is left open, and the recorder and the history must then show
        // the same order, whichever it is.
        QCOMPARE(ids.last(), 1);
        QCOMPARE(m_rec.started, ids);

        QList<int> historyIds;
        for (const HistoryRow &h : history())
            historyIds << h.id;
        QCOMPARE(historyIds, ids);
        QCOMPARE(m_rec.infos, QStringList{ExportRunText::success()});
        QCOMPARE(m_rec.errors, QStringList());
    }

    // Failures are shown whichever integration fails: the success box only
    // when every one succeeded, and one line per failed integration.
    void failedIntegrations_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("first fails") << true << false;
        QTest::newRow("second fails") << false << true;
        QTest::newRow("both fail") << true << true;
    }
    void failedIntegrations()
    {
        QFETCH(bool, firstFails);
        QFETCH(bool, secondFails);
        // A folder that is not created makes the integration fail at its first file. Key, company
        // and supplier differ between the two integrations (41, 5, 10 and 42, 123, 77), so a line
        // of the error box can be matched to the right one.
        addIntegration(41, 5, folder(QStringLiteral("first"), !firstFails), QStringLiteral("N"), {}, 1, true, 10);
        addIntegration(42, 123, folder(QStringLiteral("second"), !secondFails), QStringLiteral("Mv11"), {}, 1, true,
                       77);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 0);

        QCOMPARE(r.integrations.size(), 2);
        const QList<HistoryRow> h = history();
        QCOMPARE(h.size(), 2);
        const bool fails[] = {firstFails, secondFails};
        const char *supplier[] = {"10", "77"};
        // Taken apart only when there is exactly one error box. Otherwise the list stays empty,
        // and a failing integration then stops at the check for a missing box.
        QStringList lines = m_rec.errors.size() == 1 ? failureLines(m_rec.errors.first()) : QStringList();
        for (int i = 0; i < 2; ++i) {
            const IntegrationOutcome &o = r.integrations[i];
            QCOMPARE(h[i].id, o.id);
            if (!fails[i]) {
                QVERIFY2(o.succeeded(), qPrintable(o.error));
                QCOMPARE(o.files.size(), 5);
                QVERIFY(h[i].message.isNull());
                continue;
            }
            // The platform's file-creation error, naming the full path.
            QVERIFY(o.files.isEmpty());
            QVERIFY2(o.error.startsWith(QStringLiteral("Erro: "))
                         && o.error.contains(QDir::toNativeSeparators(o.folder)),
                     qPrintable(o.error));
            QCOMPARE(h[i].message.toString(), o.error);
            QVERIFY2(!lines.isEmpty(), "no error box");
            // The lines are used up in the order of the integrations. What is left after the loop
            // must be nothing, which shows that a successful integration gets no line.
            const QString line = lines.takeFirst();
            // The line has to name the integration, the company and the supplier as whole numbers,
            // beside the error text that the history row also stores.
            QVERIFY2(line.contains(o.error) && namesAsWord(line, QString::number(o.id))
                         && namesAsWord(line, QString::number(o.company))
                         && namesAsWord(line, QLatin1String(supplier[i])),
                     qPrintable(line));
        }
        QCOMPARE(lines, QStringList());
        QCOMPARE(m_rec.infos, QStringList());
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY(r.closingIsError);
        QCOMPARE(r.closingMessage, m_rec.errors.first());
    }

    void selectsNothing_data()
    {
        QTest::addColumn<int>("ativo");
        QTest::addColumn<bool>("products");
        QTest::addColumn<int>("key");
        QTest::newRow("inactive, by its key") << 0 << true << 7;
        QTest::newRow("inactive, key 0") << 0 << true << 0;
        QTest::newRow("without products, by its key") << 1 << false << 7;
        QTest::newRow("without products, key 0") << 1 << false << 0;
    }
    void selectsNothing()
    {
        QFETCH(int, ativo);
        QFETCH(bool, products);
        QFETCH(int, key);
        const QString skipped = folder(QStringLiteral("skipped"));
        addIntegration(7, 1, skipped, QStringLiteral("N"), {}, ativo, products);
        // An exportable one beside it: key 0 takes it, key 7 must not.
        addIntegration(8, 2, folder(QStringLiteral("other")));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, key);

        // Integration 8 is the control: with key 0 it is exported, which shows that the run itself
        // works and that 7 was left out by the selection.
        const QList<int> expected = key == 0 ? QList<int>{8} : QList<int>{};
        QList<int> ids, historyIds;
        for (const IntegrationOutcome &o : r.integrations)
            ids << o.id;
        for (const HistoryRow &h : history())
            historyIds << h.id;
        QCOMPARE(ids, expected);
        QCOMPARE(historyIds, expected);
        QCOMPARE(entries(skipped), QStringList());
        // A run that selects nothing has nothing that failed, so it closes with the success box.
        // With key 7 this happens without a single history row.
        QCOMPARE(m_rec.infos, QStringList{ExportRunText::success()});
        QCOMPARE(m_rec.errors, QStringList());
    }

    // The files each layout writes, in order, under the names the selection
    // computes: NeoGrid only for "N", the summary only there and last.
    void filesOfALayout_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QVariant>("layout");
        QTest::addColumn<QVariant>("tag");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QStringList>("expected");
        // Null values for the layout and the tag, as opposed to empty ones, are rows of their own
        // here.
        const QVariant N = QStringLiteral("N"), AB = QStringLiteral("AB"), none;
        QTest::newRow("N, company 1, summary last")
            << 1 << N << none << true << neogridNames(QStringLiteral("01"), true);
        QTest::newRow("N, company 5, no summary")
            << 5 << N << none << false << neogridNames(QStringLiteral("05"), false);
        // Company 123 gives the prefix 12, so two companies can share names. The tag AB has no
        // effect on the NeoGrid names.
        QTest::newRow("N, company 123 cut to 12") << 123 << N << AB << true << neogridNames(QStringLiteral("12"), true);
        // The layout is compared with its case: "n" is not "N", so it takes the Mtrix names, and
        // the summary that was asked for is not written.
        QTest::newRow("n is Mtrix, no summary")
            << 1 << QVariant(QStringLiteral("n")) << AB << true << mtrixNames(QStringLiteral("AB"));
        QTest::newRow("Mv11") << 123 << QVariant(QStringLiteral("Mv11")) << AB << true
                              << mtrixNames(QStringLiteral("AB"));
        QTest::newRow("no layout, no tag") << 1 << none << none << true << mtrixNames(QString());
    }
    void filesOfALayout()
    {
        QFETCH(int, company);
        QFETCH(QVariant, layout);
        QFETCH(QVariant, tag);
        QFETCH(bool, summary);
        QFETCH(QStringList, expected);
        // Stored with a closing separator: the path gets no second one.
        const QString out = folder(QStringLiteral("out")) + QDir::separator();
        addIntegration(1, company, out, layout, tag);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 1, false, summary);

        QCOMPARE(r.integrations.size(), 1);
        const IntegrationOutcome &o = r.integrations.first();
        QVERIFY2(o.succeeded(), qPrintable(o.error));
        QCOMPARE(fileNames(o), expected);
        QCOMPARE(m_rec.files, expected);
        for (const GeneratedFile &f : o.files) {
            // The stored folder ends with a separator, so a path joined with a second one would
            // differ from this plain concatenation.
            QCOMPARE(f.path, out + f.fileName);
            QVERIFY(readAll(f.path).startsWith("\xEF\xBB\xBF"));
        }
        // Sorted only now: the two comparisons above need the publishing order, while a folder
        // listing comes back by name.
        expected.sort();
        QCOMPARE(entries(out), expected);
    }

    // On the live clock every Mtrix name of a run carries the same 19 digits,
    // the seconds being those of the 14-digit time.
    void mtrixNamesShareOneClock()
    {
        // An empty time undoes the fixed clock from init(), so the run reads the real one and may
        // cross a second while it works. That is when names computed one by one would differ.
        m_db->admin().setServerClock(QDateTime());
        const QString out = folder(QStringLiteral("out"));
        addIntegration(1, 1, out, QStringLiteral("Mv11"), QStringLiteral("AB"));
        addIntegration(2, 2, out, QStringLiteral("Mv11"), QStringLiteral("CD"));
        addIntegration(3, 5, out, QStringLiteral("Mv11"));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 0);
        QCOMPARE(r.integrations.size(), 3);

        // The tag is optional because the third integration has none. The first group is the date
        // and time in 14 digits, the second the second of the day in five.
        static const QRegularExpression name(
            QStringLiteral("^(?:VENDAS|ESTOQUE|CLIENTES|FORCAVENDAS|PRODUTOS)(?:AB|CD)?(\\d{14})(\\d{5})\\.TXT$"));
        QSet<QString> stamps;
        for (const QString &file : entries(out)) {
            const QRegularExpressionMatch m = name.match(file);
            QVERIFY2(m.hasMatch(), qPrintable(file));
            const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("ddMMyyyyHHmmss"));
            QVERIFY2(at.isValid(), qPrintable(file));
            // Ties the two halves of the stamp together: they must come from one reading of the
            // clock, not from two that happened to fall in different seconds.
            QCOMPARE(m.captured(2).toInt(), at.time().msecsSinceStartOfDay() / 1000);
            stamps << m.captured(1) + m.captured(2);
        }
        // Three integrations with five files each make 15 names, and the set below must hold a
        // single stamp for all of them. Their names cannot clash in the shared folder because the
        // tags AB, CD and none differ.
        QCOMPARE(entries(out).size(), 15);
        QCOMPARE(stamps.size(), 1);
    }

    // Mend 4: a file one integration wrote is never replaced by another in
    // the same run. Two NeoGrid integrations of one company in one folder
    // (however the folder is spelled): the second fails before writing
    // anything, naming the first and the file.
    void neogridNamesNeverCollide_data()
    {
        QTest::addColumn<QString>("secondFolder");
        QTest::newRow("mend 4: same folder") << QStringLiteral("out");
        QTest::newRow("mend 4: same folder with a closing separator") << QStringLiteral("out/");
        QTest::newRow("mend 4: same folder through a link") << QStringLiteral("alias");
    }
    void neogridNamesNeverCollide()
    {
        QFETCH(QString, secondFolder);
        const QString out = folder(QStringLiteral("out"));
        // The link is made for each row, although one row alone uses it. It leads to the same
        // folder by another path, so a comparison of the stored texts would not see that both
        // integrations write to one place.
        QVERIFY(QFile::link(out, QDir(m_out->path()).filePath(QStringLiteral("alias"))));
        addIntegration(1, 1, out);
        addIntegration(2, 1, QDir(m_out->path()).filePath(secondFolder));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 0);
        QCOMPARE(r.integrations.size(), 2);
        QVERIFY2(r.integrations[0].succeeded(), qPrintable(r.integrations[0].error));
        const QString error = r.integrations[1].error;
        QVERIFY2(error.startsWith(QStringLiteral("Erro: O arquivo ")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("01_KVD_CADPROD_20240331.txt")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("integração 1 (empresa 1)")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("dê a cada integração a sua própria pasta")), qPrintable(error));
        QCOMPARE(r.integrations[1].files.size(), 0);
        // The folder must hold exactly the first integration's five files, which also rules out a
        // partly written set or staging left by the second.
        QCOMPARE(entries(out), [] {
            QStringList n = neogridNames(QStringLiteral("01"), false);
            n.sort();
            return n;
        }());
        QCOMPARE(history().last().message.toString(), error);
    }

    // Mend 4: a NeoGrid re-run for the same period replaces its own files.
    void neogridRerunReplacesItsOwnFiles()
    {
        const QString out = folder(QStringLiteral("out"));
        addIntegration(1, 1, out);
        // Each pass has its own data module, so the second run cannot know from memory what the
        // first one wrote. It must tell from what is stored that the files are its own and may be
        // replaced.
        for (int i = 0; i < 2; ++i) {
            TF_IntegracaoNeoGridDataModule dm(m_db->admin());
            const RunOutcome r = run(dm, 1);
            QVERIFY2(r.allSucceeded(), qPrintable(r.closingMessage));
        }
        QCOMPARE(entries(out), [] {
            QStringList n = neogridNames(QStringLiteral("01"), false);
            n.sort();
            return n;
        }());
    }

    // Mend 4: Mtrix names taken in the folder or earlier in the run move on
    // to the next second of the same clock, all five together, both in the
    // 14 digits and in the seconds of the day.
    void mtrixNamesTakeTheNextFreeSecond_data()
    {
        QTest::addColumn<QDateTime>("clock");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("integrations");   // of one folder and one tag, in each run
        QTest::addColumn<QStringList>("stamps");
        // Each run finds the names of the earlier ones in the folder and moves on: 15:30:45 with
        // 55845, then 15:30:46 with 55846, up to 15:30:50 with 55850 for the sixth.
        QTest::newRow("mend 4: six runs in one second")
            << kClock << 6 << 1
            << QStringList{QStringLiteral("1403202415304555845"), QStringLiteral("1403202415304655846"),
                           QStringLiteral("1403202415304755847"), QStringLiteral("1403202415304855848"),
                           QStringLiteral("1403202415304955849"), QStringLiteral("1403202415305055850")};
        QTest::newRow("mend 4: two integrations, one folder and tag, one run")
            << kClock << 1 << 2
            << QStringList{QStringLiteral("1403202415304555845"), QStringLiteral("1403202415304655846")};
        // One second after 23:59:59 on 31 December, second 86399, is midnight of 1 January 2025.
        // Date, time and second must roll over together, and the second of the day is written as
        // five zeros, not as a single 0.
        QTest::newRow("mend 4: across midnight")
            << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)) << 2 << 1
            << QStringList{QStringLiteral("3112202423595986399"), QStringLiteral("0101202500000000000")};
    }
    void mtrixNamesTakeTheNextFreeSecond()
    {
        QFETCH(QDateTime, clock);
        QFETCH(int, runs);
        QFETCH(int, integrations);
        QFETCH(QStringList, stamps);
        m_db->admin().setServerClock(clock);
        const QString out = folder(QStringLiteral("out"));
        for (int id = 1; id <= integrations; ++id)
            addIntegration(id, 1, out, QStringLiteral("Mv11"), QStringLiteral("AB"));
        // A new data module for each run leaves the folder's content as the way to learn which
        // names are taken. The row with two integrations covers the same question within a single
        // run.
        for (int i = 0; i < runs; ++i) {
            TF_IntegracaoNeoGridDataModule dm(m_db->admin());
            const RunOutcome r = run(dm, 0);
            QVERIFY2(r.allSucceeded(), qPrintable(r.closingMessage));
        }
        // All five kinds are expected for each stamp, so a set that mixed two seconds would fail.
        // Six runs give 30 names.
        QStringList expected;
        for (const QString &stamp : stamps)
            for (const char *kind : {"VENDAS", "ESTOQUE", "CLIENTES", "FORCAVENDAS", "PRODUTOS"})
                expected << QLatin1String(kind) + QStringLiteral("AB") + stamp + QStringLiteral(".TXT");
        expected.sort();
        QCOMPARE(entries(out), expected);
    }

    // Mend 10: an integration without a folder (null, empty or blank) fails
    // with a clear message and writes nothing anywhere, the process's
    // working folder included.
    void integrationWithoutAFolder_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("layout");
        QTest::newRow("mend 10: null, NeoGrid") << QVariant() << QVariant(QStringLiteral("N"));
        QTest::newRow("mend 10: empty, Mtrix") << QVariant(QString()) << QVariant(QStringLiteral("Mv11"));
        QTest::newRow("mend 10: blank, NeoGrid") << QVariant(QStringLiteral("  \t ")) << QVariant(QStringLiteral("N"));
    }
    void integrationWithoutAFolder()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, layout);
        // The row is added with a placeholder and then changed by the update below, because
        // addIntegration() takes the folder as a string and cannot store a null.
        addIntegration(7, 1, QStringLiteral("placeholder"), layout);
        Query q(&m_db->admin());
        q.setSql(QStringLiteral("update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = :caminho"
                                " where id_integracao_neogrid = 7"));
        if (stored.isNull())
            q.paramByName(QStringLiteral("caminho")).clear();
        else
            q.paramByName(QStringLiteral("caminho")).setAsString(stored.toString());
        q.execSql();

        // The process is moved into an empty folder, because a file name joined to an empty path
        // would be created in the working folder. There it can be seen.
        const QString work = folder(QStringLiteral("work"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 7);
        // Put back before the first check: a failed check leaves the function at once and would
        // leave later tests in a folder that cleanup() deletes.
        QDir::setCurrent(before);

        QCOMPARE(r.integrations.size(), 1);
        const QString error = r.integrations.first().error;
        QVERIFY2(error.startsWith(QStringLiteral("Erro: A integração 7 (empresa 1) não tem pasta de arquivos")),
                 qPrintable(error));
        // Lists the folder directly and not through entries(), so a lock file left here would
        // count as something written.
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(history().size(), 1);
        QCOMPARE(history().first().message.toString(), error);
        QCOMPARE(m_rec.errors.size(), 1);
    }

    // A failure inside the third file publishes none of the integration's
    // files, not even the two written in full before it.
    void failureInsideStockPosition()
    {
        const QString out = folder(QStringLiteral("out"));
        addIntegration(1, 1, out);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        dm.query(QStringLiteral("Q_PosicaoEstoque"))
            .setSql(
                QStringLiteral("select x from nowhere where 0 = :id_integracao_neogrid and :data_inicial is not null"));
        const RunOutcome r = run(dm, 0, false, true);

        QCOMPARE(r.integrations.size(), 1);
        const IntegrationOutcome &o = r.integrations.first();
        QVERIFY2(o.error.startsWith(QStringLiteral("Erro: ")) && o.error.contains(QStringLiteral("nowhere")),
                 qPrintable(o.error));
        QCOMPARE(fileNames(o), QStringList());
        QCOMPARE(m_rec.files, QStringList());
        QCOMPARE(entries(out), QStringList());
        const QList<HistoryRow> h = history();
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.first().message.toString(), o.error);
        QCOMPARE(m_rec.errors.size(), 1);
    }

    // Mend 3: a value that its field cannot hold stops the integration as
    // any error does: nothing of the set is published, the later files are
    // not written, and the history row names the file, field, value and record.
    void valueThatDoesNotFitStopsTheIntegration()
    {
        const QString out = folder(QStringLiteral("out"));
        addIntegration(1, 1, out, QStringLiteral("Mv11"), QStringLiteral("AB"));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        dm.query(QStringLiteral("Q_MTrixv11MovimentoEstoque"))
            .setSql(QStringLiteral(
                "select 'E' tipo_registro, 'quantidade_estoque' estouro_campo, 1000000000000000 estouro_valor,"
                " 'produto P001' estouro_registro from dual where 0 < :id_integracao_neogrid and :data_inicial is not "
                "null"));
        const RunOutcome r = run(dm, 0);

        const IntegrationOutcome &o = r.integrations.first();
        const QStringList names = mtrixNames(QStringLiteral("AB"));
        QCOMPARE(
            o.error,
            QStringLiteral("Erro: %1: o valor 1000000000000000 não cabe no campo quantidade_estoque (produto P001)")
                .arg(QDir(out).filePath(names[1])));
        QCOMPARE(fileNames(o), QStringList());
        QCOMPARE(entries(out), QStringList());
        QCOMPARE(history().first().message.toString(), o.error);
        QCOMPARE(m_rec.errors.size(), 1);
    }

    // A database error on a later row of a detail query fails that
    // integration with the database's message; nothing of the file is
    // published and the next integration is exported.
    void readErrorOnALaterRow()
    {
        const QString first = folder(QStringLiteral("first")), second = folder(QStringLiteral("second"));
        addIntegration(1, 1, first);
        addIntegration(2, 2, second);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        // Three product rows; the second fails for integration 1 only.
        dm.query(QStringLiteral("Q_Produto"))
            .setSql(TestDb::rowFailingAtSql(QStringLiteral("2 * (2 - :id_integracao_neogrid)"),
                                            QStringLiteral("'V' tipo_registro")));
        QString dbMessage;
        try {
            // Read as the export reads it: forward only, to the failing row.
            ReadCursor direct(&m_db->admin());
            direct.setSql(dm.query(QStringLiteral("Q_Produto")).sqlText());
            direct.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(1);
            for (direct.open(); !direct.eof(); direct.next()) {}
        } catch (const DbError &e) {
            dbMessage = e.message();
        }
        QVERIFY(!dbMessage.isEmpty());

        const RunOutcome r = run(dm, 0);
        QCOMPARE(r.integrations.size(), 2);
        const IntegrationOutcome &failed = r.integrations[0], &next = r.integrations[1];
        QCOMPARE(failed.error, QStringLiteral("Erro: ") + dbMessage);
        QVERIFY(failed.files.isEmpty());
        QCOMPARE(entries(first), QStringList());
        QVERIFY2(next.succeeded(), qPrintable(next.error));
        QCOMPARE(next.files.size(), 5);
        QCOMPARE(readAll(next.files.first().path).count("\r\nV;"), 3);

        const QList<HistoryRow> h = history();
        QCOMPARE(h.size(), 2);
        QCOMPARE(h[0].message.toString(), failed.error);
        QVERIFY(h[1].message.isNull());
        QCOMPARE(m_rec.infos, QStringList());
        QCOMPARE(m_rec.errors.size(), 1);
    }

    // A folder that other accounts can write to: links planted under every
    // name an earlier scheme used (final names, staged names, lock) never
    // make the run write through them.
    void plantedLinksAreNotFollowed()
    {
        const QString out = folder(QStringLiteral("shared"));
        // Lies outside the export folder and is the target of all the planted links. Its content
        // shows at the end whether anything was written through one of them.
        const QString victim = QDir(m_out->path()).filePath(QStringLiteral("victim"));
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("precious");
        }
        const QStringList names = neogridNames(QStringLiteral("01"), false);
        const QString oldStaging = QDir(out).filePath(QStringLiteral(".orbex-staging"));
        QVERIFY(QDir().mkpath(oldStaging));
        const QString pid = QString::number(QCoreApplication::applicationPid());
        // The lock and the staged names, with this process's id in them, are put where a run of
        // the earlier scheme would have opened them. The final names are planted in the folder
        // itself.
        QStringList links{QDir(oldStaging).filePath(QStringLiteral("export.lock"))};
        for (const QString &name : names)
            links << QDir(out).filePath(name) << QDir(oldStaging).filePath(name + u'.' + pid + QStringLiteral(".tmp"));
        for (const QString &link : links)
            QVERIFY2(QFile::link(victim, link), qPrintable(link));
        addIntegration(1, 1, out);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 1);

        QCOMPARE(r.integrations.size(), 1);
        QVERIFY2(r.integrations.first().succeeded(), qPrintable(r.integrations.first().error));
        QCOMPARE(readAll(victim), QByteArray("precious"));
        for (const QString &name : names) {
            // isFile() follows links and is true for a link to a file, so isSymLink() has to be
            // asked as well. Together they show that the published file took the link's place.
            const QFileInfo fi(QDir(out).filePath(name));
            QVERIFY2(fi.isFile() && !fi.isSymLink(), qPrintable(name));
            // The closing E line shows that the file is complete and not just begun.
            QVERIFY(readAll(fi.filePath()).endsWith("\r\nE\r\n"));
        }
    }

    // Mended: the folder lock is never skipped, and lives outside the
    // receiver's folder: one file per folder identity under the state
    // folder, mode 0600 whatever the umask. A lock file that cannot be
    // opened, is not a regular file or is another account's fails that
    // folder with a message naming the lock and the reason; the run writes
    // nothing there, follows no link and goes on with the next integration.
    void lockFileStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing: created 0600 and held") << QStringLiteral("missing") << QString();
        QTest::newRow("another account's lock")
            << QStringLiteral("unreadable")
            << (::geteuid() == 0 ? QStringLiteral("pertence a outro usuário") : osReason(EACCES));
        QTest::newRow("a link") << QStringLiteral("link") << osReason(ELOOP);
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("é um FIFO");
        QTest::newRow("a folder") << QStringLiteral("folder") << osReason(EISDIR);
    }
    void lockFileStates()
    {
        QFETCH(QString, state);
        QFETCH(QString, reason);
        const QString out = folder(QStringLiteral("shared"));
        const QString lock = FolderLock::lockPathFor(FolderIdentity::of(out));
        QVERIFY2(lock.startsWith(FolderLock::stateFolder() + u'/'), qPrintable(lock));
        QVERIFY(QDir().mkpath(QFileInfo(lock).absolutePath()));
        // Inodes come round again: an earlier test's folder may have had this identity.
        QFile::remove(lock);
        const QByteArray lockPath = QFile::encodeName(lock);
        const QString victim = QDir(m_out->path()).filePath(QStringLiteral("victim"));
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("precious");
        }
        const auto removeLock = qScopeGuard([&] {
            if (QFileInfo(lock).isDir())
                QDir().rmdir(lock);
            else
                QFile::remove(lock);
        });
        if (state == QLatin1String("unreadable")) {
            QFile f(lock);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            // Root opens any file: there the lock belongs to another account.
            if (::geteuid() == 0)
                QCOMPARE(::chown(lockPath.constData(), 65534, 65534), 0);
            else
                QCOMPARE(::chmod(lockPath.constData(), 0000), 0);
        } else if (state == QLatin1String("link")) {
            QVERIFY(QFile::link(victim, lock));
        } else if (state == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(lockPath.constData(), 0666), 0);
        } else if (state == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(lock));
        }
        const QString expected = QStringLiteral("Não foi possível reservar a pasta \"%1\" para a exportação: \"%2\". ")
                                     .arg(QDir::toNativeSeparators(out), QDir::toNativeSeparators(lock));

        addIntegration(1, 1, out);
        addIntegration(2, 5, folder(QStringLiteral("other")));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const mode_t umaskBefore = ::umask(0);
        const RunOutcome r = run(dm, 0);
        ::umask(umaskBefore);
        QCOMPARE(r.integrations.size(), 2);
        const IntegrationOutcome &held =
            r.integrations.first().id == 1 ? r.integrations.first() : r.integrations.last();
        const IntegrationOutcome &next =
            r.integrations.first().id == 1 ? r.integrations.last() : r.integrations.first();
        QVERIFY2(next.succeeded(), qPrintable(next.error));
        QCOMPARE(readAll(victim), QByteArray("precious"));
        if (state == QLatin1String("missing")) {
            QVERIFY2(held.succeeded(), qPrintable(held.error));
            QVERIFY(QFileInfo(lock).isFile() && !QFileInfo(lock).isSymLink());
            struct stat st
            {};
            QCOMPARE(::stat(lockPath.constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, mode_t(0600));
            QCOMPARE(entries(out).size(), 5);   // the published files only
            return;
        }
        QVERIFY2(held.error.startsWith(QStringLiteral("Erro: ") + expected) && held.error.contains(reason),
                 qPrintable(held.error));
        QVERIFY(held.files.isEmpty());
        QCOMPARE(entries(out), QStringList());
        const QList<HistoryRow> h = history();
        QCOMPARE(h.size(), 2);
        QCOMPARE(h.first().message.toString() + h.last().message.toString(), held.error);
    }

    // Mended: staging is judged by its lock, not by the host name or process
    // id its name carries (ids come round again; in a container the tool is
    // often process 1). The next run removes every staging nobody holds; a
    // live writer's stays, and its file is still published.
    void stagingCleanupTrustsLocksNotPids()
    {
        if (qEnvironmentVariableIsSet("ORBEX_TEST_EMULATOR"))
            QSKIP("a program under qemu-user cannot start another (QProcess's clone fails with EINVAL)");
        const QString out = folder(QStringLiteral("out"));
        // A short-lived program supplies a process id that really existed and has ended. The id
        // has to be read while the process is known to QProcess, since it is reset to 0 when the
        // process finishes.
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        const QString host = QSysInfo::machineHostName();
        const QString self = QString::number(QCoreApplication::applicationPid());
        // Four stagings that nobody has locked, each a different trap for a rule based on names: a
        // dead process, this process's own id, process 1, and another host. All of them must go.
        const QStringList left{
            QStringLiteral(".orbex-staging.%1.%2.Ab12Cd").arg(host).arg(deadPid),
            QStringLiteral(".orbex-staging.%1.%2.Ef34Gh").arg(host, self),   // this process's id, alive again
            QStringLiteral(".orbex-staging.%1.1.Ij56Kl").arg(host),
            QStringLiteral(".orbex-staging.%1-other.%2.Mn78Op").arg(host).arg(deadPid),
        };
        const QString heldElsewhere = QStringLiteral(".orbex-staging.%1-other.1.Qr90St").arg(host);
        for (const QString &d : left + QStringList{heldElsewhere}) {
            QVERIFY(QDir(out).mkdir(d));
            // A half-written file is put inside, so the clean-up has to remove a folder with
            // content. Removing empty folders alone would leave these behind.
            QFile f(QDir(out).filePath(d + QStringLiteral("/01_KVD_CADPROD_20240331.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("half a file");
        }
        // A writer of another host on a shared folder holds its staging.
        const int heldFd =
            ::open(QFile::encodeName(QDir(out).filePath(heldElsewhere)).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(heldFd >= 0);
        // The lock lives as long as the descriptor, so it has to stay open until the run and the
        // checks are over. Closing it sooner would turn this staging into an abandoned one.
        const auto closeHeld = qScopeGuard([heldFd] { ::close(heldFd); });
        QCOMPARE(::flock(heldFd, LOCK_EX | LOCK_NB), 0);
        // A file of this very process still being written.
        ExportFile live(out, QStringLiteral("LIVE.TXT"));
        live.addLine(QByteArray("still writing"));
        // The staging of the live file has a name that the test cannot foretell, so it is found by
        // subtraction: what remains after the five planted names are taken out must be exactly one
        // folder.
        QStringList liveStaging = entries(out).filter(QStringLiteral(".orbex-staging."));
        for (const QString &d : left + QStringList{heldElsewhere})
            liveStaging.removeOne(d);
        QCOMPARE(liveStaging.size(), 1);

        addIntegration(1, 1, out);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 1);
        QVERIFY2(r.integrations.first().succeeded(), qPrintable(r.integrations.first().error));
        // The published set, the staging held through the descriptor and the live writer's staging
        // remain. The four in left are missing from the list, which is the proof that they were
        // removed.
        QStringList expected = neogridNames(QStringLiteral("01"), false) << heldElsewhere << liveStaging;
        expected.sort();
        QCOMPARE(entries(out), expected);

        // Committed only after the other run has cleaned the folder, to show that the staged file
        // survived and can still be published. The mark at the start and the CR LF come from
        // ExportFile, not from the line added above.
        live.commit();
        QCOMPARE(readAll(QDir(out).filePath(QStringLiteral("LIVE.TXT"))), QByteArray("\xEF\xBB\xBFstill writing\r\n"));
    }

    // A file that cannot be written names its full path, what failed and the
    // system's own reason, whatever the folder's trouble.
    void failureNamesPathAndReason_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("missing folder") << QStringLiteral("missing");
        QTest::newRow("folder path is a file") << QStringLiteral("file");
        QTest::newRow("read-only folder") << QStringLiteral("read-only");
        QTest::newRow("full disk") << QStringLiteral("full");
    }
    void failureNamesPathAndReason()
    {
        QFETCH(QString, trouble);
        const QString out = QDir(m_out->path()).filePath(QStringLiteral("out"));
        std::unique_ptr<ScratchMount> mount;
        QString operation = QStringLiteral("Não foi possível criar o arquivo");
        int reason = 0;
        if (trouble == QLatin1String("missing")) {
            reason = ENOENT;
        } else if (trouble == QLatin1String("file")) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
            reason = ENOTDIR;
        } else if (trouble == QLatin1String("read-only")) {
            if (::geteuid() != 0) {
                QVERIFY(QDir().mkpath(out));
                QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
            } else {
                mount = std::make_unique<ScratchMount>(out, "size=64k");
                mount->remountReadOnly();
                if (!mount->mounted)
                    QSKIP("root ignores permissions, and no read-only file system can be mounted here");
            }
            // The reason the system gives for creating anything there.
            reason = ::mkdir(QFile::encodeName(out + QStringLiteral("/probe")).constData(), 0700) == 0 ? 0 : errno;
            QVERIFY(reason != 0);
        } else {
            operation = QStringLiteral("Não foi possível gravar o arquivo");
            reason = ENOSPC;
            mount = std::make_unique<ScratchMount>(out, "size=64k");
            if (mount->mounted) {
                // Fill it up; the export's first write then finds no room.
                QFile filler(QDir(out).filePath(QStringLiteral("filler")));
                QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size()) {}
            } else {
                QDir().mkpath(out);
                ExportFile::failWriteAtLine(2);
            }
        }
        addIntegration(1, 1, out);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 1);
        ExportFile::failWriteAtLine(0);
        if (trouble == QLatin1String("read-only") && !mount)
            QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(r.integrations.size(), 1);
        const QString path =
            QDir::toNativeSeparators(QDir(out).absoluteFilePath(QStringLiteral("01_KVD_CADPROD_20240331.txt")));
        const QString expected = QStringLiteral("Erro: %1 \"%2\": %3").arg(operation, path, osReason(reason));
        QCOMPARE(r.integrations.first().error, expected);
        QVERIFY(r.integrations.first().files.isEmpty());
    }

    void historyRow_data()
    {
        QTest::addColumn<bool>("automatico");
        QTest::addColumn<bool>("fails");
        QTest::newRow("interactive, success") << false << false;
        QTest::newRow("interactive, failure") << false << true;
        QTest::newRow("automatic, success") << true << false;
        QTest::newRow("automatic, failure") << true << true;
    }
    void historyRow()
    {
        QFETCH(bool, automatico);
        QFETCH(bool, fails);
        // Stored with a closing separator; the row keeps it as stored.
        const QString stored = folder(QStringLiteral("out"), !fails) + QDir::separator();
        addIntegration(9, 5, stored);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        // The second of slack on either side allows for a database time without fractions:
        // 10:00:00.7 stored as 10:00:00 would otherwise lie before the start.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const RunOutcome r = run(dm, 9, automatico);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        QCOMPARE(r.integrations.size(), 1);
        QCOMPARE(r.integrations.first().succeeded(), !fails);
        const QList<HistoryRow> h = history();
        QCOMPARE(h.size(), 1);
        const HistoryRow &row = h.first();
        QCOMPARE(row.id, 9);
        QCOMPARE(row.company, 5);
        QCOMPARE(row.from, kDataInicial);
        QCOMPARE(row.to, kDataFinal);
        QCOMPARE(row.automatico, automatico ? 1 : 0);
        QCOMPARE(row.folder, stored);
        // The workstation's clock, not the server's (fixed in March).
        QVERIFY2(row.when >= before && row.when <= after, qPrintable(row.when.toString(Qt::ISODate)));
        if (fails)
            QCOMPARE(row.message.toString(), r.integrations.first().error);
        else
            QVERIFY2(row.message.isNull(), qPrintable(row.message.toString()));

        // An automatic run shows no box, not even for a failure. There the history row and the
        // returned outcome are what carry the error.
        if (automatico) {
            QCOMPARE(m_rec.infos, QStringList());
            QCOMPARE(m_rec.errors, QStringList());
        } else {
            QCOMPARE(m_rec.infos.size(), fails ? 0 : 1);
            QCOMPARE(m_rec.errors.size(), fails ? 1 : 0);
        }
    }

    // Mended: the record comes before the files. A history row that cannot
    // be stored stops its integration before any file is published (it was
    // published unrecorded, and the next night exported the day again), and
    // the run goes on. A history restored behind its sequence fails on the
    // sequence's check, naming it and the statement that fixes it.
    void historyNotWritten_data()
    {
        QTest::addColumn<bool>("sequenceMissing");
        QTest::newRow("sequence missing") << true;
        QTest::newRow("sequence behind its table") << false;
    }
    void historyNotWritten()
    {
        QFETCH(bool, sequenceMissing);
        addIntegration(1, 1, folder(QStringLiteral("one")));
        addIntegration(2, 2, folder(QStringLiteral("two")));
        if (!sequenceMissing)
            m_db->exec(
                QStringLiteral("insert into orbex_ven.historico_neogrid (id_historico_neogrid, id_integracao_neogrid)"
                               " values (1, 99)"));
        else
            m_db->dropSequence(QStringLiteral("orbex_ven.sq_historico_neogrid"));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 0);

        QCOMPARE(r.integrations.size(), 2);
        const IntegrationOutcome &first = r.integrations[0], &second = r.integrations[1];
        QVERIFY(!first.succeeded());
        QCOMPARE(first.files.size(), 0);
        QCOMPARE(entries(folder(QStringLiteral("one"))), QStringList());
        QVERIFY2(first.error.contains(QStringLiteral("orbex_ven.sq_historico_neogrid")), qPrintable(first.error));
        QList<int> historyIds;
        for (const HistoryRow &h : history())
            historyIds << h.id;
        if (sequenceMissing) {
            QVERIFY(!second.succeeded());
            QCOMPARE(entries(folder(QStringLiteral("two"))), QStringList());
            QVERIFY(!first.historyError.isEmpty());
            QCOMPARE(historyIds, QList<int>());
        } else {
            const QString fix = TestDb::backend() == Backend::PostgreSQL
                ? QStringLiteral("SELECT setval('orbex_ven.sq_historico_neogrid', 2, false)")
                : QStringLiteral("UPDATE orbex_ven.orbex_sequences SET last_value = 1 WHERE sequence_name = "
                                 "'sq_historico_neogrid'");
            QVERIFY2(first.error.contains(fix), qPrintable(first.error));
            // The failure itself is recorded under the next key, and the next integration publishes.
            QCOMPARE(first.historyError, QString());
            QVERIFY2(second.succeeded(), qPrintable(second.error));
            QCOMPARE(second.files.size(), 5);
            QCOMPARE(historyIds, QList<int>({99, 1, 2}));
        }
        QCOMPARE(m_rec.infos, QStringList());
        QCOMPARE(m_rec.errors.size(), 1);
    }

    // Mended: on PostgreSQL a lock (on the history table, say) was waited
    // for without end, where SQLite gives up after 30 s: every session now
    // waits the same 30 s.
    void lockWaitIsBounded()
    {
        if (TestDb::can().fileDatabase)
            QSKIP("a file database's busy timeout is its own (30 s)");
        QSqlQuery q(m_db->admin().db());
        QVERIFY2(q.exec(QStringLiteral("show lock_timeout")) && q.next(), qPrintable(q.lastError().text()));
        QCOMPARE(q.value(0).toString(), QStringLiteral("30s"));
    }

    // Mended: a history row that cannot be written says why, as the
    // database said it (busy, read-only, no privilege), not only that the
    // sequence "does not exist".
    void historyFailureKeepsItsCause_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("said");   // the database's own words, kept in the history error
        if (TestDb::can().fileDatabase) {
            QTest::newRow("busy: orbex_ven written by another connection") << "busy"
                                                                           << "database is locked";
            QTest::newRow("read-only database file") << "read-only"
                                                     << "attempt to write a readonly database";
        } else {
            QTest::newRow("busy: table locked by another session") << "busy"
                                                                   << "lock timeout";
            QTest::newRow("read-only database") << "read-only"
                                                << "read-only transaction";
            QTest::newRow("no insert privilege on the table") << "no insert"
                                                              << "permission denied for table historico_neogrid";
            QTest::newRow("no privilege on the sequence") << "no sequence"
                                                          << "permission denied for sequence sq_historico_neogrid";
        }
    }
    void historyFailureKeepsItsCause()
    {
        QFETCH(QString, cause);
        QFETCH(QString, said);
        // A file database, or a server with roles and locks (the data rows say which).
        const bool pg = !TestDb::can().fileDatabase;
        addIntegration(1, 1, folder(QStringLiteral("one")));

        // Undone when the test ends, whatever happens.
        std::unique_ptr<Connection> holder, runner;
        QStringList undo;
        std::unique_ptr<ScratchMount> readOnlyFile;
        const QString venFile =
            pg ? QString() : QDir(SqliteDialect::folderOf(m_db->server())).filePath(QStringLiteral("orbex_ven.db"));
        const QString dbName = pg ? QUrl(m_db->server()).path().mid(1) : QString();
        const QString role = QStringLiteral("orbex_t_limited_%1").arg(QCoreApplication::applicationPid());
        auto cleanup = qScopeGuard([&] {
            holder.reset();
            runner.reset();
            readOnlyFile.reset();
            if (!venFile.isEmpty())
                QFile::setPermissions(venFile, QFile::ReadOwner | QFile::WriteOwner);
            for (const QString &sql : undo)
                try {
                    m_db->exec(sql);
                } catch (const std::exception &e) {
                    qWarning("%s", e.what());
                }
        });
        Connection *connection = &m_db->admin();

        if (cause == QLatin1String("busy")) {
            // Another connection is writing the history table and has not committed.
            holder = m_db->connect();
            QSqlQuery q(holder->db());
            QVERIFY2(q.exec(QStringLiteral("BEGIN")), qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(pg ? QStringLiteral("LOCK TABLE orbex_ven.historico_neogrid IN ACCESS EXCLUSIVE MODE")
                               : QStringLiteral(
                                   "INSERT INTO orbex_ven.historico_neogrid (id_historico_neogrid) VALUES (999)")),
                     qPrintable(q.lastError().text()));
            // Give up at once rather than after the production wait.
            QSqlQuery(m_db->admin().db())
                .exec(pg ? QStringLiteral("SET lock_timeout = '300ms'") : QStringLiteral("PRAGMA busy_timeout = 300"));
        } else if (cause == QLatin1String("read-only")) {
            if (pg) {
                m_db->exec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(dbName));
                undo << QStringLiteral("ALTER DATABASE %1 RESET default_transaction_read_only").arg(dbName);
            } else {
                QVERIFY(QFile::setPermissions(venFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
                if (::geteuid() == 0) {
                    // Root writes whatever the mode says: make the file itself read-only.
                    readOnlyFile = std::make_unique<ScratchMount>(venFile, ScratchMount::ReadOnlyBind);
                    if (!readOnlyFile->mounted)
                        QSKIP("root ignores the file's mode, and no read-only bind mount is possible here");
                }
            }
            runner = m_db->connect();   // opened after the change
            connection = runner.get();
        } else {
            m_db->exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
            undo << QStringLiteral("DROP OWNED BY %1").arg(role) << QStringLiteral("DROP ROLE %1").arg(role);
            const QString schemas = QStringLiteral("orbex, orbex_fis, orbex_mat, orbex_ven, orbex_fin, orbex_nfe");
            m_db->exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schemas, role));
            m_db->exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1, public TO %2").arg(schemas, role));
            if (cause == QLatin1String("no insert"))
                m_db->exec(QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA orbex_ven TO %1").arg(role));
            else
                m_db->exec(QStringLiteral("GRANT INSERT ON orbex_ven.historico_neogrid TO %1").arg(role));
            runner = std::make_unique<Connection>(QStringLiteral("limited"));
            runner->setDatabase(m_db->server());
            runner->setUserName(role);
            runner->open();
            connection = runner.get();
        }
        connection->setServerClock(kClock);

        TF_IntegracaoNeoGridDataModule dm(*connection);
        const RunOutcome r = run(dm, 0);
        QCOMPARE(r.integrations.size(), 1);
        const IntegrationOutcome &o = r.integrations.first();
        // Nothing is published without its record; the cause is the database's.
        QVERIFY(!o.succeeded());
        QCOMPARE(o.files.size(), 0);
        QCOMPARE(entries(folder(QStringLiteral("one"))), QStringList());
        QVERIFY2(o.error.contains(said, Qt::CaseInsensitive), qPrintable(o.error));
        // The sequence is there: the message must not say it is missing.
        QVERIFY2(!o.error.contains(QStringLiteral("não existe")), qPrintable(o.error));
        QVERIFY2(!o.historyError.isEmpty(), "the failure's own row cannot be stored either");
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(m_rec.errors.first().contains(o.historyError), qPrintable(m_rec.errors.first()));

        holder.reset();   // the lock goes with it
        QCOMPARE(history().size(), 0);
    }

    // A set is published whole. Wherever a run fails (the disk fills while
    // file N is finished) or is stopped (while file N is written, or after
    // the last one is), no file of the set is published: the folder keeps
    // the earlier set byte for byte with no staging left behind, nothing is
    // reported written, the history row carries the error and the last
    // manifest is still the earlier set's.
    void stopDuringEveryFile_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("file");
        QTest::addColumn<bool>("stop");
        const std::pair<const char *, int> layouts[] = {{"N", 6}, {"Mv11", 5}};
        for (const auto &[layout, files] : layouts) {
            for (int file = 1; file <= files; ++file) {
                QTest::addRow("%s: disk full in file %d", layout, file) << QString::fromLatin1(layout) << file << false;
                QTest::addRow("%s: stop in file %d", layout, file) << QString::fromLatin1(layout) << file << true;
            }
            QTest::addRow("%s: stop after the last file", layout) << QString::fromLatin1(layout) << files + 1 << true;
        }
    }
    void stopDuringEveryFile()
    {
        QFETCH(QString, layout);
        QFETCH(int, file);
        QFETCH(bool, stop);
        const QString out = folder(QStringLiteral("out"));
        addIntegration(1, 1, out, layout, QStringLiteral("AB"));
        {
            TF_IntegracaoNeoGridDataModule dm(m_db->admin());
            QVERIFY2(run(dm, 1, false, true).allSucceeded(), "the earlier set");
        }
        // The earlier set, marked so that any file published over it shows.
        for (const QString &name : entries(out)) {
            QFile f(QDir(out).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier " + name.toUtf8() + "\r\n");
        }
        const QMap<QString, QByteArray> before = snapshot(out);
        const QList<ManifestRow> manifestBefore = manifest();

        m_rec = Recorder();
        if (stop)
            m_rec.stopInFile = file;
        else
            ExportFile::failWriteInFile(file);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 1, false, true);

        QCOMPARE(r.integrations.size(), 1);
        const IntegrationOutcome &o = r.integrations.first();
        if (stop)
            QCOMPARE(o.error, QStringLiteral("Erro: Exportação interrompida (SIGTERM)"));
        else
            QVERIFY2(o.error.startsWith(QStringLiteral("Erro: Não foi possível gravar o arquivo"))
                         && o.error.contains(osReason(ENOSPC)),
                     qPrintable(o.error));
        QCOMPARE(o.files.size(), 0);
        QCOMPARE(m_rec.files, QStringList());
        QCOMPARE(snapshot(out), before);
        const QList<HistoryRow> h = history();
        QCOMPARE(h.size(), 2);
        QCOMPARE(h.last().message.toString(), o.error);
        QCOMPARE(manifest().size(), manifestBefore.size());
        QCOMPARE(manifest().last().history, h.first().key);
    }

    // The manifest: one row per published file under its run's history key,
    // in publishing order, with the bytes, lines and SHA-256 of what is on
    // disk; a failed integration adds none.
    void manifestRecordsThePublishedSet()
    {
        const QString neogrid = folder(QStringLiteral("n")), mtrix = folder(QStringLiteral("m"));
        addIntegration(1, 1, neogrid);
        addIntegration(2, 2, mtrix, QStringLiteral("Mv11"), QStringLiteral("AB"));
        // The third integration has no folder and fails, so it gets a history row but should get
        // no manifest rows.
        addIntegration(3, 5, folder(QStringLiteral("missing"), false));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 0, false, true);
        QCOMPARE(r.integrations.size(), 3);
        QVERIFY(!r.integrations[2].succeeded());

        const QList<HistoryRow> h = history();
        QList<ManifestRow> rows = manifest();
        for (int i = 0; i < 2; ++i) {
            const IntegrationOutcome &o = r.integrations[i];
            QVERIFY2(o.succeeded(), qPrintable(o.error));
            QCOMPARE(o.files.size(), i == 0 ? 6 : 5);
            for (int n = 0; n < o.files.size(); ++n) {
                QVERIFY(!rows.isEmpty());
                // The rows are used up in the order of the outcomes, six and then five. A row for
                // the failed integration would be left over and caught by the size check after the
                // loops.
                const ManifestRow row = rows.takeFirst();
                // Size, lines and hash are worked out again from the published file, so the
                // manifest is compared with the disk and not with what the run believes it wrote.
                const QByteArray bytes = readAll(o.files[n].path);
                QCOMPARE(row.history, h[i].key);
                QCOMPARE(row.integration, o.id);
                QCOMPARE(row.order, n + 1);
                QCOMPARE(row.name, o.files[n].fileName);
                QCOMPARE(row.bytes, qint64(bytes.size()));
                QCOMPARE(row.lines, int(bytes.count("\r\n")));
                QCOMPARE(row.sha256,
                         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
            }
        }
        QCOMPARE(rows.size(), 0);
    }

    // When the manifest cannot be written the set is not published and no
    // row says "Ok" without its proof: the integration fails, and its
    // failure is recorded.
    void manifestNotWritten()
    {
        const QString out = folder(QStringLiteral("out"));
        addIntegration(1, 1, out);
        m_db->exec(QStringLiteral("drop table orbex_ven.historico_neogrid_arquivo"));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 0);

        QCOMPARE(r.integrations.size(), 1);
        const IntegrationOutcome &o = r.integrations.first();
        QVERIFY(!o.succeeded());
        QCOMPARE(o.files.size(), 0);
        QCOMPARE(entries(out), QStringList());
        QVERIFY2(o.error.contains(QStringLiteral("historico_neogrid_arquivo"), Qt::CaseInsensitive),
                 qPrintable(o.error));
        const QList<HistoryRow> h = history();
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.first().message.toString(), o.error);
        QCOMPARE(m_rec.infos, QStringList());
        QCOMPARE(m_rec.errors.size(), 1);
    }

    // Never replace another integration's file: NeoGrid names take the
    // company's first two digits, so companies 123 and 12 both write
    // 12_KVD_*. In a later run, the second of them in a shared folder
    // (however spelled) fails before anything is published, naming the
    // other integration and the file. A name whose file is gone replaces
    // nothing, and another folder is no concern.
    //
    // Mended: a folder is its directory (device and inode), not its path
    // text: a bind mount of the folder, and a link the first used and that
    // was removed since, meet it too (both printed OK and the second
    // replaced the first's files).
    void otherIntegrationsFilesAreKept_data()
    {
        QTest::addColumn<QString>("firstFolder");
        QTest::addColumn<QString>("secondFolder");
        QTest::addColumn<bool>("taken");   // the first's files were taken away
        QTest::addColumn<bool>("fails");
        const QString out = QStringLiteral("out");
        QTest::newRow("same folder") << out << out << false << true;
        QTest::newRow("same folder with a closing separator") << out << QStringLiteral("out/") << false << true;
        QTest::newRow("same folder through a link") << out << QStringLiteral("alias") << false << true;
        QTest::newRow("same folder through ..") << out << QStringLiteral("elsewhere/../out") << false << true;
        QTest::newRow("same folder through a bind mount") << out << QStringLiteral("mounted") << false << true;
        QTest::newRow("a link the first used, removed since")
            << QStringLiteral("alias") << QStringLiteral("out") << false << true;
        QTest::newRow("same folder, the files taken away") << out << out << true << false;
        QTest::newRow("another folder") << out << QStringLiteral("elsewhere") << false << false;
    }
    void otherIntegrationsFilesAreKept()
    {
        QFETCH(QString, firstFolder);
        QFETCH(QString, secondFolder);
        QFETCH(bool, taken);
        QFETCH(bool, fails);
        const QString out = folder(QStringLiteral("out"));
        folder(QStringLiteral("elsewhere"));
        const QString alias = QDir(m_out->path()).filePath(QStringLiteral("alias"));
        QVERIFY(QFile::link(out, alias));
        std::unique_ptr<ScratchMount> bind;
        if (secondFolder == QLatin1String("mounted")) {
            bind = std::make_unique<ScratchMount>(out, QDir(m_out->path()).filePath(secondFolder));
            if (!bind->mounted)
                QSKIP("a bind mount needs root (CAP_SYS_ADMIN), which this test does not have");
        }
        addIntegration(5, 123, QDir(m_out->path()).filePath(firstFolder));
        addIntegration(6, 12, QDir(m_out->path()).filePath(secondFolder));
        {
            TF_IntegracaoNeoGridDataModule dm(m_db->admin());
            QVERIFY2(run(dm, 5).allSucceeded(), "the first company");
        }
        if (firstFolder == QLatin1String("alias"))
            QVERIFY(QFile::remove(alias));
        if (taken)
            for (const QString &name : entries(out))
                QVERIFY(QFile::remove(QDir(out).filePath(name)));
        const QMap<QString, QByteArray> before = snapshot(out);

        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 6);
        QCOMPARE(r.integrations.size(), 1);
        const IntegrationOutcome &o = r.integrations.first();
        if (!fails) {
            QVERIFY2(o.succeeded(), qPrintable(o.error));
            QCOMPARE(o.files.size(), 5);
            return;
        }
        QVERIFY2(o.error.startsWith(QStringLiteral("Erro: O arquivo ")), qPrintable(o.error));
        QVERIFY2(o.error.contains(QStringLiteral("12_KVD_CADPROD_20240331.txt")), qPrintable(o.error));
        QVERIFY2(o.error.contains(QStringLiteral("integração 5 (empresa 123)")), qPrintable(o.error));
        QVERIFY2(o.error.contains(QStringLiteral("integração 6 (empresa 12)")), qPrintable(o.error));
        QCOMPARE(o.files.size(), 0);
        QCOMPARE(snapshot(out), before);
        QCOMPARE(history().last().message.toString(), o.error);
    }

    // The folder against the last set its integration published: unchanged,
    // changed (bytes differ, or no longer a plain file), missing, and files
    // of the integration's own names that are not in the set (unknown).
    // Other names, and another integration's files, are not its concern.
    void verifyAgainstTheLastSet_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");   // the files that do not match
        QTest::newRow("untouched") << QStringLiteral("none") << QStringList();
        QTest::newRow("one byte edited") << QStringLiteral("edit")
                                         << QStringList{QStringLiteral("changed 01_KVD_SELLOUT_20240331.txt")};
        QTest::newRow("one byte added") << QStringLiteral("append")
                                        << QStringList{QStringLiteral("changed 01_KVD_SELLOUT_20240331.txt")};
        QTest::newRow("removed") << QStringLiteral("remove")
                                 << QStringList{QStringLiteral("missing 01_KVD_PDVS_20240331.txt")};
        QTest::newRow("a link in its place")
            << QStringLiteral("link") << QStringList{QStringLiteral("changed 01_KVD_CADPROD_20240331.txt")};
        QTest::newRow("an earlier period's file")
            << QStringLiteral("older") << QStringList{QStringLiteral("unknown 01_KVD_SELLOUT_20240229.txt")};
        QTest::newRow("other names in the folder") << QStringLiteral("others") << QStringList();
        QTest::newRow("another integration's set of its names") << QStringLiteral("neighbour") << QStringList();
        QTest::newRow("an older run of its own, then a failed one") << QStringLiteral("rerun") << QStringList();
    }
    void verifyAgainstTheLastSet()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        const QString out = folder(QStringLiteral("out"));
        QDir dir(out);
        addIntegration(1, 1, out);
        // Has the same company and folder as integration 1, and so the same names for the same
        // period. It publishes in the "neighbour" row alone.
        addIntegration(2, 1, out);
        // Without products it is never selected by a run, but it is active, so checking all
        // integrations still has to list it.
        addIntegration(3, 2, folder(QStringLiteral("never")), QStringLiteral("N"), {}, 1, false);
        {
            TF_IntegracaoNeoGridDataModule dm(m_db->admin());
            QVERIFY2(run(dm, 1).allSucceeded(), "the set");
        }
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        if (change == QLatin1String("edit")) {
            QByteArray bytes = readAll(dir.filePath(QStringLiteral("01_KVD_SELLOUT_20240331.txt")));
            // Flips one bit just behind the three bytes of the byte order mark. The size stays the
            // same, so a comparison of sizes would miss it and the content has to be checked.
            bytes[5] = char(bytes[5] ^ 1);
            write(QStringLiteral("01_KVD_SELLOUT_20240331.txt"), bytes);
        } else if (change == QLatin1String("append")) {
            write(QStringLiteral("01_KVD_SELLOUT_20240331.txt"),
                  readAll(dir.filePath(QStringLiteral("01_KVD_SELLOUT_20240331.txt"))) + ' ');
        } else if (change == QLatin1String("remove")) {
            QVERIFY(dir.remove(QStringLiteral("01_KVD_PDVS_20240331.txt")));
        } else if (change == QLatin1String("link")) {
            const QString real = QDir(m_out->path()).filePath(QStringLiteral("real"));
            // The file moves out of the folder and a link to it takes its place. Reading through
            // the link gives the recorded bytes, yet the entry must count as changed because it is
            // no longer a plain file.
            QVERIFY(QFile::rename(dir.filePath(QStringLiteral("01_KVD_CADPROD_20240331.txt")), real));
            QVERIFY(QFile::link(real, dir.filePath(QStringLiteral("01_KVD_CADPROD_20240331.txt"))));
        } else if (change == QLatin1String("older")) {
            write(QStringLiteral("01_KVD_SELLOUT_20240229.txt"), "older\r\n");
        } else if (change == QLatin1String("others")) {
            // None of the three names is one that integration 1 would write: no pattern at all,
            // another company's prefix, and the Mtrix form.
            write(QStringLiteral("LEIAME.txt"), "x");
            write(QStringLiteral("05_KVD_SELLOUT_20240331.txt"), "x");
            write(QStringLiteral("VENDAS1403202415304555845.TXT"), "x");
        } else if (change == QLatin1String("neighbour")) {
            // Integration 2, of the same company, publishes February's set there.
            TF_IntegracaoNeoGridDataModule dm(m_db->admin());
            dm.setReporter(&m_rec);
            // The files end in 20240229 and carry the prefix 01, so by name they could be old
            // files of integration 1. They must not be reported as unknown, because integration 2
            // is recorded as their publisher.
            QVERIFY(dm.gerar_arquivos(2, QDate(2024, 2, 1), QDate(2024, 2, 29), true, false).allSucceeded());
        } else if (change == QLatin1String("rerun")) {
            // A later run that fails leaves the set it did not replace as the last.
            TF_IntegracaoNeoGridDataModule dm(m_db->admin());
            QVERIFY(run(dm, 1).allSucceeded());
            // The second run has replaced the set, and the third fails in its second file and
            // publishes nothing. The set to check against is then that of the second run, and it
            // must match.
            ExportFile::failWriteInFile(2);
            QVERIFY(!run(dm, 1).allSucceeded());
        }

        const QList<Manifest::VerifiedSet> sets = Manifest::verify(m_db->admin(), 1);
        QCOMPARE(sets.size(), 1);
        const Manifest::VerifiedSet &set = sets.first();
        QCOMPARE(set.integration, 1);
        QCOMPARE(set.folder, out);
        QStringList found;
        int unchanged = 0;
        for (const Manifest::VerifiedFile &f : set.files) {
            // Indexed by the state's value, so the texts have to stay in the order of the
            // enumeration in VerifiedFile.
            static const char *states[] = {"unchanged", "changed", "missing", "unknown"};
            QCOMPARE(QFileInfo(f.path).path(), out);
            if (f.state == Manifest::VerifiedFile::Unchanged)
                ++unchanged;
            else
                found << QLatin1String(states[f.state]) + u' ' + QFileInfo(f.path).fileName();
        }
        QCOMPARE(found, expected);
        // A changed or missing file is one of the five in the set and lowers the count. An unknown
        // one comes on top, so with an earlier period's file all five are still unchanged.
        QCOMPARE(unchanged, 5 - int(expected.filter(QRegularExpression(QStringLiteral("^(changed|missing)"))).size()));
        QCOMPARE(set.matches(), expected.isEmpty());
        const QStringList report = Manifest::report(sets);
        QVERIFY2(report.last().startsWith(expected.isEmpty() ? QStringLiteral("OK:") : QStringLiteral("FAILED:")),
                 qPrintable(report.join(u'\n')));
        // section() cuts off the state word and leaves the file name, which has to appear in
        // exactly one line of the report.
        for (const QString &line : expected)
            QVERIFY2(report.filter(line.section(u' ', 1)).size() == 1, qPrintable(report.join(u'\n')));

        // Every active integration: one that never published has nothing to check.
        const QList<Manifest::VerifiedSet> all = Manifest::verify(m_db->admin(), 0);
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.last().integration, 3);
        // Key 0 stands for "nothing published yet". Such an entry has no files to compare and
        // therefore counts as matching.
        QCOMPARE(all.last().historyId, 0.0);
        QVERIFY(all.last().matches());
    }

    // A folder that depends on where the process started, or a Mtrix tag
    // that is not a plain part of a file name, fails the integration before
    // any file, naming the folder or the tag as stored; nothing is written
    // anywhere. NeoGrid names do not use the tag.
    void refusedFolderOrTag_data()
    {
        QTest::addColumn<QString>("stored");   // the folder; "." for the test's own
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("error");   // empty: the run succeeds
        // Just the beginning of the message is given, because the test compares with startsWith().
        // The %1 is filled with the text exactly as it is stored.
        const QString relative =
            QStringLiteral("Erro: A pasta de arquivos da integração 7 não é um caminho absoluto: %1");
        const QString tag = QStringLiteral("Erro: A sigla de nome de arquivo \"%1\" da integração 7 não serve");
        QTest::newRow("relative folder") << "rel/out"
                                         << "N"
                                         << "" << relative.arg(QStringLiteral("rel/out"));
        QTest::newRow("relative folder from here") << "./out"
                                                   << "Mv11"
                                                   << "AB" << relative.arg(QStringLiteral("./out"));
        QTest::newRow("home shorthand") << "~/out"
                                        << "N"
                                        << "" << relative.arg(QStringLiteral("~/out"));
        QTest::newRow("tag out of the folder") << "."
                                               << "Mv11"
                                               << "/../../evil" << tag.arg(QStringLiteral("/../../evil"));
        QTest::newRow("tag with a slash") << "."
                                          << "Mv11"
                                          << "A/B" << tag.arg(QStringLiteral("A/B"));
        QTest::newRow("tag with a backslash") << "."
                                              << "Mv11"
                                              << "A\\B" << tag.arg(QStringLiteral("A\\B"));
        QTest::newRow("tag ..") << "."
                                << "Mv11"
                                << ".." << tag.arg(QStringLiteral(".."));
        QTest::newRow("tag .") << "."
                               << "Mv11"
                               << "." << tag.arg(QStringLiteral("."));
        // A line break in the tag could split a message or a report into two lines, the second of
        // which might read like a result of its own.
        QTest::newRow("tag with a line feed") << "."
                                              << "Mv11"
                                              << "A\nOK" << tag.arg(QStringLiteral("A\nOK"));
        QTest::newRow("tag with a tab") << "."
                                        << "Mv11"
                                        << "A\tB" << tag.arg(QStringLiteral("A\tB"));
        QTest::newRow("NeoGrid ignores the tag") << "."
                                                 << "N"
                                                 << "/../../evil"
                                                 << "";
        // Dots and blanks inside a longer tag are allowed. What the rows above refuse are the bare
        // names "." and "..", separators and control characters.
        QTest::newRow("tag with dots and a blank") << "."
                                                   << "Mv11"
                                                   << "A. B.."
                                                   << "";
    }
    void refusedFolderOrTag()
    {
        QFETCH(QString, stored);
        QFETCH(QString, layout);
        QFETCH(QString, tag);
        QFETCH(QString, error);
        // The run starts two folders below "work", so a relative path, or one that climbs a level,
        // would leave an entry in one of the folders that are listed at the end.
        const QString work = folder(QStringLiteral("work/a/b"));
        const QString out = folder(QStringLiteral("out"));
        addIntegration(7, 1, stored == QLatin1String(".") ? out : stored, layout, tag);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const RunOutcome r = run(dm, 7);
        QDir::setCurrent(before);

        QCOMPARE(r.integrations.size(), 1);
        const IntegrationOutcome &o = r.integrations.first();
        if (error.isEmpty()) {
            QVERIFY2(o.succeeded(), qPrintable(o.error));
            QCOMPARE(entries(out).size(), 5);
            return;
        }
        QVERIFY2(o.error.startsWith(error), qPrintable(o.error));
        QCOMPARE(entries(out), QStringList());
        QCOMPARE(entries(QDir(m_out->path()).filePath(QStringLiteral("work"))), QStringList{QStringLiteral("a")});
        QCOMPARE(entries(work), QStringList());
        QCOMPARE(history().first().message.toString(), o.error);
    }

    // A layout's file has every piece: its queries (the data module reads
    // them as it is made, and a missing one raises) and an expected file; and
    // each file's name, made from the selection's parts, is one the manifest
    // knows as the integration's.
    void everyLayoutFileHasItsPieces()
    {
        addIntegration(1, 1, folder(QStringLiteral("n")));
        addIntegration(2, 2, folder(QStringLiteral("m")), QStringLiteral("Mv11"), QStringLiteral("AB"));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        Query &s = dm.Q_EmpresaSelecionada;
        s.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(0);
        s.paramByName(QStringLiteral("data_final")).setAsDate(kDataFinal);
        s.open();
        QCOMPARE(s.recordCount(), 2);
        for (const ExportLayout *layout : exportLayouts()) {
            const QString kindOfFolder = layout->namesCarryClock ? QStringLiteral("mtrix") : QStringLiteral("neogrid");
            const QStringList expected = QDir(QStringLiteral(EXPECTED_DIR "/") + kindOfFolder).entryList(QDir::Files);
            s.first();
            // The integration of this layout.
            while (!s.eof()
                   && isNeoGrid(s.fieldByName(QStringLiteral("layout_integracao")).asString())
                       == layout->namesCarryClock)
                s.next();
            QVERIFY2(!s.eof(), layout->code);
            for (const ExportFileLayout &f : layout->files) {
                const QString kind = QString::fromLatin1(f.kind);
                const QString name = dm.selectedNames(*layout, {&f}).first();
                QVERIFY2(layout
                             ->namePattern(s.fieldByName(QStringLiteral("codigo_empresa")).asInteger(),
                                           s.fieldByName(QStringLiteral("sigla_nome_arquivo")).asString())
                             .match(name)
                             .hasMatch(),
                         qPrintable(name));
                QVERIFY2(!expected.filter(QRegularExpression(QStringLiteral("(^|_)%1[._]").arg(kind))).isEmpty(),
                         qPrintable(QStringLiteral("no expected %1 file in %2").arg(kind, kindOfFolder)));
            }
        }
    }

    // A selection that does not give a part of the names fails its
    // integration, naming the column, and writes nothing.
    void missingNameColumnFailsLoudly_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("date") << "data_nome_arquivo";
        QTest::newRow("clock") << "hora_nome_arquivo";
    }
    void missingNameColumnFailsLoudly()
    {
        QFETCH(QString, column);
        const QString out = folder(QStringLiteral("out"));
        addIntegration(1, 1, out);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const QString sql = dm.Q_EmpresaSelecionada.sqlText();
        const QRegularExpression alias(QStringLiteral("\\b%1\\b").arg(column));
        QCOMPARE(sql.count(alias), 1);
        dm.Q_EmpresaSelecionada.setSql(QString(sql).replace(alias, column + QStringLiteral("_gone")));
        const RunOutcome r = run(dm, 0);
        QCOMPARE(r.integrations.size(), 1);
        QVERIFY2(r.integrations.first().error.startsWith(QLatin1String("Erro: "))
                     && r.integrations.first().error.contains(QStringLiteral("'%1' not found").arg(column)),
                 qPrintable(r.integrations.first().error));
        QCOMPARE(entries(out), QStringList());
        QCOMPARE(history().size(), 1);
    }

    void selectionFailureReachesTheCaller()
    {
        const QString out = folder(QStringLiteral("out"));
        addIntegration(1, 1, out);
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        dm.Q_EmpresaSelecionada.setSql(QStringLiteral("select codigo_empresa from orbex_ven.tabela_inexistente"
                                                      " where 0 = :id_integracao_neogrid and :data_final is not null"));
        try {
            run(dm, 0);
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.sql().contains(QLatin1String("tabela_inexistente")), qPrintable(e.sql()));
            QVERIFY2(!e.message().isEmpty(), "the database's message is lost");
        }
        QCOMPARE(history().size(), 0);
        QCOMPARE(entries(out), QStringList());
        QCOMPARE(m_rec.started, QList<int>());
        QCOMPARE(m_rec.infos, QStringList());
        QCOMPARE(m_rec.errors, QStringList());
    }

    // A folder that another run holds: this run waits, then fails that
    // integration alone, writing nothing there.
    void busyFolder()
    {
        const QString busy = folder(QStringLiteral("busy"));
        addIntegration(1, 1, busy);
        addIntegration(2, 2, folder(QStringLiteral("free")));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        dm.setFolderLockTimeout(200);
        RunOutcome r;
        {
            FolderLock other(busy, 0);
            r = run(dm, 0);
        }
        QCOMPARE(m_rec.waitedForFolder, QList<int>{1});
        QCOMPARE(r.integrations.size(), 2);
        const IntegrationOutcome &held = r.integrations[0];
        QCOMPARE(held.id, 1);
        QVERIFY2(held.error.startsWith(QStringLiteral("Erro: ")) && held.error.contains(QDir::toNativeSeparators(busy)),
                 qPrintable(held.error));
        QVERIFY(held.files.isEmpty());
        QCOMPARE(entries(busy), QStringList());
        QVERIFY2(r.integrations[1].succeeded(), qPrintable(r.integrations[1].error));
        QCOMPARE(r.integrations[1].files.size(), 5);

        const QList<HistoryRow> h = history();
        QCOMPARE(h.size(), 2);
        QCOMPARE(h.first().message.toString(), held.error);
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY(m_rec.errors.first().contains(held.error));
    }
};

QTEST_GUILESS_MAIN(TestExportRun)
#include "tst_exportrun.moc"
