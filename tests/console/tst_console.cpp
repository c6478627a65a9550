// The console over a fixture database, driven through its widgets: the whole
// road from a new integration to its exported files, the company filter, the
// supplier check, the editor's child rows and the period screen.
#include "console/dateedit.h"
#include "console/dbcontrols.h"
#include "console/gridcolumns.h"
#include "console/integracaoneogridunilever.h"
#include "console/integracaoneogridunileverdetalhe.h"
#include "console/integracaoneogridunileverperiodoselecionado.h"
#include "consoletest.h"
#include "windowsteps.h"
#include "console/integracaoregras.h"
#include "console/runprogress.h"
#include "export/folderlock.h"
#include "export/interruption.h"
#include "export/exportrun.h"
#include "framework/dbedit.h"
#include "framework/grids.h"
#include "framework/pesquisaglobalxe.h"
#include "session/formatsettings.h"
#include "export/integracaoneogriddatamodule.h"
#include <QFocusFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QContextMenuEvent>
#include <QTabBar>
#include "framework/appsupport.h"
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QToolButton>

using namespace console;

namespace {

// Tests compare this text whole, so the space after the exclamation mark counts. It holds UTF-8
// bytes with accented letters, which is why its users turn it into a QString through fromUtf8.
const char kInativo[] = "Atenção! Esse Fornecedor encontra-se inativo no Sistema. Verificar o Cadastro de Entidades! ";

// Answers the next lookup: types the text into its search box and presses
// Enter; a search that finds exactly one row closes the dialog with it.
void lookupPicks(const QString &text)
{
    // This arms a handler and returns at once, so it has to be called before the click or key that
    // opens the lookup. The text is captured by value because the lambda runs after this function
    // has ended.
    whenModal<TF_PesquisaGlobalXE>([text](TF_PesquisaGlobalXE *d) {
        // Selecting what the box holds first makes the typed text replace it instead of being
        // added to it.
        control<QLineEdit>(d, "Word_Search")->selectAll();
        QTest::keyClicks(control<QLineEdit>(d, "Word_Search"), text);
        QTest::keyClick(control<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
        // A dialog still on screen after Enter means that the search matched no row or several.
        if (d->isVisible()) {
            // qFail is called directly rather than through QVERIFY, because the macro would return
            // from the lambda and skip the reject below.
            QTest::qFail(qPrintable(QStringLiteral("the lookup did not find exactly one row for %1").arg(text)),
                         __FILE__, __LINE__);
            // The dialog is modal, so leaving it open would keep the click that opened it from
            // returning. Rejecting it lets the failed test run on to its end.
            d->reject();
        }
    });
}

// Runs `action` on the modal window of class W (see whenModal) and then
// sets `done`: a command's Alt key clicks its button only after a moment, so
// the test waits for `done`, not for the key to return.
template <typename W>
void whenModalThen(bool &done, std::function<void(W *)> action)
{
    // The flag is cleared here so that one variable can serve several dialogs in a row, as in
    // listKeepsItsRow, where a value left by the first editor would end the second wait too early.
    done = false;
    // The flag is captured by reference and has to outlive the dialog; the action is copied. A
    // failing check inside the action returns from the action alone, so the flag is still set and
    // the outer wait ends without running into its timeout.
    whenModal<W>([&done, action](W *w) {
        action(w);
        done = true;
    });
}

// Closes the next lookup with its cancel button, so that the caller gets no row. Like lookupPicks
// it has to be armed before the lookup opens.
void lookupCancels()
{
    whenModal<TF_PesquisaGlobalXE>(
        [](TF_PesquisaGlobalXE *d) { QTest::mouseClick(control<TCommandButton>(d, "B_Cancela"), Qt::LeftButton); });
}

// Clicks a button after making sure that a person could do so. Without that check a click on a
// hidden or disabled button would have no effect, and the test would fail later, away from the
// cause.
void click(QAbstractButton *b)
{
    // The object name is the failure text, which tells which button was not ready. The macro
    // returns from this helper, so the caller carries on after a failure.
    QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(b->objectName()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks a cell of a grid (which also makes its row current).
void clickCell(DataGrid *grid, int row, int column)
{
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the grid itself. A cell without a valid rectangle fails here instead of being clicked
    // at a meaningless point.
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QVERIFY2(r.isValid(), "cell not shown");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// The grid's row whose field holds the value.
int rowOf(DataGrid *grid, const QString &field, const QVariant &value)
{
    // The search runs over the data set, yet callers use the result as a row of the grid, so the
    // helper relies on the grid showing its rows in data set order.
    Query *q = grid->dataSet();
    const int column = q->fieldByName(field).index();
    // Values are compared as text, so the integer 901 matches whichever numeric type the database
    // driver delivers. The first match wins.
    for (int r = 0; r < q->visibleRowCount(); ++r)
        if (q->valueAt(r, column).toString() == value.toString())
            return r;
    // Callers that depend on a hit have to check for -1, as wholeRoad does, or let clickCell
    // reject the row.
    return -1;
}

// Clicks the supplier cell of the list's row for that integration.
void selectIntegration(QWidget *list, int id)
{
    // The column is found by its field name and not by a fixed position, so the click stays on the
    // supplier's name if the columns are arranged differently.
    auto *grid = control<TcxGrid>(list, "cxGridDBTV");
    clickCell(grid, rowOf(grid, QStringLiteral("ID_INTEGRACAO_NEOGRID"), id),
              control<GridColumns>(list, "cxGridDBTVColumns")->gridColumn(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")));
}

// A grid's rows as its columns show them, one text per row.
QStringList shownRows(DataGrid *grid, const GridColumns *columns)
{
    // The texts come from the column definitions, so they are the formatted values a user reads
    // and not the raw fields. Cells are joined with a bar; an empty cell leaves two bars side by
    // side, as in "14|ZETA COMERCIO LTDA||0".
    QStringList rows;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        QStringList cells;
        for (const GridColumn &c : columns->columns())
            cells << columns->displayText(r, c.field);
        rows << cells.join(u'|');
    }
    return rows;
}

// Picks an entry of a lookup combo box as a person does: F4 opens the list,
// `steps` arrow keys move in it (negative: up), Enter takes the entry; with
// `escape` the list is closed by Esc instead. The close-up runs after the loop
// is back, so the events are processed.
void pickEntry(TDBLookupComboBox *combo, int steps, bool escape = false)
{
    // F4 goes to the combo box, so it takes the focus first.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView *list = combo->view();
    // The popup's view is polled until it shows, because arrow keys sent before that would not
    // reach an open list.
    QTRY_VERIFY(list->isVisible());
    // Callers pass the target index minus the current index: from entry 2 to entry 0 gives -2,
    // which sends two Up keys. A value of 0 sends no arrow, and Enter then confirms the entry that
    // is already current.
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, escape ? Qt::Key_Escape : Qt::Key_Return);
    // The list has to be gone before the events are processed, since the close-up handler that
    // callers depend on runs after that.
    QTRY_VERIFY(!list->isVisible());
    QCoreApplication::processEvents();
}

// The list with its close-up handler counted: the company each run saw.
class CountingList : public TF_IntegracaoNeoGridUnilever
{
public:
    using TF_IntegracaoNeoGridUnilever::TF_IntegracaoNeoGridUnilever;
    // Holds the companies and not a mere count, so that companyCloseUpOncePerPick can also tell
    // whether a run came after the pick, seeing the new company, or before it.
    QList<int> closeUps;
    void DBLookupComboBox1CloseUp(QObject *Sender) override
    {
        // The company is noted before the base handler runs, so it is the state in which the
        // handler was entered and not one the handler produced.
        closeUps << empresaSelecionada();
        TF_IntegracaoNeoGridUnilever::DBLookupComboBox1CloseUp(Sender);
    }
};

}   // namespace

// Qt Test runs the private slots of this class as tests, once for each row that the slot of the
// same name with the suffix _data defines. A test calls start() for a fresh database, recorder and
// output folder, arms its dialog handlers, and then presses the button that opens the dialog.
// Checks read both the widgets and the stored rows. cleanup() drops the fixture after each test,
// so tests do not depend on one another's data.
class TestConsole : public QObject
{
    Q_OBJECT

    std::unique_ptr<console::Module> m_module;
    // Stands in for the message boxes. A test sets its answers (confirmAnswer, askAnswer,
    // folderAnswer) before the action that raises a question, and afterwards reads the recorded
    // texts by kind: information, warning, error, confirm or ask.
    std::unique_ptr<RecordingInteraction> m_ui;
    // The root of the exported files of one test. QTemporaryDir deletes the folder with its
    // contents when the pointer is reset.
    std::unique_ptr<QTemporaryDir> m_out;

    // Builds the fixture of one test. It is called by the test and not from init(), because
    // companyFilter has to pass its own default company.
    void start(const QString &defaultCompany = QStringLiteral("1"))
    {
        m_module = std::make_unique<console::Module>(defaultCompany);
        m_ui = std::make_unique<RecordingInteraction>();
        // A fixed clock makes results that depend on today repeatable: periodChecks expects the
        // date field's today button to give exactly this day.
        m_ui->clock = clock(2024, 4, 2);
        m_out = std::make_unique<QTemporaryDir>();
        // The fixture's integrations write into folders of this test's own,
        // which exist: a store asks before it creates a missing one.
        Query q(&m_module->db->admin());
        // The statement swaps the root of the stored paths and keeps what follows it, so
        // integration 901 ends up with the folder saida_901 under the temporary directory.
        q.setSql(QStringLiteral("update orbex_ven.integracao_neogrid"
                                " set integracao_neogrid_caminho = replace(integracao_neogrid_caminho, :de, :para)"));
        q.paramByName(QStringLiteral("de")).setAsString(QStringLiteral("/srv/orbex-teste"));
        q.paramByName(QStringLiteral("para")).setAsString(m_out->path());
        q.execSql();
        // These are the folders of the four integrations in the fixture. Creating them up front
        // keeps the question about a missing folder out of tests that are about something else.
        for (const char *f : {"saida_901", "saida_902", "saida_903", "saida_904"})
            folder(QLatin1String(f));
    }

    // Opens the list screen. The caller owns it, so the screen goes when the returned pointer
    // leaves the test's scope, which is before cleanup() takes the module away.
    std::unique_ptr<TF_IntegracaoNeoGridUnilever> openList()
    {
        auto list = createForm<TF_IntegracaoNeoGridUnilever>(m_module->library());
        list->show();
        // Clicks and focus checks need a window that is really on screen. A failed wait gives a
        // warning, since the QVERIFY macros contain a bare return and cannot be used in a function
        // that returns a value.
        if (!QTest::qWaitForWindowExposed(list.get()))
            qWarning("console list not exposed");
        return list;
    }

    // Opens the period screen by itself, without the editor that normally leads to it. It is shown
    // with show(), so the test keeps control and needs no modal handler for it.
    std::unique_ptr<TF_IntegracaoNeoGridUnileverPeriodoSelecionado> openPeriod(int id)
    {
        auto p = createForm<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(m_module->library());
        // The key goes in before show(), so that the screen opens with this integration chosen,
        // which periodChecks asserts. The key 0 stands for all integrations.
        p->vid_integracao_neogrid = id;
        p->show();
        if (!QTest::qWaitForWindowExposed(p.get()))
            qWarning("period screen not exposed");
        // The dates are set after show(), so they replace whatever the screen fills in on opening.
        // Tests count on this whole month: its last day appears as 20240331 in the names of the
        // exported files.
        control<TcxDateEdit>(p, "cxDateEditInicial")->setDate(QDate(2024, 3, 1));
        control<TcxDateEdit>(p, "cxDateEditFinal")->setDate(QDate(2024, 3, 31));
        return p;
    }

    // Gives the full path of a folder of this test and makes sure it exists. mkpath also succeeds
    // for an existing folder, so tests call it again just to build the expected path. start() must
    // have run, since the path hangs from m_out.
    QString folder(const QString &name)
    {
        QString path = QDir(m_out->path()).filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // Writes the folder straight into the table, past the checks that the editor makes on storing.
    // periodShowsRunError relies on that to give an integration a folder that cannot be created.
    // Call it before opening a screen that reads the row.
    void setFolder(int id, const QString &path)
    {
        Query q(&m_module->db->admin());
        q.setSql(QStringLiteral("update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = :p"
                                " where id_integracao_neogrid = :id"));
        q.paramByName(QStringLiteral("p")).setAsString(path);
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.execSql();
    }

    // Counts the history over all integrations. A run adds one row for each integration it starts,
    // so 0 proves that no integration was started, and a run over two integrations gives 2.
    int historyRows() { return m_module->count(QStringLiteral("select count(*) from orbex_ven.historico_neogrid")); }

    // Lives as long as the test object, unlike m_out, because the environment variable that points
    // to it is set once for all tests.
    QTemporaryDir m_state;
    // Reads the publication journal for one history key. The states that matter here are PUBLICADO
    // after a normal run, PUBLICANDO for a set whose publishing was under way, CONCLUIDO for one
    // that a later run finished and DESFEITO for one that was undone.
    QString journalState(int historyKey)
    {
        return m_module
            ->value(QStringLiteral("select situacao from orbex_ven.publicacao_neogrid where id_historico_neogrid = %1")
                        .arg(historyKey))
            .toString();
    }

private slots:
    void initTestCase()
    {
        // The folder locks go under a state folder of the test's own.
        QVERIFY(m_state.isValid());
        // Set before the first test creates a module, so that no run uses another state folder.
        // encodeName turns the path into the bytes that the file system expects.
        qputenv("ORBEX_STATE_DIR", QFile::encodeName(m_state.path()));
    }
    // Qt Test calls this before each test and each data row, so the requirement is applied ahead
    // of the start() call in the test.
    void init() { ORBEX_REQUIRE_BACKEND(); }

    // A console run is the command line's run: its set is journalled before
    // its files and marked published after, and a set an earlier run left
    // half published in its folder (killed after its renames) is finished
    // first and recorded so.
    void consoleRunIsJournalledAndRecovers()
    {
        start();
        const QString out = folder(QStringLiteral("a"));
        setFolder(901, out);
        // One complete run through the screen, its confirmation answered by the recorder. It is
        // used twice, before and after the simulated interruption, so both sets go the same way.
        const auto exportFromScreen = [&] {
            auto p = openPeriod(901);
            // On the period screen the button named B_Sair starts the export, while on the editor
            // the button of that name leaves. Keep this in mind when reading the tests that use
            // both screens.
            click(control<TCommandButton>(p, "B_Sair"));
            // A closed screen is the sign that the run went through; periodRunFails shows that it
            // stays open when the run cannot start.
            QVERIFY(!p->isVisible());
        };
        exportFromScreen();
        QCOMPARE(m_ui->texts(QStringLiteral("information")).size(), 1);
        // The newest history row has the highest key, so the maximum identifies the run that has
        // just ended.
        const int first =
            m_module->count(QStringLiteral("select max(id_historico_neogrid) from orbex_ven.historico_neogrid"));
        QCOMPARE(journalState(first), QStringLiteral("PUBLICADO"));

        // As a run killed after its last rename leaves it: still being published, its staging there.
        const QString staging = QStringLiteral(".orbex-staging.test.1.AbCdEf");
        // The first set already lies in the folder under its final names. Adding an empty staging
        // folder and setting the journal back is therefore enough to imitate a run that stopped
        // between its last rename and its final bookkeeping.
        QVERIFY(QDir(out).mkdir(staging));
        QVERIFY(
            QFile::setPermissions(QDir(out).filePath(staging), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The journal row names the staging folder, so the next run has both the open state and
        // the folder it belongs to.
        m_module->db->exec(QStringLiteral("update orbex_ven.publicacao_neogrid set situacao = 'PUBLICANDO', "
                                          "pasta_preparo = '%1' where id_historico_neogrid = %2")
                               .arg(staging)
                               .arg(first));
        exportFromScreen();
        QCOMPARE(m_ui->texts(QStringLiteral("information")).size(), 2);
        const int second =
            m_module->count(QStringLiteral("select max(id_historico_neogrid) from orbex_ven.historico_neogrid"));
        // Consecutive keys show that finishing the first set took no history row of its own: it
        // changed the first set's journal entry, and just the new run added a row.
        QCOMPARE(second, first + 1);
        // The two states keep the sets apart: the first was finished by a later run, the second
        // was published by its own.
        QCOMPARE(journalState(first), QStringLiteral("CONCLUIDO"));
        QCOMPARE(journalState(second), QStringLiteral("PUBLICADO"));
        // The staging name starts with a dot, so QDir::Hidden is needed; without it a staging
        // folder left behind would not be listed and the check would pass.
        QCOMPARE(QDir(out).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Runs after each test, including one that failed. The recorder goes first, then the module,
    // and the output folder last, so the files are removed when nothing of the fixture uses them
    // any more. Resetting an empty pointer does nothing, which covers a test that stopped before
    // start().
    void cleanup()
    {
        m_ui.reset();
        m_module.reset();
        m_out.reset();
    }

    // A new integration from "&Novo" to its files on disk, asserting the
    // stored rows at each step.
    void wholeRoad()
    {
        start();
        const QString out = folder(QStringLiteral("saida"));
        // The folder button takes this answer in place of a dialog. The folder exists already, so
        // no question about creating it comes up on this road.
        m_ui->folderAnswer = out;
        // An older run of the integration about to be made (key 1), under a
        // key below the sequence's next value, as every stored key is.
        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.historico_neogrid (id_historico_neogrid, id_integracao_neogrid, codigo_empresa,"
            " data_integracao, data_inicial, data_final, automatico, caminho_arquivos)"
            " values (0, 1, 1, '2024-02-01 08:00:00', '2024-01-01', '2024-01-31', 1, 'antiga')"));
        auto list = openList();
        // The filter opens on company 1, the default that start() passes, and the new integration
        // is stored under that company further down.
        QCOMPARE(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->keyValue().toInt(), 1);

        // 1-5: "&Novo", supplier, folder, two products, a branch, one product off, "&Grava".
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "tbProdutos"));
            QCOMPARE(ed->MainTable->state(), Query::State::Insert);
            // The key is drawn when the new row is begun and not when it is stored: it reads 1
            // here, while the table has no such row until the first product is added.
            QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 1);
            // A new integration starts as layout N and active, so saving it without touching these
            // controls gives an integration that the run picks up.
            QCOMPARE(control<TDBRadioGroup>(ed, "cxDBRadioGroupLayout")->value(), QStringLiteral("N"));
            QVERIFY(control<TDBCheckBox>(ed, "DBCheckBox1")->isChecked());

            control<TDBEdit>(ed, "DBEditFornecedor")->setFocus();
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditFornecedor"), QStringLiteral("10"));
            // Leaving the field is what triggers the supplier check. Tab is used, because setting
            // the text alone would not bring the supplier's name up beside it.
            QTest::keyClick(control<TDBEdit>(ed, "DBEditFornecedor"), Qt::Key_Tab);
            QCOMPARE(control<TDBText>(ed, "DBText1")->text(), QStringLiteral("FORNECEDOR GAMA LTDA"));
            QVERIFY(m_ui->messages.isEmpty());
            // The upper fields in their tab order; Enter moves on as Tab does.
            QCOMPARE(QApplication::focusWidget(), control<QToolButton>(ed, "bFornecedor"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), control<TDBEdit>(ed, "DBEditCaminhoArquivo"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), control<QToolButton>(ed, "bCaminho"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), control<TDBEdit>(ed, "DBEditSiglaNomeArquivo"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), control<TDBCheckBox>(ed, "DBCheckBox1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The focus lands on a radio button inside the group and not on the group itself, so
            // the comparison is made with the parent of the focused widget.
            QCOMPARE(QApplication::focusWidget()->parentWidget(), control<TDBRadioGroup>(ed, "cxDBRadioGroupLayout"));
            click(control<QToolButton>(ed, "bCaminho"));
            QCOMPARE(control<TDBEdit>(ed, "DBEditCaminhoArquivo")->text(), out);
            // Nothing is stored before the first add.
            QCOMPARE(m_module->count(QStringLiteral(
                         "select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1")),
                     0);

            // The lookup is armed before the click, since the click does not return until the
            // lookup has closed. This first add also stores the integration itself, which gives
            // the product row a parent to refer to.
            lookupPicks(QStringLiteral("P001"));
            click(control<QToolButton>(ed, "B_Adiciona"));
            QCOMPARE(m_module->count(QStringLiteral(
                         "select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1"
                         " and codigo_empresa = 1 and codigo_fornecedor = 10")),
                     1);
            // Once stored, the editor holds the same row in Edit. A second save is then an update
            // and cannot insert the integration again.
            QCOMPARE(ed->MainTable->state(), Query::State::Edit);
            lookupPicks(QStringLiteral("P002"));
            click(control<QToolButton>(ed, "B_Adiciona"));
            // The two adds drew the product keys 1 and 2, and both products start as active
            // without any further input.
            QCOMPARE(m_module
                         ->value(QStringLiteral(
                             "select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = 1"
                             " and codigo_empresa = 1 and integracao_ativa = 1 and id_produto_neogrid in (1, 2)"))
                         .toInt(),
                     2);
            QCOMPARE(shownRows(control<TcxGrid>(ed, "cxGridDBTV"), control<GridColumns>(ed, "produtosColumns")).size(),
                     2);
            // The third cell is the product's active mark, which is 1 here and is switched off by
            // a click further down.
            QVERIFY(shownRows(control<TcxGrid>(ed, "cxGridDBTV"), control<GridColumns>(ed, "produtosColumns"))
                        .contains(QStringLiteral("P002|CREME DENTAL 90G|1")));

            control<QTabWidget>(ed, "PageControl1")->setCurrentWidget(control<QWidget>(ed, "TabSheet1"));
            lookupPicks(QStringLiteral("NORTE"));
            click(control<QToolButton>(ed, "b_adicionaFilial"));
            // The branch row carries its own key and the key of the integration, and it was stored
            // by the add itself: "&Grava" has not been pressed yet.
            QCOMPARE(
                m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid_filiais"
                                               " where id_integracao_neogrid_filiais = 1 and id_integracao_neogrid = 1"
                                               " and codigo_fornecedor = 13")),
                1);
            QCOMPARE(shownRows(control<TcxGrid>(ed, "cxGridDBTableView2"), control<GridColumns>(ed, "filiaisColumns")),
                     QStringList{QStringLiteral("13|ALFA FILIAL NORTE LTDA")});

            control<QTabWidget>(ed, "PageControl1")->setCurrentWidget(control<QWidget>(ed, "tbProdutos"));
            // The row is searched by product number, as nothing here fixes the order in which the
            // grid lists the two products.
            const int p002 = rowOf(control<TcxGrid>(ed, "cxGridDBTV"), QStringLiteral("SEQUENCIAL_PRODUTO"), 102);
            // One click on the active cell both flips the mark and stores it. The query that
            // follows runs before "&Grava" and already reads 0.
            clickCell(control<TcxGrid>(ed, "cxGridDBTV"), p002,
                      control<GridColumns>(ed, "produtosColumns")->gridColumn(QStringLiteral("INTEGRACAO_ATIVA")));
            // count() gives the integer in the first column of the result. The statement selects
            // the field itself, so the number compared is a stored value and not a number of rows.
            QCOMPARE(m_module->count(QStringLiteral("select integracao_ativa from orbex_ven.produto_neogrid"
                                                    " where sequencial_produto = 102 and id_integracao_neogrid = 1")),
                     0);

            click(control<TCommandButton>(ed, "B_Grava"));
            QVERIFY(!ed->isVisible());
        });
        // The steps above were armed and run inside this click. It returns when the editor has
        // closed, so the queries that follow see the final state.
        click(control<TCommandButton>(list, "btnNovo"));
        QCOMPARE(m_module
                     ->value(QStringLiteral("select integracao_neogrid_caminho from orbex_ven.integracao_neogrid"
                                            " where id_integracao_neogrid = 1"))
                     .toString(),
                 out);
        // The branch never equals the main supplier.
        QCOMPARE(m_module->count(QStringLiteral(
                     "select count(*) from orbex_ven.integracao_neogrid_filiais b"
                     " join orbex_ven.integracao_neogrid i on i.id_integracao_neogrid = b.id_integracao_neogrid"
                     " where b.codigo_fornecedor = i.codigo_fornecedor")),
                 0);
        // The list was queried again after the editor closed; without that the new integration
        // would be missing and the row would be -1.
        const int row = rowOf(control<TcxGrid>(list, "cxGridDBTV"), QStringLiteral("ID_INTEGRACAO_NEOGRID"), 1);
        QVERIFY(row >= 0);

        // 6-7: "&Altera" on it, "Nova Exportação" for March 2024.
        clickCell(
            control<TcxGrid>(list, "cxGridDBTV"), row,
            control<GridColumns>(list, "cxGridDBTVColumns")->gridColumn(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")));
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(ed->MainTable->state(), Query::State::Edit);
            QCOMPARE(control<TDBEdit>(ed, "DBEditFornecedor")->text(), QStringLiteral("10"));
            // The product that was switched off is still listed, since the mark excludes it from
            // the export and not from the editor.
            QCOMPARE(ed->Q_Produtos.visibleRowCount(), 2);
            control<QTabWidget>(ed, "PageControl1")->setCurrentWidget(control<QWidget>(ed, "TabSheet2"));
            // The one row is the older run inserted at the top of the test; the new integration
            // has not been exported yet.
            QCOMPARE(ed->q_historico.visibleRowCount(), 1);
            // The handler for the period screen is armed inside the editor's own handler, because
            // that screen opens on top of the editor and the click on the add button returns after
            // it has closed.
            whenModal<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(
                [&](TF_IntegracaoNeoGridUnileverPeriodoSelecionado *p) {
                    // The editor hands over the key of the integration it shows, so the user does
                    // not have to choose it again.
                    QCOMPARE(p->vid_integracao_neogrid, 1);
                    QVERIFY(control<TDBLookupComboBox>(p, "DBLookupComboBox1")
                                ->currentText()
                                .startsWith(QStringLiteral("(01) - DISTRIBUIDORA ALFA LTDA - FORNECEDOR GAMA")));
                    control<TcxDateEdit>(p, "cxDateEditInicial")->setDate(QDate(2024, 3, 1));
                    control<TcxDateEdit>(p, "cxDateEditFinal")->setDate(QDate(2024, 3, 31));
                    click(control<TCommandButton>(p, "B_Sair"));
                    QVERIFY(!p->isVisible());
                });
            click(control<QToolButton>(ed, "bAdicionaIntegração"));
            // The success box says how many integrations and files, and where.
            const QStringList infos = m_ui->texts(QStringLiteral("information"));
            // When the run did not succeed there is no information text, and the recorded errors
            // are printed in its place so that the cause can be read in the test log.
            QVERIFY2(infos.size() == 1, qPrintable(m_ui->texts(QStringLiteral("error")).join(u'\n')));
            // The parts of the box are separated by carriage returns. The check covers its
            // beginning and its end and leaves out what stands between the parenthesis and the
            // folder.
            QVERIFY2(
                infos.first().startsWith(ExportRunText::success() + QStringLiteral("\r\rIntegrações: 1. Arquivos: 5 ("))
                    && infos.first().endsWith(QStringLiteral("\rPasta: ") + out),
                qPrintable(infos.first()));
            const QStringList history =
                shownRows(control<TcxGrid>(ed, "cxGridDBTableView1"), control<GridColumns>(ed, "historicoColumns"));
            // The newest run comes first: row 0 is the one just made and row 1 the older one
            // inserted by hand.
            QCOMPARE(history.size(), 2);
            // The expected dates go through formatDate, the same formatting the grid is checked
            // against in dateTyping, so the comparison does not depend on the machine's locale.
            const QString march = formatDate(QDate(2024, 3, 1)) + u'|' + formatDate(QDate(2024, 3, 31));
            QVERIFY2(history.at(0).contains(QStringLiteral("|Manual|") + march + u'|' + out + QStringLiteral("|Ok|")),
                     qPrintable(history.join(u'\n')));
            QVERIFY2(history.at(1).startsWith(formatDate(QDate(2024, 2, 1)) + QStringLiteral(" 08:00:00|Automático|")),
                     qPrintable(history.at(1)));
            click(control<TCommandButton>(ed, "B_Sair"));
        });
        click(control<TCommandButton>(list, "btnAltera"));

        // Sorting by name makes the list comparable as a whole. The date inside each name is the
        // last day of the chosen period, not the day of the run.
        QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(
            files,
            (QStringList{QStringLiteral("01_KVD_CADPROD_20240331.txt"), QStringLiteral("01_KVD_CADSITE_20240331.txt"),
                         QStringLiteral("01_KVD_PDVS_20240331.txt"), QStringLiteral("01_KVD_POSESTQ_20240331.txt"),
                         QStringLiteral("01_KVD_SELLOUT_20240331.txt")}));
        QCOMPARE(m_module->count(
                     QStringLiteral("select count(*) from orbex_ven.historico_neogrid where id_integracao_neogrid = 1"
                                    " and automatico = 0 and mensagem_integracao is null")),
                 1);
    }

    // The filter opens on the host's company when the user may work with it,
    // else on the first permitted one; the list shows that company's
    // integrations whose supplier and company exist, with their layout text.
    void companyFilter_data()
    {
        QTest::addColumn<QString>("defaultCompany");
        QTest::addColumn<bool>("grants");
        QTest::addColumn<QVariant>("shownCompany");
        QTest::addColumn<QStringList>("rows");
        // The cells are supplier, name, layout text and active mark, and the rows are given in
        // sorted order. The second row belongs to integration 902, stored with the layout code X,
        // which has no text to show.
        const QStringList company1{QStringLiteral("10|FORNECEDOR GAMA LTDA|Neogrid|1"),
                                   QStringLiteral("14|ZETA COMERCIO LTDA||0")};
        QTest::newRow("host company") << QStringLiteral("2") << true << QVariant(2)
                                      << QStringList{QStringLiteral("10|FORNECEDOR GAMA LTDA|Matrix V.11|0")};
        // The user has no grant for company 3, so the filter falls back to company 1 and shows the
        // same rows that company 1 would.
        QTest::newRow("company without access") << QStringLiteral("3") << true << QVariant(1) << company1;
        // Without a single grant the filter has no value, which is expressed by a null QVariant
        // and not by a 0.
        QTest::newRow("no company permitted") << QStringLiteral("1") << false << QVariant() << QStringList();
    }

    void companyFilter()
    {
        QFETCH(QString, defaultCompany);
        QFETCH(bool, grants);
        QFETCH(QVariant, shownCompany);
        QFETCH(QStringList, rows);
        start(defaultCompany);
        // The grants go before the list opens, since the filter takes its choice of companies from
        // them on opening.
        if (!grants)
            m_module->db->exec(QStringLiteral("delete from orbex.usuario_empresa"));
        auto list = openList();
        // Null is compared apart from the value, because toInt() turns a missing company into 0
        // and the two cases could no longer be told apart.
        QCOMPARE(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->keyValue().isNull(), shownCompany.isNull());
        if (!shownCompany.isNull())
            QCOMPARE(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->keyValue().toInt(), shownCompany.toInt());
        // Rows of one company come in no defined order.
        QStringList shown =
            shownRows(control<TcxGrid>(list, "cxGridDBTV"), control<GridColumns>(list, "cxGridDBTVColumns"));
        // Sorting the shown texts gives them the order in which the expected rows are written.
        shown.sort();
        QCOMPARE(shown, rows);
        // Editing needs a row, so the button follows whether the list has one, while a new
        // integration can be started from an empty list too.
        QCOMPARE(control<TCommandButton>(list, "btnAltera")->isEnabled(), !rows.isEmpty());
        QVERIFY(control<TCommandButton>(list, "btnNovo")->isEnabled());
        // isHidden() reports that a widget was hidden on purpose, whatever the state of its
        // parents; a negated isVisible() would also be true if the whole window were not showing.
        QVERIFY(control<TCommandButton>(list, "btnExclui")->isHidden()
                && control<TCommandButton>(list, "btnFiltro")->isHidden()
                && control<TCommandButton>(list, "btnImprime")->isHidden());
        QVERIFY(!control<QAction>(list, "Exclui1")->isVisible() && !control<QAction>(list, "Imprime1")->isVisible());

        // A new integration takes the filter's company (0 when there is none).
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            // A null QVariant converts to 0, so the same comparison covers the case without a
            // company.
            QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), shownCompany.toInt());
            // The new row was not touched, so leaving drops it; the count at the end of the test
            // confirms that nothing was stored.
            click(control<TCommandButton>(ed, "B_Sair"));
        });
        click(control<TCommandButton>(list, "btnNovo"));
        QCOMPARE(
            shownRows(control<TcxGrid>(list, "cxGridDBTV"), control<GridColumns>(list, "cxGridDBTVColumns")).size(),
            rows.size());
        QWidget *focus = QApplication::focusWidget();
        // After a dialog the focus may be nowhere or in another window. The key is sent to the
        // focused widget if that belongs to the list, and to the list window otherwise. Ctrl+F4
        // closes the list.
        QTest::keyClick(focus && focus->window() == list.get() ? focus : list.get(), Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(!list->isVisible());
        // The table holds four integrations, more than the filter shows for one company; the
        // number being unchanged means that the cancelled new row left no trace.
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), 4);
    }

    // Closing the drop-down re-queries for the company it shows; "&Localiza"
    // re-queries for the same company.
    void filterAndRefresh()
    {
        start();
        auto list = openList();
        QCOMPARE(list->MainTable.visibleRowCount(), 2);
        // Makes sure that the wanted company lies below the current one. If the two were the same
        // entry, the pick would send no arrow key and the test would not show a change of company.
        QVERIFY(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->findData(2)
                > control<TDBLookupComboBox>(list, "DBLookupComboBox1")->currentIndex());
        pickEntry(control<TDBLookupComboBox>(list, "DBLookupComboBox1"),
                  control<TDBLookupComboBox>(list, "DBLookupComboBox1")->findData(2)
                      - control<TDBLookupComboBox>(list, "DBLookupComboBox1")->currentIndex());
        // Company 2 has one integration, against the two shown for company 1, so the number of
        // rows is enough to see that the query ran for the new company.
        QCOMPARE(
            shownRows(control<TcxGrid>(list, "cxGridDBTV"), control<GridColumns>(list, "cxGridDBTVColumns")).size(), 1);

        // The row is added behind the screen's back, so it can turn up in the grid through a new
        // query and in no other way.
        m_module->db->exec(QStringLiteral("insert into orbex_ven.integracao_neogrid (id_integracao_neogrid, "
                                          "codigo_empresa, codigo_fornecedor, layout_integracao, ativo)"
                                          " values (905, 2, 14, 'N', 1)"));
        click(control<TCommandButton>(list, "btnLocaliza"));
        QCOMPARE(
            shownRows(control<TcxGrid>(list, "cxGridDBTV"), control<GridColumns>(list, "cxGridDBTVColumns")).size(), 2);
        // Unchanged choice: still a re-query.
        m_module->db->exec(
            QStringLiteral("delete from orbex_ven.integracao_neogrid where id_integracao_neogrid = 905"));
        // Esc leaves the company as it was. The grid going from two rows to one shows that closing
        // the list queried again all the same.
        pickEntry(control<TDBLookupComboBox>(list, "DBLookupComboBox1"), 0, true);
        QCOMPARE(
            shownRows(control<TcxGrid>(list, "cxGridDBTV"), control<GridColumns>(list, "cxGridDBTVColumns")).size(), 1);
    }

    // Leaving the supplier field checks the supplier; a refusal stops "&Grava"
    // and "&Novo" as well, and nothing is stored.
    void supplierCheck_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("stored");
        QTest::newRow("active") << QStringLiteral("10") << QStringLiteral("FORNECEDOR GAMA LTDA") << QString() << true;
        // The supplier's name still appears for this row and the next, since the supplier exists;
        // it is the check that refuses it.
        QTest::newRow("inactive") << QStringLiteral("11") << QStringLiteral("FORNECEDOR INATIVO LTDA")
                                  << QString::fromUtf8(kInativo) << false;
        // The quotes in the expected message are empty: the value that was to be read as a number
        // is an empty text, not the code that was typed.
        QTest::newRow("no entity") << QStringLiteral("12") << QStringLiteral("FORNECEDOR SEM ENTIDADE LTDA")
                                   << QStringLiteral("'' não é um número válido") << false;
        QTest::newRow("unknown code") << QStringLiteral("77") << QString()
                                      << QStringLiteral("Atenção! Não há Fornecedor de código 77 no Sistema.") << false;
        QTest::newRow("not a number") << QStringLiteral("1x") << QString()
                                      << QStringLiteral("'1x' não é um número válido") << false;
        // Typed as the locale writes it ("10,5" under pt_BR).
        const QString fraction = QLocale::system().toString(10.5);
        QTest::newRow("not an integer")
            << fraction << QString()
            << QStringLiteral("Atenção! O código de Fornecedor \"%1\" não é um número inteiro.").arg(fraction) << false;
    }

    void supplierCheck()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(bool, stored);
        start();
        auto list = openList();
        // Taken before the editor opens, so the final check can count the added rows without
        // knowing the size of the fixture.
        const int before = m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid"));
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            // The folder is filled in first, so that a refusal can come from the supplier alone
            // and not from a missing folder.
            control<TDBEdit>(ed, "DBEditCaminhoArquivo")->setFocus();
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditCaminhoArquivo"), folder(QStringLiteral("um")));
            control<TDBEdit>(ed, "DBEditFornecedor")->setFocus();
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditFornecedor"), code);
            QTest::keyClick(control<TDBEdit>(ed, "DBEditFornecedor"), Qt::Key_Tab);
            QCOMPARE(control<TDBText>(ed, "DBText1")->text(), name);
            // One message for a refused supplier and none for an accepted one, at the point where
            // the field has just been left.
            QCOMPARE(m_ui->texts(QStringLiteral("error")), error.isEmpty() ? QStringList() : QStringList{error});
            // Pending events run before the focus is read, so a focus change that was posted while
            // the field was being left has taken effect.
            QCoreApplication::processEvents();
            // A refused supplier keeps the focus in its field.
            QCOMPARE(QApplication::focusWidget(),
                     stored ? static_cast<QWidget *>(control<QToolButton>(ed, "bFornecedor"))
                            : control<TDBEdit>(ed, "DBEditFornecedor"));
            control<TDBEdit>(ed, "DBEditFornecedor")->setFocus();
            // "&Novo" stores the current row before it begins the next, so it has to pass the same
            // check. A refused supplier therefore leaves the editor on the old row.
            click(control<TCommandButton>(ed, "B_Novo"));
            QCOMPARE(QApplication::focusWidget(), control<TDBEdit>(ed, "DBEditFornecedor"));
            if (stored) {
                // The new row's first field has the keyboard.
                QTest::keyClicks(QApplication::focusWidget(), code);
                // The second row gets a folder of its own. Two active integrations with the same
                // file names in one folder would raise the question that sharedFolderAsks is
                // about.
                control<TDBEdit>(ed, "DBEditCaminhoArquivo")->setFocus();
                QTest::keyClicks(control<TDBEdit>(ed, "DBEditCaminhoArquivo"), folder(QStringLiteral("dois")));
            }
            click(control<TCommandButton>(ed, "B_Grava"));
            if (!stored) {
                // The three errors are one each for leaving the field with Tab, for "&Novo" and
                // for "&Grava".
                QCOMPARE(m_ui->texts(QStringLiteral("error")).size(), 3);
                QVERIFY(ed->isVisible());
                QCOMPARE(QApplication::focusWidget(), control<TDBEdit>(ed, "DBEditFornecedor"));
                // The typed text is still unsaved, so leaving raises a question. "Não" drops the
                // typing and lets the modal editor close.
                m_ui->askAnswer = Interaction::Answer::Nao;
                click(control<TCommandButton>(ed, "B_Sair"));
            }
        });
        click(control<TCommandButton>(list, "btnNovo"));
        // "&Novo" stored the first row and began a second, which "&Grava" stored too.
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")),
                 before + (stored ? 2 : 0));
    }

    // Child rows: the lookups offer what is allowed; a delete asks first; a
    // new integration is stored by the first add and stays when the editor is
    // left without "&Grava".
    void childRows()
    {
        start();
        auto list = openList();
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            // The search text is a part of the name and matches one supplier, which is what
            // lookupPicks needs to close the dialog.
            lookupPicks(QStringLiteral("FORNECEDOR G"));
            click(control<QToolButton>(ed, "bFornecedor"));
            QCOMPARE(control<TDBEdit>(ed, "DBEditFornecedor")->text(), QStringLiteral("10"));
            control<TDBEdit>(ed, "DBEditCaminhoArquivo")->setFocus();
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditCaminhoArquivo"), folder(QStringLiteral("filhos")));
            QCOMPARE(control<TDBText>(ed, "DBText1")->text(), QStringLiteral("FORNECEDOR GAMA LTDA"));
            // A cancelled lookup adds nothing, though the integration is stored by then.
            lookupCancels();
            // The integration is stored before the lookup opens. Cancelling the lookup therefore
            // leaves a stored integration without products, which the next checks confirm.
            click(control<QToolButton>(ed, "B_Adiciona"));
            QCOMPARE(m_module->count(QStringLiteral(
                         "select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1"
                         " and codigo_fornecedor = 10")),
                     1);
            QVERIFY(
                m_ui->texts(QStringLiteral("error")).isEmpty());   // the save before an add checks an active supplier
            QCOMPARE(ed->Q_Produtos.visibleRowCount(), 0);

            // Runs one of the editor's lookup statements by itself, wrapped as a subquery, and
            // returns column n as texts in the order in which the rows come. The offered choices
            // can then be compared without opening a dialog.
            auto column = [&](const QString &sql, int n) {
                Query q(&m_module->db->admin());
                q.setSql(QStringLiteral("select * from (") + sql + QStringLiteral(") t"));
                q.open();
                QStringList values;
                for (q.first(); !q.eof(); q.next())
                    values << q.field(n).asString();
                return values;
            };
            // Products: not blocked, not held yet; branches: company-related first, never the main supplier.
            QCOMPARE(column(TF_IntegracaoNeoGridUnileverDetalhe::pesquisaProdutoSql(1), 0),
                     (QStringList{QStringLiteral("P001"), QStringLiteral("P002"), QStringLiteral("P004")}));
            // Supplier 11 is offered although it is inactive: the lookup does not filter on that,
            // and branchTakesTheSupplierCheck shows that picking it is refused afterwards.
            // Supplier 10 is missing because it is the main supplier.
            QCOMPARE(column(TF_IntegracaoNeoGridUnileverDetalhe::pesquisaFilialSql(1), 0),
                     (QStringList{QStringLiteral("13"), QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("12"),
                                  QStringLiteral("14")}));
            lookupPicks(QStringLiteral("P004"));
            click(control<QToolButton>(ed, "B_Adiciona"));
            // The product just added has left the offer, so the same product cannot be picked
            // twice for one integration.
            QCOMPARE(column(TF_IntegracaoNeoGridUnileverDetalhe::pesquisaProdutoSql(1), 0),
                     (QStringList{QStringLiteral("P001"), QStringLiteral("P002")}));

            // "No" keeps the row; "Sim" deletes it at once.
            m_ui->confirmAnswer = false;
            // The refused question leaves the row in the table, and the question is counted later:
            // the two clicks must have asked twice.
            click(control<QToolButton>(ed, "B_Exclui"));
            QCOMPARE(m_module->count(QStringLiteral(
                         "select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = 1")),
                     1);
            m_ui->confirmAnswer = true;
            click(control<QToolButton>(ed, "B_Exclui"));
            QCOMPARE(
                m_ui->texts(QStringLiteral("confirm")),
                (QStringList{QStringLiteral("Deseja excluir registro?"), QStringLiteral("Deseja excluir registro?")}));
            // Deleting asks with the warning icon, while starting a run asks with the question
            // icon, as periodChecks expects.
            QCOMPARE(m_ui->messages.last().icon, Interaction::ConfirmIcon::Warning);
            QCOMPARE(m_module->count(QStringLiteral(
                         "select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = 1")),
                     0);
            // The row is gone from the editor's data set as well, so the next click finds nothing
            // to delete.
            QCOMPARE(ed->Q_Produtos.visibleRowCount(), 0);
            click(control<QToolButton>(ed, "B_Exclui"));   // nothing left: no question
            QCOMPARE(m_ui->texts(QStringLiteral("confirm")).size(), 2);

            control<QTabWidget>(ed, "PageControl1")->setCurrentWidget(control<QWidget>(ed, "TabSheet1"));
            lookupPicks(QStringLiteral("ZETA"));
            click(control<QToolButton>(ed, "b_adicionaFilial"));
            // The answer is still set to yes from the product part, so the branch is deleted at
            // once and the table is empty again.
            click(control<QToolButton>(ed, "b_ExcluiFilial"));
            QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid_filiais")), 0);
            // A branch key the database refuses (taken by hand meanwhile) is reported, not lost silently.
            m_module->db->exec(QStringLiteral(
                "insert into orbex_ven.integracao_neogrid_filiais"
                " (id_integracao_neogrid_filiais, id_integracao_neogrid, codigo_fornecedor) values (2, 999, 14)"));
            // The first branch took key 1 from the sequence, so this add draws key 2, which the
            // row inserted by hand already holds. The insert is refused by the database.
            lookupPicks(QStringLiteral("ZETA"));
            click(control<QToolButton>(ed, "b_adicionaFilial"));
            QCOMPARE(m_ui->texts(QStringLiteral("error")).size(), 1);
            // The row that could not be stored is taken out of the data set too, so the grid does
            // not show a branch that the table lacks.
            QCOMPARE(ed->Q_Filiais.visibleRowCount(), 0);
            click(control<TCommandButton>(ed, "B_Sair"));
        });
        click(control<TCommandButton>(list, "btnNovo"));
        // The editor was left without "&Grava", yet the integration is there: it was stored when
        // the first product lookup was opened.
        QCOMPARE(m_module->count(QStringLiteral(
                     "select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1")),
                 1);
    }

    // A changed integration is found by its key together with its company:
    // when another workstation moved it to another company, the save fails
    // and the editor stays open in editing.
    // Each tab's grid and buttons lie inside the editor's window.
    void editorFitsItsWindow()
    {
        start();
        auto list = openList();
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            for (QWidget *page : {control<QWidget>(ed, "tbProdutos"), control<QWidget>(ed, "TabSheet1"),
                                  control<QWidget>(ed, "TabSheet2")}) {
                // A page that is not current is hidden, and so are its controls, so each page has
                // to be brought to the front before it can be measured.
                control<QTabWidget>(ed, "PageControl1")->setCurrentWidget(page);
                QCoreApplication::processEvents();
                // Direct children are enough: what lies deeper belongs to one of these controls
                // and is placed inside it.
                const auto controls = page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                for (const QWidget *w : controls) {
                    // Hidden controls are left out, since where they lie has no effect on what the
                    // user sees.
                    if (!w->isVisible())
                        continue;
                    // A control's own geometry is relative to its page. It is mapped to the editor
                    // before it is compared with the editor's rectangle.
                    const QRect r(w->mapTo(ed, QPoint(0, 0)), w->size());
                    QVERIFY2(ed->rect().contains(r), qPrintable(w->objectName()));
                }
            }
            // If the tabs needed more height than they were given, their contents would be
            // squeezed or cut even though the pages still lie inside the window.
            QVERIFY(control<QTabWidget>(ed, "PageControl1")->minimumSizeHint().height()
                    <= control<QTabWidget>(ed, "PageControl1")->height());
            click(control<TCommandButton>(ed, "B_Sair"));
        });
        click(control<TCommandButton>(list, "btnNovo"));
    }

    void saveLocatesByKeyAndCompany()
    {
        start();
        auto list = openList();
        clickCell(control<TcxGrid>(list, "cxGridDBTV"),
                  rowOf(control<TcxGrid>(list, "cxGridDBTV"), QStringLiteral("ID_INTEGRACAO_NEOGRID"), 901),
                  control<GridColumns>(list, "cxGridDBTVColumns")->gridColumn(QStringLiteral("CODIGO_FORNECEDOR")));
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 901);
            control<TDBEdit>(ed, "DBEditSiglaNomeArquivo")->setFocus();
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditSiglaNomeArquivo"), QStringLiteral("ALFA"));
            // Stands for the other workstation and happens while the editor is open. The editor
            // still looks for key 901 with company 1, the table now has company 2, and so its
            // update finds no row.
            m_module->db->exec(QStringLiteral(
                "update orbex_ven.integracao_neogrid set codigo_empresa = 2 where id_integracao_neogrid = 901"));
            click(control<TCommandButton>(ed, "B_Grava"));
            QCOMPARE(m_ui->texts(QStringLiteral("error")).size(), 1);
            QVERIFY(ed->isVisible());
            // The failed save leaves the row in Edit, so the typed text is kept and the save can
            // be tried again.
            QCOMPARE(ed->MainTable->state(), Query::State::Edit);
            m_module->db->exec(QStringLiteral(
                "update orbex_ven.integracao_neogrid set codigo_empresa = 1 where id_integracao_neogrid = 901"));
            // With the company back in place the same typed text is stored on the second attempt,
            // without being typed again.
            click(control<TCommandButton>(ed, "B_Grava"));
            QVERIFY(!ed->isVisible());
        });
        // A double click on the row opens the editor on it.
        {
            const int row = rowOf(control<TcxGrid>(list, "cxGridDBTV"), QStringLiteral("ID_INTEGRACAO_NEOGRID"), 901);
            const QRect cell =
                control<TcxGrid>(list, "cxGridDBTV")
                    ->visualRect(control<TcxGrid>(list, "cxGridDBTV")
                                     ->model()
                                     ->index(row,
                                             control<GridColumns>(list, "cxGridDBTVColumns")
                                                 ->gridColumn(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))));
            // As a person's double click arrives: a click, then the double click.
            QTest::mouseClick(control<TcxGrid>(list, "cxGridDBTV")->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(control<TcxGrid>(list, "cxGridDBTV")->viewport(), Qt::LeftButton, {}, cell.center());
        }
        // The text arrived with the second save and not with the first, which had matched no row.
        QCOMPARE(
            m_module
                ->value(QStringLiteral(
                    "select sigla_nome_arquivo from orbex_ven.integracao_neogrid where id_integracao_neogrid = 901"))
                .toString(),
            QStringLiteral("ALFA"));
        // The layout code of another integration is still there, so saving 901 did not write over
        // it.
        QCOMPARE(
            m_module
                ->value(QStringLiteral(
                    "select layout_integracao from orbex_ven.integracao_neogrid where id_integracao_neogrid = 902"))
                .toString(),
            QStringLiteral("X"));
    }

    // A key sequence that cannot be drawn stops a new integration with its
    // message: the editor is released, the list re-queried, no row added.
    void missingSequence()
    {
        start();
        // The sequence goes before the list is opened, so the first attempt to draw a key fails.
        m_module->db->dropSequence(QStringLiteral("orbex_ven.sq_integracao_neogrid"));
        auto list = openList();
        // No handler is armed for the editor, because it must not come up. The click returns after
        // the error has been recorded.
        click(control<TCommandButton>(list, "btnNovo"));
        // PostgreSQL's own words follow in parentheses; the SQLite stand-in has none to add.
        const QStringList errors = m_ui->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // The backend tells whether it adds its own explanation. With one, the beginning and a
        // known fragment are checked, since the wording in between is the server's.
        if (TestDb::can().explainsMissingSequence)
            QVERIFY2(errors.first().startsWith(QStringLiteral("Sequence orbex_ven.sq_integracao_neogrid não existe! ("))
                         && errors.first().contains(QLatin1String("does not exist")),
                     qPrintable(errors.first()));
        else
            QCOMPARE(errors.first(), QStringLiteral("Sequence orbex_ven.sq_integracao_neogrid não existe!"));
        // The list is back in its normal state with the two rows of company 1, so the failed
        // insert left no half-made row behind.
        QCOMPARE(list->MainTable.state(), Query::State::Browse);
        QCOMPARE(list->MainTable.visibleRowCount(), 2);
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), 4);
        QVERIFY(QApplication::topLevelWidgets().size() >= 1);
        // A screen that was created and not released would still be among the application's
        // top-level windows, even if it is hidden.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TF_IntegracaoNeoGridUnileverDetalhe *>(w));
    }

    // The period screen's list and its checks before a run.
    void periodChecks()
    {
        start();
        auto p = openPeriod(901);
        // The entries are gathered as the texts the user reads, so both the selection of
        // integrations and their wording are checked.
        QStringList entries;
        for (int i = 0; i < control<TDBLookupComboBox>(p, "DBLookupComboBox1")->count(); ++i)
            entries << control<TDBLookupComboBox>(p, "DBLookupComboBox1")->itemText(i);
        QCOMPARE(entries.size(), 2);   // 903 (supplier gone) and the inactive ones are not offered
        QCOMPARE(entries.first(), QStringLiteral("(01) - DISTRIBUIDORA ALFA LTDA - FORNECEDOR GAMA LTDA"));
        QCOMPARE(entries.last(), QStringLiteral("< Todas >"));
        // The screen opens on the integration that openPeriod() put in before showing it, not
        // simply on the first entry.
        QCOMPARE(control<TDBLookupComboBox>(p, "DBLookupComboBox1")->keyValue().toInt(), 901);
        QVERIFY(!control<QCheckBox>(p, "ChckBxResumoVendas")->isChecked());

        // A final date typed before an earlier initial one is taken over and refused.
        QTest::mouseClick(control<TcxDateEdit>(p, "cxDateEditFinal")->edit(), Qt::LeftButton);
        // Eight digits without separators are read as day, month and year. This is a leap day, one
        // day before the initial date that openPeriod() set, so the period runs backwards.
        QTest::keyClicks(control<TcxDateEdit>(p, "cxDateEditFinal")->edit(), QStringLiteral("29022024"));
        click(control<TCommandButton>(p, "B_Sair"));
        QCOMPARE(m_ui->texts(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Atenção! Data Inicial não pode ser maior que a Data Final!")});
        // The flag stays false while a check refuses the dates, and the confirmation is not asked:
        // the checks come first.
        QVERIFY(!p->v_confirmar);
        QVERIFY(m_ui->texts(QStringLiteral("confirm")).isEmpty());
        QVERIFY(p->isVisible());

        // Text that is no date is refused, naming the field and the text.
        QTest::mouseClick(control<TcxDateEdit>(p, "cxDateEditFinal")->edit(), Qt::LeftButton);
        // The text looks like a date, but February has no day 31. It has to be refused and must
        // not roll over into March.
        QTest::keyClicks(control<TcxDateEdit>(p, "cxDateEditFinal")->edit(), QStringLiteral("31/02/2024"));
        click(control<TCommandButton>(p, "B_Sair"));
        QCOMPARE(m_ui->texts(QStringLiteral("warning")).last(),
                 QStringLiteral("Atenção! A Data Final \"31/02/2024\" não é uma data válida (dd/mm/aaaa)!"));
        QVERIFY(!p->v_confirmar);
        // The focus goes to the field that was refused, so the user can correct it right away.
        QCOMPARE(QApplication::focusWidget(), control<TcxDateEdit>(p, "cxDateEditFinal")->edit());

        // An emptied date is refused as well.
        click(control<TcxDateEdit>(p, "cxDateEditFinal")->clearButton());
        click(control<TCommandButton>(p, "B_Sair"));
        QCOMPARE(m_ui->texts(QStringLiteral("warning")).last(),
                 QStringLiteral("Atenção! Informe a Data Inicial e a Data Final!"));
        QVERIFY(!p->v_confirmar);

        // "No" to the confirmation: the screen stays, v_confirmar stays true. Ctrl+F4 is "&Gerar".
        click(control<TcxDateEdit>(p, "cxDateEditFinal")->todayButton());
        // The today button follows the fixed clock set in start() and not the clock of the
        // machine.
        QCOMPARE(control<TcxDateEdit>(p, "cxDateEditFinal")->date(), QDate(2024, 4, 2));
        m_ui->confirmAnswer = false;
        // The next key goes to whichever widget has the focus, so the test first makes sure that
        // this widget belongs to the period screen.
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == p.get());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(m_ui->texts(QStringLiteral("confirm")),
                 QStringList{QStringLiteral("Confirma a Geração dos Arquivos NeoGrid/Mtrix ?")});
        QCOMPARE(m_ui->messages.last().icon, Interaction::ConfirmIcon::Question);
        // The flag tells that the dates passed the checks and the run was asked for; it does not
        // hold the answer. That is why it is true here although the confirmation was refused.
        QVERIFY(p->v_confirmar);
        QVERIFY(p->isVisible());
        QCOMPARE(historyRows(), 0);

        click(control<TCommandButton>(p, "b_cancelar"));
        // Cancelling sets the flag back to false, so the screen's closing cannot be taken for a
        // request to export.
        QVERIFY(!p->v_confirmar);
        QVERIFY(!p->isVisible());
    }

    // A run that cannot start (its selection fails): the error is shown, the
    // screen stays open and the busy state ends.
    void periodRunFails()
    {
        start();
        // The table is dropped before the screen opens. The run reads the products when it selects
        // what to export, so it fails before the first integration starts.
        m_module->db->exec(QStringLiteral("drop table orbex_ven.produto_neogrid"));
        auto p = openPeriod(901);
        click(control<TCommandButton>(p, "B_Sair"));
        QCOMPARE(m_ui->texts(QStringLiteral("error")).size(), 1);
        // No success text may accompany the error.
        QVERIFY(m_ui->texts(QStringLiteral("information")).isEmpty());
        QVERIFY(p->isVisible());
        // The user did ask for the run, and its failure does not take the flag back.
        QVERIFY(p->v_confirmar);
        // A wait cursor left in place would make the application look busy for good. The null
        // pointer means that the busy cursor was taken off again after the failure.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(control<QLabel>(p, "lblAndamento")->text().isEmpty());
    }

    // An inactive integration is not in the list: nothing is shown, and
    // closing the list without choosing keeps it as the one to export.
    void periodInactiveIntegration()
    {
        start();
        auto p = openPeriod(902);
        // An index of -1 means that no entry is chosen, since the integration the screen was
        // opened for is not among them.
        QCOMPARE(control<TDBLookupComboBox>(p, "DBLookupComboBox1")->currentIndex(), -1);
        pickEntry(control<TDBLookupComboBox>(p, "DBLookupComboBox1"), 0, true);
        // The key must not be overwritten by the empty choice when the list closes: it would
        // otherwise become 0, which stands for all integrations.
        QCOMPARE(p->vid_integracao_neogrid, 902);
        // Nothing to export is said so, not reported as a success; the screen stays.
        click(control<TCommandButton>(p, "B_Sair"));
        // An empty run ends with a warning and without a success text, and it writes no history
        // row.
        QVERIFY(m_ui->texts(QStringLiteral("information")).isEmpty());
        QCOMPARE(m_ui->texts(QStringLiteral("warning")), QStringList{ConsoleRunReporter::nothingText()});
        QVERIFY(p->isVisible());
        QCOMPARE(historyRows(), 0);
    }

    // "< Todas >" runs every active integration with products, of every company.
    void periodRunsAll()
    {
        start();
        setFolder(901, folder(QStringLiteral("a")));
        setFolder(904, folder(QStringLiteral("b")));
        // The fixture keeps 904 inactive. It has to be made active and be given a product, because
        // a run over all integrations takes just those that are active and have products.
        m_module->db->exec(
            QStringLiteral("update orbex_ven.integracao_neogrid set ativo = 1 where id_integracao_neogrid = 904"));
        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa,"
            " id_integracao_neogrid, sequencial_produto, integracao_ativa) values (904, 2, 904, 101, 1)"));
        auto p = openPeriod(901);
        // "< Todas >" is the last entry, so the steps lead from the current entry to the end: with
        // three entries and the first one current, 3 - 1 - 0 gives two Down keys.
        pickEntry(control<TDBLookupComboBox>(p, "DBLookupComboBox1"),
                  control<TDBLookupComboBox>(p, "DBLookupComboBox1")->count() - 1
                      - control<TDBLookupComboBox>(p, "DBLookupComboBox1")->currentIndex());
        // Choosing the last entry turns the key into 0, the value with which a run covers all
        // integrations.
        QCOMPARE(p->vid_integracao_neogrid, 0);
        // The option is set before the run and shows in the result: a SELLOUTALL file is expected
        // in the first folder.
        control<QCheckBox>(p, "ChckBxResumoVendas")->setChecked(true);
        // While the run works the screens repaint, and input is dropped: a
        // second "&Gerar" (Ctrl+F4) or a close request does nothing.
        bool duringRun = false;
        QTimer during;
        // An interval of 0 makes the timer fire whenever events are processed. That is how the
        // test gets to act in the middle of the run, which blocks the click below.
        during.setInterval(0);
        connect(&during, &QTimer::timeout, this, [&] {
            // The wait cursor marks the time of the run. Before it and after it the slot does
            // nothing, and within it the slot acts once.
            if (!QApplication::overrideCursor() || duringRun)
                return;
            // Set before anything is sent, because the key and the close request can process
            // events and let the timer call this slot again.
            duringRun = true;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QVERIFY(!control<QLabel>(p, "lblAndamento")->text().isEmpty());
            // This would start a second run if the input got through. The number of questions
            // counted after the run shows that it did not.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
            // Closing asks whether to stop; "Não" lets the run go on.
            m_ui->confirmAnswer = false;
            // close() is refused while the run works. The answer is set to no for this one
            // question and put back afterwards, so the run is not stopped.
            QVERIFY(!p->close());
            m_ui->confirmAnswer = true;
        });
        during.start();
        // The click returns when the run has ended, with the timer's slot having run inside it.
        click(control<TCommandButton>(p, "B_Sair"));
        during.stop();
        // Without this check the test would also pass if the slot had found no moment to act in.
        QVERIFY(duringRun);
        // One question started the run and the other came from the close request. A third would
        // mean that the second "&Gerar" had been taken.
        QCOMPARE(m_ui->texts(QStringLiteral("confirm")).size(), 2);
        QCOMPARE(m_ui->texts(QStringLiteral("confirm")).last(),
                 QStringLiteral("Deseja interromper a exportação em andamento?"));
        QVERIFY(!p->isVisible());
        QCOMPARE(m_ui->texts(QStringLiteral("information")).size(), 1);
        // With several integrations the closing text lists the folders, separated by commas, under
        // a plural heading, where a single run names one folder.
        QVERIFY2(
            m_ui->texts(QStringLiteral("information"))
                .first()
                .endsWith(
                    QStringLiteral("\rPastas: %1, %2").arg(folder(QStringLiteral("a")), folder(QStringLiteral("b")))),
            qPrintable(m_ui->texts(QStringLiteral("information")).first()));
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.historico_neogrid where automatico = 0"
                                                " and id_integracao_neogrid in (901, 904)")),
                 2);
        // Together with the query before it, this shows that the two expected integrations ran and
        // that no other one did.
        QCOMPARE(historyRows(), 2);
        QVERIFY(QFile::exists(
            QDir(folder(QStringLiteral("a"))).filePath(QStringLiteral("01_KVD_SELLOUTALL_20240331.txt"))));
        QCOMPARE(QDir(folder(QStringLiteral("b"))).entryList(QDir::Files).size(), 5);
        QVERIFY(control<QLabel>(p, "lblAndamento")->text().isEmpty());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A failing integration: the run ends normally and shows the error box.
    void periodShowsRunError()
    {
        start();
        // An ordinary file takes the place where a folder would have to be. A path that goes
        // through it cannot be created, so the failure does not depend on the user's permissions.
        QFile blocker(QDir(m_out->path()).filePath(QStringLiteral("arquivo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The editor would have objected to this folder, so it is written into the table directly.
        setFolder(901, QDir(blocker.fileName()).filePath(QStringLiteral("pasta")));
        auto p = openPeriod(901);
        click(control<TCommandButton>(p, "B_Sair"));
        const QStringList errors = m_ui->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(ExportRunText::failureTitle() + QChar(13)), qPrintable(errors.first()));
        QVERIFY(errors.first().contains(QStringLiteral("Erro: ")));
        // The screen closes here, unlike in periodRunFails: the run worked through its
        // integrations to the end, and the failure belongs to one of them.
        QVERIFY(!p->isVisible());
        // The same reason is kept in the history, so it can be read after the message box has
        // gone.
        QVERIFY(m_module->value(QStringLiteral("select mensagem_integracao from orbex_ven.historico_neogrid"))
                    .toString()
                    .startsWith(QStringLiteral("Erro: ")));
    }

    // A window restored from minimised is not shown anew: nothing it shows is
    // re-read or reset.
    void restoreChangesNothing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("list") << QStringLiteral("list");
        QTest::newRow("editor") << QStringLiteral("editor");
        QTest::newRow("period screen") << QStringLiteral("period");
        QTest::newRow("lookup") << QStringLiteral("lookup");
    }
    void restoreChangesNothing()
    {
        QFETCH(QString, screen);
        start();
        if (screen == QLatin1String("list")) {
            auto list = openList();
            // The company is moved away from the default first, so a screen that set itself up
            // again would fall back to company 1 and be noticed.
            pickEntry(control<TDBLookupComboBox>(list, "DBLookupComboBox1"),
                      control<TDBLookupComboBox>(list, "DBLookupComboBox1")->findData(2)
                          - control<TDBLookupComboBox>(list, "DBLookupComboBox1")->currentIndex());
            // A second row for company 2 is added while the list is open. If restoring the window
            // queried again, the list would show two rows; the expected number stays 1.
            m_module->db->exec(QStringLiteral(
                "insert into orbex_ven.integracao_neogrid (id_integracao_neogrid,"
                " codigo_empresa, codigo_fornecedor, layout_integracao, ativo) values (905, 2, 14, 'N', 1)"));
            QVERIFY(minimiseAndRestore(list.get()) > 0);
            QCOMPARE(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->keyValue().toInt(), 2);
            QCOMPARE(list->MainTable.visibleRowCount(), 1);
        } else if (screen == QLatin1String("period")) {
            auto p = openPeriod(901);
            QVERIFY(minimiseAndRestore(p.get()) > 0);
            // These are the dates set by openPeriod(). A screen that initialised itself again on
            // being restored could replace them.
            QCOMPARE(control<TcxDateEdit>(p, "cxDateEditInicial")->date(), QDate(2024, 3, 1));
            QCOMPARE(control<TcxDateEdit>(p, "cxDateEditFinal")->date(), QDate(2024, 3, 31));
        } else if (screen == QLatin1String("editor")) {
            auto list = openList();
            whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
                // The editor opens on the products, so it is moved to another tab; a reset would
                // bring it back to the first.
                control<QTabWidget>(ed, "PageControl1")->setCurrentWidget(control<QWidget>(ed, "TabSheet1"));
                // The product is stored without the editor knowing. Its data set has to keep one
                // row, since a second would mean that the restore had read the table again.
                m_module->db->exec(QStringLiteral(
                    "insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa,"
                    " id_integracao_neogrid, sequencial_produto, integracao_ativa) values (902, 1, 901, 102, 1)"));
                QVERIFY(minimiseAndRestore(ed) > 0);
                QCOMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "TabSheet1"));
                QCOMPARE(ed->Q_Produtos.visibleRowCount(), 1);
                QCOMPARE(ed->MainTable->state(), Query::State::Edit);
                click(control<TCommandButton>(ed, "B_Sair"));
            });
            selectIntegration(list.get(), 901);
            click(control<TCommandButton>(list, "btnAltera"));
        } else {
            whenModal<TF_PesquisaGlobalXE>([](TF_PesquisaGlobalXE *d) {
                QTest::keyClicks(control<QLineEdit>(d, "Word_Search"), QStringLiteral("GAMA"));
                // The cursor is put inside the text, with nothing selected. If the search box were
                // prepared again as on opening, a selection or a moved cursor would give it away.
                control<QLineEdit>(d, "Word_Search")->setCursorPosition(2);
                QVERIFY(minimiseAndRestore(d) > 0);
                QVERIFY(!control<QLineEdit>(d, "Word_Search")->hasSelectedText());
                QCOMPARE(control<QLineEdit>(d, "Word_Search")->cursorPosition(), 2);
                QTest::keyClick(control<QLineEdit>(d, "Word_Search"), Qt::Key_Escape);
            });
            // Open() runs the dialog and returns after Esc has closed it. A null result is how the
            // caller learns that nothing was chosen.
            QVERIFY(F_PesquisaGlobalXE
                        ->Open(TF_IntegracaoNeoGridUnileverDetalhe::pesquisaFornecedorSql(), 1, 2, 1, pgWordSearch,
                               QString())
                        .isNull());
        }
    }

    // The list restored while the editor holds a new row: "&Grava" creates
    // that row and changes no other (read through a second connection).
    void restoredListKeepsTheNewRow()
    {
        start();
        auto list = openList();
        const int before = m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid"));
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            control<TDBEdit>(ed, "DBEditFornecedor")->setFocus();
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditFornecedor"), QStringLiteral("10"));
            QTest::keyClick(control<TDBEdit>(ed, "DBEditFornecedor"), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // past the search button
            // The text goes to whatever has the focus, so the keys follow the Tab order as a
            // user's would. The path is compared in the table at the end, which also shows that it
            // reached the right field.
            QTest::keyClicks(QApplication::focusWidget(), folder(QStringLiteral("pasta_nova")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // past the folder button
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("NOVA"));
            // The list is minimised and restored beneath the open editor, while the editor holds a
            // row that is not stored yet.
            QVERIFY(minimiseAndRestore(list.get()) > 0);
            // The restored list may have come to the front, so the editor is made the active
            // window again before the next input.
            activate(ed);
            // The pending insert has to survive the restore. In the Edit state the save below
            // would change an existing integration instead of adding one.
            QCOMPARE(ed->MainTable->state(), Query::State::Insert);
            click(control<TCommandButton>(ed, "B_Grava"));
            QVERIFY(!ed->isVisible());
        });
        click(control<TCommandButton>(list, "btnNovo"));
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), before + 1);
        // Key, supplier, folder and tag are checked in one condition, so the four values must have
        // landed in the same row.
        QCOMPARE(m_module->count(
                     QStringLiteral("select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1"
                                    " and codigo_fornecedor = 10 and integracao_neogrid_caminho = '%1'"
                                    " and sigla_nome_arquivo = 'NOVA'")
                         .arg(folder(QStringLiteral("pasta_nova")))),
                 1);
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid"
                                                " where sigla_nome_arquivo is not null")),
                 2);   // 904's BETA and the new one
        // The folder of an existing integration is the value that would change if the save had
        // gone to the wrong row.
        QCOMPARE(m_module
                     ->value(QStringLiteral("select integracao_neogrid_caminho from orbex_ven.integracao_neogrid"
                                            " where id_integracao_neogrid = 901"))
                     .toString(),
                 folder(QStringLiteral("saida_901")));
    }

    // After the run's closing message the editor has the keyboard again:
    // Alt+S ("&Sair") works without a click.
    void editorHasKeyboardAfterRun()
    {
        start();
        setFolder(901, folder(QStringLiteral("a")));
        MessageBoxInteraction boxes;   // the real boxes, closed by a key
        // setInteraction() returns the recorder that was active until now. It has to be put back
        // before this test ends, because boxes is a local object and must not stay installed after
        // it is gone.
        Interaction *recorder = setInteraction(&boxes);
        auto list = openList();
        bool closed = false;
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            control<QTabWidget>(ed, "PageControl1")->setCurrentWidget(control<QWidget>(ed, "TabSheet2"));
            // The focus is put on a known field, so that the check after the run can tell whether
            // it came back to the same place.
            control<TDBEdit>(ed, "DBEditSiglaNomeArquivo")->setFocus();
            whenModal<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(
                [&](TF_IntegracaoNeoGridUnileverPeriodoSelecionado *p) {
                    whenModal<QMessageBox>(
                        [](QMessageBox *b) { QTest::keyClick(b, Qt::Key_Return); });   // confirm: Sim
                    // Two handlers are armed one after the other: the first takes the
                    // confirmation, the second the message that the run ends with.
                    whenModal<QMessageBox>([](QMessageBox *b) {
                        // the closing message, once the confirmation is gone
                        QTest::keyClick(b, Qt::Key_Return);
                    });
                    click(control<TCommandButton>(p, "B_Sair"));
                });
            click(control<QToolButton>(ed, "bAdicionaIntegração"));
            // The window system hands the activation over some time after the message box and the
            // period screen have closed, so the check is repeated until it holds.
            QTRY_COMPARE(QApplication::activeWindow(), ed);
            QCOMPARE(QApplication::focusWidget(), control<TDBEdit>(ed, "DBEditSiglaNomeArquivo"));
            // The mnemonic works if the editor is the active window and has the keyboard, which is
            // exactly what the test is about.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!ed->isVisible());   // a button's Alt key clicks it animated
            // A failed check in the handler returns before this line, so the flag proves that the
            // whole sequence was gone through.
            closed = true;
        });
        click(control<TCommandButton>(list, "btnAltera"));
        // The recorder takes over again before the local boxes object goes out of scope.
        setInteraction(recorder);
        QVERIFY(closed);
        QTRY_COMPARE(QApplication::activeWindow(), list.get());
        QCOMPARE(historyRows(), 1);
    }

    // The company drop-down's close-up runs once per pick, after the pick,
    // and once when the list is closed without one.
    void companyCloseUpOncePerPick()
    {
        start();
        // openList() would create the plain screen, so the counting subclass is created here and
        // activated by hand.
        auto list = createForm<CountingList>(m_module->library());
        QVERIFY(activate(list.get()));
        QCOMPARE(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->keyValue().toInt(), 1);
        pickEntry(control<TDBLookupComboBox>(list, "DBLookupComboBox1"),
                  control<TDBLookupComboBox>(list, "DBLookupComboBox1")->findData(2)
                      - control<TDBLookupComboBox>(list, "DBLookupComboBox1")->currentIndex());
        // One entry with the value 2 says two things: the handler ran once, and the new company
        // was already in place when it did.
        QCOMPARE(list->closeUps, QList<int>{2});
        QCOMPARE(list->MainTable.visibleRowCount(), 1);
        // The arrow moves the mark in the open list, but Esc closes it without taking the entry.
        // The handler still runs once and sees company 2 again.
        pickEntry(control<TDBLookupComboBox>(list, "DBLookupComboBox1"), -1, true);
        QCOMPARE(list->closeUps, (QList<int>{2, 2}));
        // The same move confirmed with Enter does change the company, and the handler then sees 1.
        pickEntry(control<TDBLookupComboBox>(list, "DBLookupComboBox1"), -1);
        QCOMPARE(list->closeUps, (QList<int>{2, 2, 1}));
        QCOMPARE(list->MainTable.visibleRowCount(), 2);
    }

    // Dates typed as people type them, after a click anywhere in the field;
    // shown in the module's pattern with the locale's separator ("/" where
    // the locale has none).
    void dateTyping_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        // Day and month differ, so the order in which they are read matters: "1/6/2024" is the
        // first of June with the day first, and would be a day in January the other way round.
        const QDate june(2024, 6, 1);
        for (const char *l : {"C", "pt_BR"}) {
            QTest::addRow("%s: 01/06/2024", l) << l << "01/06/2024" << june << "01/06/2024";
            QTest::addRow("%s: 1/6/2024", l) << l << "1/6/2024" << june << "01/06/2024";
            QTest::addRow("%s: 01062024", l) << l << "01062024" << june << "01/06/2024";
            // A two-digit year is accepted and completed to the current century: 24 becomes 2024,
            // and the text is rewritten with four digits.
            QTest::addRow("%s: 1-6-24", l) << l << "1-6-24" << june << "01/06/2024";
            // An impossible date yields an invalid QDate, and the text stays as it was typed so
            // that the user can see and correct it.
            QTest::addRow("%s: 31/02/2024 is no date", l) << l << "31/02/2024" << QDate() << "31/02/2024";
            QTest::addRow("%s: 1/6/2024x is no date", l) << l << "1/6/2024x" << QDate() << "1/6/2024x";
        }
        // The German locale writes dates with dots, which have to be accepted in the input and
        // used in the shown text.
        QTest::addRow("de_DE: its own separator") << "de_DE"
                                                  << "1.6.2024" << june << "01.06.2024";
    }
    void dateTyping()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        start();
        // The field is tested in a bare window, with a second field as the place where Tab leads
        // to.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new TcxDateEdit(&window);
        auto *next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        // The locale is set on the window, from which the widgets in it inherit it, and before the
        // first date is shown, so that the separator is right from the start.
        window.setLocale(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
        // A date with other digits throughout is put in first; anything left over from it after
        // typing would show in the result.
        edit->setDate(QDate(2026, 12, 15));
        const QChar sep = locale == QLatin1String("de_DE") ? u'.' : u'/';
        // The year is added as a separate piece, since a text such as "%32026" would be read as
        // the place marker %32 and not as %3 followed by the year.
        QCOMPARE(edit->text(),
                 QStringLiteral("15%1%2%3").arg(sep).arg(QStringLiteral("12")).arg(sep) + QStringLiteral("2026"));
        QVERIFY(activate(&window));
        // The focus starts in the other field, so the first click is one that enters the date
        // field.
        next->setFocus();
        // A click anywhere in the field: near its end, then near its start.
        QTest::mouseClick(edit->edit(), Qt::LeftButton, {},
                          QPoint(edit->edit()->width() - 8, edit->edit()->height() / 2));
        // The second click puts the cursor near the start. The typed text still has to replace the
        // old date as a whole and must not be inserted into it.
        QTest::mouseClick(edit->edit(), Qt::LeftButton, {}, QPoint(6, edit->edit()->height() / 2));
        QTest::keyClicks(edit->edit(), typed);
        // The date can be read while the field still has the focus; leaving it with Tab then
        // brings the text into the standard form.
        QCOMPARE(edit->date(), date);
        QTest::keyClick(edit->edit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(edit->text(), shown);
        // A text that is no date is reported as invalid, which is how a screen can tell it from a
        // proper date.
        QCOMPARE(edit->hasValidText(), date.isValid());
        // Grids show dates the same way.
        if (date.isValid())
            QCOMPARE(formatDate(date, window.locale()), shown);
    }

    // "&Cancelar" during a run stops it as SIGTERM stops the command line:
    // nothing of the integration's set is published (the file written in
    // full is discarded too), the history says so, no further integration
    // starts, and the closing message tells what was done (no file
    // written). Closing the window asks first.
    void runCancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stops");
        QTest::newRow("Cancelar clicked") << QStringLiteral("click") << true;
        QTest::newRow("Alt+C") << QStringLiteral("key") << true;
        QTest::newRow("close, Sim") << QStringLiteral("close") << true;
        // This row shares the closing of the window with the one before it and differs in the
        // answer, so the run goes on to its end.
        QTest::newRow("close, Não") << QStringLiteral("close, no") << false;
    }
    void runCancel()
    {
        QFETCH(QString, how);
        QFETCH(bool, stops);
        start();
        // The two integrations write to different folders, so what is left in each can be told
        // apart from the other's.
        setFolder(901, folder(QStringLiteral("a")));
        setFolder(904, folder(QStringLiteral("b")));
        m_module->db->exec(
            QStringLiteral("update orbex_ven.integracao_neogrid set ativo = 1 where id_integracao_neogrid = 904"));
        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa,"
            " id_integracao_neogrid, sequencial_produto, integracao_ativa) values (904, 2, 904, 101, 1)"));
        // The key 0 makes the run cover both active integrations, so there is a second one that
        // must not start after the cancel.
        auto p = openPeriod(0);
        // The text of the progress bar is copied during the run, because the bar is hidden when
        // the run has ended.
        QString progress;
        bool acted = false;
        QTimer during;
        during.setInterval(0);
        connect(&during, &QTimer::timeout, this, [&] {
            // The slot waits for the text that reports a written file, so the cancel comes when
            // there is one complete file that has to be discarded again. It acts once.
            if (acted || !control<QLabel>(p, "lblAndamento")->text().contains(QStringLiteral("gravado")))
                return;
            // Set first, as the input sent below can process events and bring the timer back into
            // this slot.
            acted = true;
            QVERIFY(control<QProgressBar>(p, "pbAndamento")->isVisible());
            progress = control<QProgressBar>(p, "pbAndamento")->format();
            // Other input is still dropped.
            QTest::mouseClick(control<QCheckBox>(p, "ChckBxResumoVendas"), Qt::LeftButton);
            // The option stays as it was, so the click did not reach it: during the run just the
            // ways of stopping are let through.
            QVERIFY(!control<QCheckBox>(p, "ChckBxResumoVendas")->isChecked());
            if (how == QLatin1String("click")) {
                QTest::mouseClick(control<TCommandButton>(p, "b_cancelar"), Qt::LeftButton);
            } else if (how == QLatin1String("key")) {
                QTest::keyClick(p.get(), Qt::Key_C, Qt::AltModifier);
            } else {
                m_ui->confirmAnswer = stops;
                // close() is refused with either answer. After "Sim" the screen closes by itself
                // once the run has stopped.
                QVERIFY(!p->close());
            }
        });
        during.start();
        click(control<TCommandButton>(p, "B_Sair"));
        during.stop();
        QVERIFY(acted);
        // The first file of five is written at this moment, so the bar already counts the second
        // one, within the first of two integrations.
        QVERIFY2(progress.startsWith(QStringLiteral("Integração 1 de 2 · arquivo 2 de 5 · ")), qPrintable(progress));
        QVERIFY(!p->isVisible());
        // The user's request for a run stands, even if the run was stopped afterwards.
        QVERIFY(p->v_confirmar);
        QVERIFY(!control<QProgressBar>(p, "pbAndamento")->isVisible());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The request to stop has to be cleared at the end. It belongs to the process and not to
        // the screen, so a leftover would reach the next run as well.
        QCOMPARE(RunInterruption::requested(), 0);
        // The prefix covers both rows that close the window. The cancel button and its key stop
        // the run without a question of their own.
        if (how.startsWith(QLatin1String("close")))
            QCOMPARE(m_ui->texts(QStringLiteral("confirm")).last(),
                     QStringLiteral("Deseja interromper a exportação em andamento?"));
        if (!stops) {
            QCOMPARE(m_ui->texts(QStringLiteral("information")).size(), 1);
            // Two integrations with five files each make the ten files of a run that was not
            // stopped.
            QVERIFY(m_ui->texts(QStringLiteral("information"))
                        .first()
                        .startsWith(ExportRunText::success() + QStringLiteral("\r\rIntegrações: 2. Arquivos: 10 (")));
            QCOMPARE(historyRows(), 2);
            return;
        }
        const QStringList errors = m_ui->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // The count of files is 0 although one had been written: the text reports what was
        // published, and nothing was.
        QVERIFY2(errors.first().startsWith(
                     QStringLiteral("Exportação interrompida pelo usuário.\rIntegrações concluídas: 0 de 2."
                                    " Arquivos gravados: 0 (0 linhas)")),
                 qPrintable(errors.first()));
        // One history row: the integration under way; the other never started.
        QCOMPARE(historyRows(), 1);
        QCOMPARE(
            m_module->value(QStringLiteral("select mensagem_integracao from orbex_ven.historico_neogrid")).toString(),
            QStringLiteral("Erro: Exportação interrompida pelo usuário"));
        // Not even the first file, written in full, is published, and no staging is left.
        QStringList left;
        // Folders and hidden entries are included, so that a staging folder left behind would be
        // found as well as a file.
        for (const char *f : {"a", "b"})
            left << QDir(folder(QLatin1String(f)))
                        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    // Saving an active integration whose files in its folder would have the
    // names of another active one's asks first: "Não" stores nothing and
    // leaves the user in the folder field; "Sim" stores, and is not asked
    // again while the editor is open.
    void sharedFolderAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Não: back to the folder") << false;
        QTest::newRow("Sim: stored") << true;
    }
    void sharedFolderAsks()
    {
        QFETCH(bool, answer);
        start();
        auto list = openList();
        m_ui->confirmAnswer = answer;
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            control<TDBEdit>(ed, "DBEditFornecedor")->setFocus();
            // Supplier 14 is active and different from the one of integration 901, so the supplier
            // check passes and the folder is the one thing the two have in common.
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditFornecedor"), QStringLiteral("14"));
            QTest::keyClick(control<TDBEdit>(ed, "DBEditFornecedor"), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // past the search button
            // The slash at the end makes the text differ from the stored path of 901. The question
            // must come up all the same, because both name the same folder.
            QTest::keyClicks(QApplication::focusWidget(), folder(QStringLiteral("saida_901")) + u'/');
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            click(control<TCommandButton>(ed, "B_Grava"));
            // The question quotes the folder as it was typed and names the other integration by
            // key, company and supplier.
            QCOMPARE(m_ui->texts(QStringLiteral("confirm")),
                     QStringList{IntegracaoRegras::pastaEmUsoText(folder(QStringLiteral("saida_901")) + u'/',
                                                                  {901, 1, QStringLiteral("FORNECEDOR GAMA LTDA")})});
            QCOMPARE(m_ui->messages.last().icon, Interaction::ConfirmIcon::Warning);
            // "Sim" stores the integration and closes the editor; "Não" keeps it open.
            QCOMPARE(ed->isVisible(), !answer);
            if (!answer) {
                QCOMPARE(QApplication::focusWidget(), control<TDBEdit>(ed, "DBEditCaminhoArquivo"));
                QCOMPARE(m_module->count(QStringLiteral(
                             "select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1")),
                         0);
                // The typed values are still unsaved, so the editor asks before it closes, and the
                // answer has to be in place before the click.
                m_ui->askAnswer = Interaction::Answer::Nao;
                click(control<TCommandButton>(ed, "B_Sair"));
            }
        });
        click(control<TCommandButton>(list, "btnNovo"));
        QCOMPARE(m_module->count(QStringLiteral(
                     "select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1")),
                 answer ? 1 : 0);
    }

    // An empty or relative folder is refused when the integration is stored,
    // with the focus put in the folder field.
    void folderMustBeAbsolute_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << QStringLiteral("rel/out");
    }
    void folderMustBeAbsolute()
    {
        QFETCH(QString, typed);
        start();
        auto list = openList();
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            control<TDBEdit>(ed, "DBEditFornecedor")->setFocus();
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditFornecedor"), QStringLiteral("10"));
            QTest::keyClick(control<TDBEdit>(ed, "DBEditFornecedor"), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // past the search button
            // With the empty row of the data table this types nothing, and the folder stays as the
            // new integration came with it.
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            click(control<TCommandButton>(ed, "B_Grava"));
            // The expected text comes from the function that words the refusal, given what was
            // typed, so the check is on which rule was applied and to which value.
            QCOMPARE(m_ui->texts(QStringLiteral("warning")), QStringList{IntegracaoRegras::pastaInvalida(typed)});
            QVERIFY(ed->isVisible());
            QCOMPARE(QApplication::focusWidget(), control<TDBEdit>(ed, "DBEditCaminhoArquivo"));
            // The first add stores the integration: refused the same way.
            click(control<QToolButton>(ed, "B_Adiciona"));
            // Adding a product stores the integration first, so it is refused before a lookup
            // opens; that is why no lookup has been armed.
            QCOMPARE(m_ui->texts(QStringLiteral("warning")).size(), 2);
            m_ui->askAnswer = Interaction::Answer::Nao;
            click(control<TCommandButton>(ed, "B_Sair"));
        });
        click(control<TCommandButton>(list, "btnNovo"));
        // Neither of the two refused attempts stored a row.
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), 4);
    }

    // What the run refuses about an integration is refused, or asked about,
    // by the store first, with the focus on the field; the same settings
    // written straight into the table fail the run. Keys only in the editor.
    void storeRefusesWhatTheRunRefuses_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("path");   // "@" is the test's folder
        QTest::addColumn<bool>("mtrix");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("create");    // the answer to the create question
        QTest::addColumn<QString>("kind");   // of the one message; empty: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");   // with the focus after it; empty: stored
        // Tells whether the run is tried with the same settings at the end. The rows about
        // suppliers have false here, because that last part changes the folder, layout and tag of
        // 901 and not its supplier.
        QTest::addColumn<bool>("runRefuses");
        // The fraction is written with the decimal separator of the system's locale, since that is
        // how a user would type it.
        const QString fraction = QLocale::system().toString(501.9);
        const QString error = QStringLiteral("error"), warning = QStringLiteral("warning");
        const QString fornecedor = QStringLiteral("DBEditFornecedor"), pasta = QStringLiteral("DBEditCaminhoArquivo"),
                      sigla = QStringLiteral("DBEditSiglaNomeArquivo");
        QTest::newRow("supplier that does not exist")
            << QStringLiteral("999") << QStringLiteral("@um") << false << QString() << true << error
            << QStringLiteral("Atenção! Não há Fornecedor de código 999 no Sistema.") << fornecedor << false;
        QTest::newRow("supplier code with a fraction")
            << fraction << QStringLiteral("@um") << false << QString() << true << error
            << QStringLiteral("Atenção! O código de Fornecedor \"%1\" não é um número inteiro.").arg(fraction)
            << fornecedor << false;
        QTest::newRow("inactive supplier") << QStringLiteral("11") << QStringLiteral("@um") << false << QString()
                                           << true << error << QString::fromUtf8(kInativo) << fornecedor << false;
        QTest::newRow("no supplier") << QString() << QStringLiteral("@um") << false << QString() << true << error
                                     << QStringLiteral("Atenção! Informe o Fornecedor.") << fornecedor << false;
        QTest::newRow("no folder") << QStringLiteral("10") << QString() << false << QString() << true << warning
                                   << IntegracaoRegras::pastaInvalida(QString()) << pasta << true;
        QTest::newRow("relative folder") << QStringLiteral("10") << QStringLiteral("rel/out") << false << QString()
                                         << true << warning
                                         << IntegracaoRegras::pastaInvalida(QStringLiteral("rel/out")) << pasta << true;
        // Two levels are missing, so accepting the question has to create the parent folder as
        // well.
        QTest::newRow("missing folder, Não")
            << QStringLiteral("10") << QStringLiteral("@falta/sub") << false << QString() << false
            << QStringLiteral("confirm") << IntegracaoRegras::pastaInexistenteText(QStringLiteral("@falta/sub"))
            << pasta << true;
        QTest::newRow("missing folder, Sim: created and stored")
            << QStringLiteral("10") << QStringLiteral("@falta/sub") << false << QString() << true
            << QStringLiteral("confirm") << IntegracaoRegras::pastaInexistenteText(QStringLiteral("@falta/sub"))
            << QString() << false;
        // With this layout the tag goes into the file names, where a slash would be read as a
        // folder. The last row gives the other layout a tag with a slash, and it is stored without
        // a message.
        QTest::newRow("Mtrix tag with a slash")
            << QStringLiteral("10") << QStringLiteral("@um") << true << QStringLiteral("HORIZONTE/X") << true << warning
            << IntegracaoRegras::siglaInvalida(QStringLiteral("Mv11"), QStringLiteral("HORIZONTE/X")) << sigla << true;
        QTest::newRow("Mtrix tag ..") << QStringLiteral("10") << QStringLiteral("@um") << true << QStringLiteral("..")
                                      << true << warning
                                      << IntegracaoRegras::siglaInvalida(QStringLiteral("Mv11"), QStringLiteral(".."))
                                      << sigla << true;
        QTest::newRow("NeoGrid names carry no tag: stored")
            << QStringLiteral("10") << QStringLiteral("@um") << false << QStringLiteral("A/B") << true << QString()
            << QString() << QString() << false;
    }
    void storeRefusesWhatTheRunRefuses()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, path);
        QFETCH(bool, mtrix);
        QFETCH(QString, tag);
        QFETCH(bool, create);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(bool, runRefuses);
        // Set by whenModalThen when the editor's handler has finished, whether it ended normally
        // or at a failed check.
        bool edited = false;
        start();
        // The rows with "@um" need the folder to exist, or the question about a missing folder
        // would come in addition to the message under test.
        folder(QStringLiteral("um"));
        // The data function runs before the output folder exists, so it writes "@" for it. The
        // mark is replaced in the path and in the expected text alike.
        path.replace(u'@', m_out->path() + u'/');
        text.replace(u'@', m_out->path() + u'/');
        m_ui->confirmAnswer = create;
        auto list = openList();
        QVERIFY(activate(list.get()));
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            // The supplier is typed last. Leaving its field would already raise its message, and
            // the save would raise another, whereas this test expects exactly one.
            control<TDBEdit>(ed, "DBEditCaminhoArquivo")->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), path);
            control<TDBEdit>(ed, "DBEditSiglaNomeArquivo")->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), tag);
            if (mtrix) {
                // The focus starts on the check box just before the layout, from which Tab and the
                // right arrow reach the second choice by keyboard.
                control<TDBCheckBox>(ed, "DBCheckBox1")->setFocus();
                pressKey(Qt::Key_Tab);
                pressKey(Qt::Key_Right);
                QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString(),
                         QStringLiteral("Mv11"));
            }
            control<TDBEdit>(ed, "DBEditFornecedor")->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), supplier);
            // The save is pressed while the supplier field still has the focus, so the check has
            // to come from the storing itself.
            pressKey(Qt::Key_G, Qt::AltModifier);
            // The key returns before the button has done its work. The test waits for the editor
            // to close if the values are fine, and for the message if they are not.
            if (field.isEmpty())
                QTRY_VERIFY(!ed->isVisible());
            else
                QTRY_COMPARE(m_ui->messages.size(), 1);
            if (kind.isEmpty()) {
                QVERIFY(m_ui->messages.isEmpty());
            } else {
                QCOMPARE(m_ui->messages.size(), 1);
                QCOMPARE(m_ui->messages.first().kind, kind);
                QCOMPARE(m_ui->messages.first().text, text);
            }
            // A stored integration has closed the editor, so there is nothing left to look at in
            // it.
            if (field.isEmpty()) {
                QTRY_VERIFY(!ed->isVisible());
                return;
            }
            QVERIFY(ed->isVisible());
            // The field is given by name in the data table, which ties the focus to the rule that
            // was broken.
            QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>(ed, qPrintable(field)));
            // Esc leaves as "&Sair" does, asking about the typing.
            m_ui->askAnswer = Interaction::Answer::Nao;
            pressKey(Qt::Key_Escape);
            QTRY_VERIFY(!ed->isVisible());
            // A refused save must not count as a save: the typed values are still pending, and
            // leaving asks about them.
            QCOMPARE(m_ui->texts(QStringLiteral("ask")), QStringList{QStringLiteral("Deseja gravar as alterações?")});
        });
        // Alt+N is the key of the list's new button. It returns at once, so the test waits for the
        // flag and not for this call.
        pressKey(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        // The flag is set while the editor is still closing, so the test also waits until no modal
        // window is left before it reads the table.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m_module->count(QStringLiteral(
                     "select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1")),
                 field.isEmpty() ? 1 : 0);
        // For a stored integration the path must have arrived unchanged, and the folder has to
        // exist, including the one created on request.
        if (field.isEmpty()) {
            QCOMPARE(m_module
                         ->value(QStringLiteral("select integracao_neogrid_caminho from orbex_ven.integracao_neogrid"
                                                " where id_integracao_neogrid = 1"))
                         .toString(),
                     path);
            QVERIFY(QFileInfo(path).isDir());
        }
        if (!runRefuses)
            return;
        // The run, given the same settings, fails the integration.
        Query q(&m_module->db->admin());
        // Integration 901 is active and has a product, so the run does try it. The update goes
        // past the editor's rules on purpose.
        q.setSql(QStringLiteral("update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = :p,"
                                " layout_integracao = :l, sigla_nome_arquivo = :s where id_integracao_neogrid = 901"));
        q.paramByName(QStringLiteral("p")).setAsString(path);
        q.paramByName(QStringLiteral("l")).setAsString(mtrix ? QStringLiteral("Mv11") : QStringLiteral("N"));
        q.paramByName(QStringLiteral("s")).setAsString(tag);
        q.execSql();
        TF_IntegracaoNeoGridDataModule dm(m_module->session());
        // The run is called directly, without a screen, so the outcome of the integration can be
        // read from its result.
        const RunOutcome run = dm.gerar_arquivos(901, QDate(2024, 3, 1), QDate(2024, 3, 31), true, false);
        QCOMPARE(run.integrations.size(), 1);
        QVERIFY2(run.integrations.first().error.startsWith(QStringLiteral("Erro: ")),
                 qPrintable(run.integrations.first().error));
        // The refused integration left nothing on disk: the folder is either not there or empty.
        QVERIFY(!QFileInfo::exists(path) || QDir(path).isEmpty());
    }

    // A branch code takes the supplier check: an inactive one is refused
    // and no branch row is stored.
    void branchTakesTheSupplierCheck()
    {
        bool edited = false;
        start();
        auto list = openList();
        QVERIFY(activate(list.get()));
        selectIntegration(list.get(), 901);
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            pressKey(Qt::Key_I, Qt::AltModifier);
            QTRY_COMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "TabSheet1"));
            // The lookup does offer the inactive supplier; the refusal comes after the choice.
            lookupPicks(QStringLiteral("INATIVO"));
            pressKey(Qt::Key_Insert);
            QTRY_COMPARE(m_ui->texts(QStringLiteral("error")), QStringList{QString::fromUtf8(kInativo)});
            QCOMPARE(ed->Q_Filiais.visibleRowCount(), 0);
            // An active supplier by the same keys is accepted, which shows that the refusal before
            // it came from the check and not from the way of adding.
            lookupPicks(QStringLiteral("NORTE"));
            pressKey(Qt::Key_Insert);
            QTRY_COMPARE(ed->Q_Filiais.visibleRowCount(), 1);
            // The branch was stored by the add itself, so Esc can leave without anything pending.
            pressKey(Qt::Key_Escape);
            QTRY_VERIFY(!ed->isVisible());
        });
        pressKey(Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Looking for the refused code separately shows that it was not stored at some later
        // point, such as on leaving.
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid_filiais"
                                                " where id_integracao_neogrid = 901 and codigo_fornecedor = 11")),
                 0);
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid_filiais"
                                                " where id_integracao_neogrid = 901 and codigo_fornecedor = 13")),
                 1);
    }

    // The list starts on its grid, so Down moves between integrations (never
    // companies), and the editor returns to the row it opened.
    void listKeepsItsRow()
    {
        bool edited = false;
        start();
        auto list = openList();
        QVERIFY(activate(list.get()));
        auto *grid = control<TcxGrid>(list, "cxGridDBTV");
        // The focus is set while the list opens, so the check is repeated until it holds.
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        const int row = rowOf(grid, QStringLiteral("ID_INTEGRACAO_NEOGRID"), 902);
        // The wanted row must not be the first, or no arrow key would be needed and the test would
        // not show that Down moves in the grid.
        QVERIFY(row > 0);
        for (int i = 0; i < row; ++i)
            pressKey(Qt::Key_Down);
        // If the filter had the focus, the same arrow keys would have changed the company.
        QCOMPARE(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->keyValue().toInt(), 1);
        int opened = 0;
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            // The key is read inside the editor and compared after it has closed, so that the
            // editor is dismissed in either case.
            opened = ed->MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger();
            pressKey(Qt::Key_Escape);
        });
        pressKey(Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(opened, 902);
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        // The marked row of the grid and the current record of the data set are checked apart,
        // since the list was queried again and both have to be put back.
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(grid->dataSet()->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 902);
        // A new integration, once stored, is the row the list returns to.
        m_ui->folderAnswer = folder(QStringLiteral("nova"));
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("14"));
            // F3 fetches the folder from the prepared answer although the focus is in the supplier
            // field. Without a folder the save that follows would be refused.
            pressKey(Qt::Key_F3);
            pressKey(Qt::Key_G, Qt::AltModifier);
        });
        pressKey(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->dataSet()->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 1);
        // The position is looked up, as nothing fixes where the new integration is placed among
        // the others; the marked row has to be that one.
        QCOMPARE(grid->currentIndex().row(), rowOf(grid, QStringLiteral("ID_INTEGRACAO_NEOGRID"), 1));
        QCOMPARE(m_module->count(QStringLiteral("select codigo_fornecedor from orbex_ven.integracao_neogrid"
                                                " where id_integracao_neogrid = 1")),
                 14);
    }

    // Tab into the layout lands on the chosen button, the arrows change it;
    // an Alt+letter that nothing takes types nothing.
    void editorKeys()
    {
        bool edited = false;
        start();
        auto list = openList();
        QVERIFY(activate(list.get()));
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            const QList<QRadioButton *> layout =
                control<TDBRadioGroup>(ed, "cxDBRadioGroupLayout")->findChildren<QRadioButton *>();
            QCOMPARE(layout.size(), 2);
            control<TDBCheckBox>(ed, "DBCheckBox1")->setFocus();
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), layout.at(0));   // "Neogrid", chosen
            pressKey(Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), layout.at(1));
            QVERIFY(layout.at(1)->isChecked());
            QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString(),
                     QStringLiteral("Mv11"));
            // Tab leaves the group instead of going from one choice to the other; that is what the
            // arrow keys are for.
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), control<QTabWidget>(ed, "PageControl1")->tabBar());
            pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), layout.at(1));   // the chosen one, not the first
            pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), control<TDBCheckBox>(ed, "DBCheckBox1"));

            auto *supplier = control<TDBEdit>(ed, "DBEditFornecedor");
            supplier->setFocus();
            // The digits are there to notice a change: a letter or digit let through from the keys
            // below would be added to them.
            QTest::keyClicks(supplier, QStringLiteral("503"));
            for (Qt::Key k : {Qt::Key_C, Qt::Key_X, Qt::Key_5})
                pressKey(k, Qt::AltModifier);
            QCOMPARE(supplier->text(), QStringLiteral("503"));
            // Esc asks about the typing: "Cancelar" stays, "Não" leaves.
            m_ui->askAnswer = Interaction::Answer::Cancelar;
            pressKey(Qt::Key_Escape);
            // "Cancelar" keeps the editor open with its typing, so the next Esc asks again.
            QVERIFY(ed->isVisible());
            QCOMPARE(m_ui->texts(QStringLiteral("ask")).size(), 1);
            m_ui->askAnswer = Interaction::Answer::Nao;
            pressKey(Qt::Key_Escape);
            QTRY_VERIFY(!ed->isVisible());
        });
        pressKey(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), 4);
    }

    // The period screen: a missing date takes the keyboard after its
    // warning; Esc leaves without a run.
    void periodKeys()
    {
        start();
        auto p = openPeriod(901);
        QVERIFY(activate(p.get()));
        QLineEdit *inicial = control<TcxDateEdit>(p, "cxDateEditInicial")->edit();
        inicial->setFocus();
        // Ctrl+A and Backspace empty the field by keyboard, as there is no mouse in this test to
        // reach its clear button.
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Backspace);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control<TcxDateEdit>(p, "cxDateEditFinal")->edit());
        pressKey(Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(m_ui->texts(QStringLiteral("warning")),
                     QStringList{QStringLiteral("Atenção! Informe a Data Inicial e a Data Final!")});
        // The focus goes back to the initial date, the field that is empty, although the final
        // date had it when the run was asked for.
        QTRY_COMPARE(QApplication::focusWidget(), inicial);
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!p->isVisible());
        QVERIFY(!p->v_confirmar);
        QCOMPARE(historyRows(), 0);
    }

    // The questions that delete or share default to "Não": Enter on them
    // changes nothing (real message boxes).
    void riskyQuestionsDefaultToNao()
    {
        bool edited = false;
        start();
        MessageBoxInteraction boxes;
        // The recorder is set aside and comes back before the local boxes object ends; in between,
        // the recorder sees no message.
        Interaction *recorder = setInteraction(&boxes);
        auto list = openList();
        QVERIFY(activate(list.get()));
        selectIntegration(list.get(), 901);
        QStringList seen, defaults;
        // Arms the answer to one box, noting its text and the default button before Enter is
        // pressed. It has to be called again before each further question.
        auto enterOnBox = [&] {
            whenModal<QMessageBox>([&](QMessageBox *b) {
                seen << b->text();
                defaults << (b->defaultButton() ? b->defaultButton()->text() : QString());
                QTest::keyClick(b, Qt::Key_Return);
            });
        };
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            // The focus is put into the product grid, so that Ctrl+Delete applies to its current
            // row.
            control<TcxGrid>(ed, "cxGridDBTV")->setFocus();
            enterOnBox();
            pressKey(Qt::Key_Delete, Qt::ControlModifier);
            QTRY_COMPARE(seen.size(), 1);
            QCOMPARE(seen.last(), QStringLiteral("Deseja excluir registro?"));
            // Enter took the default and the row is still there.
            QCOMPARE(ed->Q_Produtos.visibleRowCount(), 1);
            // Another active integration of the company writes the same names there.
            auto *pasta = control<TDBEdit>(ed, "DBEditCaminhoArquivo");
            pasta->setFocus();
            pasta->selectAll();
            // Integration 903 is not shown in the list, because its supplier is missing, yet it
            // counts as a user of its folder.
            QTest::keyClicks(pasta, folder(QStringLiteral("saida_903")));
            enterOnBox();
            pressKey(Qt::Key_G, Qt::AltModifier);
            QTRY_COMPARE(seen.size(), 2);
            QVERIFY2(seen.last().startsWith(QStringLiteral("Atenção! Na pasta")), qPrintable(seen.last()));
            QVERIFY(ed->isVisible());
            // Refusing the shared folder leads back to the folder field, where another one can be
            // entered.
            QTRY_COMPARE(QApplication::focusWidget(), pasta);
            // The question on leaving is answered with its own key and is not noted, so the list
            // of defaults holds just the two risky questions.
            whenModal<QMessageBox>([&](QMessageBox *b) { QTest::keyClick(b, Qt::Key_N, Qt::AltModifier); });
            pressKey(Qt::Key_Escape);
            QTRY_VERIFY(!ed->isVisible());
        });
        pressKey(Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        setInteraction(recorder);
        // The texts include the mark of the Alt key, since they are read from the buttons as they
        // are.
        QCOMPARE(defaults, (QStringList{QStringLiteral("&Não"), QStringLiteral("&Não")}));
        QCOMPARE(m_module->count(QStringLiteral(
                     "select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = 901")),
                 1);
        QCOMPARE(m_module
                     ->value(QStringLiteral("select integracao_neogrid_caminho from orbex_ven.integracao_neogrid"
                                            " where id_integracao_neogrid = 901"))
                     .toString(),
                 folder(QStringLiteral("saida_901")));
    }

    // Long texts read whole: the period list's entries (tooltip, drop-down
    // as wide as the longest), the history's cells and the published files'
    // in tooltips, the run's message under the history on its lines; and
    // the list grid's focus frame has room around it.
    void textsReadWhole()
    {
        bool edited = false;
        start();
        const QString longName =
            QStringLiteral("DISTRIBUIDORA DE PRODUTOS DE HIGIENE E LIMPEZA ALFA HIGIENE E LIMPEZA LTDA");
        // The name is made long in the table before a screen opens, so both the period list and
        // the editor have to cope with it.
        m_module->db->exec(
            QStringLiteral("update orbex_mat.fornecedor set razao_social = '%1' where codigo_fornecedor = 10")
                .arg(longName));
        // The message is made long by its path, so it cannot fit in a cell and needs more than one
        // line below the grid.
        const QString message = QStringLiteral("Erro: Não foi possível criar o arquivo \"%1\": Arquivo ou diretório "
                                               "inexistente")
                                    .arg(QDir(folder(QStringLiteral("saida_901")))
                                             .filePath(QStringLiteral("sub/pasta/01_KVD_CADPROD_20240331.txt")));
        m_module->db->exec(
            QStringLiteral(
                "insert into orbex_ven.historico_neogrid (id_historico_neogrid, id_integracao_neogrid, codigo_empresa,"
                " data_integracao, data_inicial, data_final, automatico, caminho_arquivos, mensagem_integracao)"
                " values (71, 901, 1, '2024-04-01 08:00:00', '2024-03-01', '2024-03-31', 0, '%1', '%2')")
                .arg(folder(QStringLiteral("saida_901")), message));
        // A SHA-256 digest has 64 hexadecimal digits, so the filler has the length of a real one
        // and is cut by the cell like one.
        const QString hash(64, u'b');
        m_module->db->exec(
            QStringLiteral("insert into orbex_ven.historico_neogrid_arquivo (id_historico_neogrid, ordem, nome_arquivo,"
                           " tamanho_bytes, quantidade_linhas, sha256)"
                           " values (71, 1, '01_KVD_CADPROD_20240331.txt', 10, 1, '%1')")
                .arg(hash));

        {
            // The period screen lives in a block of its own, so that it is gone before the list
            // opens and cannot keep the focus.
            auto p = openPeriod(901);
            auto *combo = control<TDBLookupComboBox>(p, "DBLookupComboBox1");
            QVERIFY(combo->currentText().contains(longName));
            QCOMPARE(combo->toolTip(), combo->currentText());
            combo->setFocus();
            pressKey(Qt::Key_F4);
            QTRY_VERIFY(combo->view()->isVisible());
            // The widest entry is measured with the font of the list itself and compared with the
            // viewport, which leaves out the frame and a scroll bar.
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest = qMax(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(i)));
            QVERIFY2(combo->view()->viewport()->width() >= widest,
                     qPrintable(QStringLiteral("%1 < %2").arg(combo->view()->viewport()->width()).arg(widest)));
            pressKey(Qt::Key_Escape);
            QTRY_VERIFY(!combo->view()->isVisible());
            QVERIFY(p->isVisible());   // Esc closed the drop-down only
        }

        auto list = openList();
        QVERIFY(activate(list.get()));
        auto *listGrid = control<TcxGrid>(list, "cxGridDBTV");
        QTRY_COMPARE(focusFrameTarget(), listGrid);
        // A focus frame is a child of the parent of the widget it surrounds, so it is looked for
        // there and not inside the grid.
        const auto frames = listGrid->parentWidget()->findChildren<QFocusFrame *>();
        QCOMPARE(frames.size(), 1);
        // The frame is drawn outside the grid. If the grid reached the edge of its parent, a part
        // of the frame would fall outside and not be painted.
        QVERIFY2(listGrid->parentWidget()->rect().contains(frames.first()->geometry()),
                 "the focus frame is cut by the window");

        selectIntegration(list.get(), 901);
        // Sends the help event to the cell directly, so the test does not have to hover and wait.
        // An empty result means that no tooltip came up for that cell.
        auto toolTipOf = [](DataGrid *grid, int row, int column) {
            QToolTip::hideText();
            const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
            QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            pressKey(Qt::Key_H, Qt::AltModifier);
            QTRY_COMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "TabSheet2"));
            auto *history = control<TcxGrid>(ed, "cxGridDBTableView1");
            auto *columns = control<GridColumns>(ed, "historicoColumns");
            // The cell cuts the text, so the tooltip has to give it in full, exactly as it is
            // stored.
            QCOMPARE(toolTipOf(history, 0, columns->gridColumn(QStringLiteral("MENSAGEM_INTEGRACAO"))), message);
            QCOMPARE(toolTipOf(history, 0, columns->gridColumn(QStringLiteral("CAMINHO_ARQUIVOS"))),
                     folder(QStringLiteral("saida_901")));
            auto *files = control<TcxGrid>(ed, "cxGridDBTableViewArquivos");
            auto *fileColumns = control<GridColumns>(ed, "arquivosColumns");
            // The files shown belong to the history's current row, here the one with key 71.
            QCOMPARE(toolTipOf(files, 0, fileColumns->gridColumn(QStringLiteral("SHA256"))), hash);
            QCOMPARE(toolTipOf(files, 0, fileColumns->gridColumn(QStringLiteral("NOME_ARQUIVO"))),
                     QStringLiteral("01_KVD_CADPROD_20240331.txt"));
            // The whole message under the history, on as many lines as it takes.
            auto *whole = control<QLabel>(ed, "DBTextMensagem");
            QCOMPARE(whole->text(), message);
            QVERIFY(whole->wordWrap());
            QVERIFY(whole->isVisible());
            QVERIFY(whole->width() <= history->width());
            // heightForWidth() gives the height that the wrapped text needs at the present width.
            // A smaller label would cut off the last lines.
            QVERIFY(whole->height() >= whole->heightForWidth(whole->width()));
            pressKey(Qt::Key_Escape);
            QTRY_VERIFY(!ed->isVisible());
        });
        pressKey(Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // A set recorded and then undone (a rename put back, or undone by the next
    // run after a crash) published nothing: its history row is no success,
    // though the history table itself says nothing of it.
    void undoneSetIsNoSuccess_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("result");
        QTest::newRow("published") << QStringLiteral("PUBLICADO") << QStringLiteral("Ok");
        QTest::newRow("finished by the next run") << QStringLiteral("CONCLUIDO") << QStringLiteral("Ok");
        QTest::newRow("undone") << QStringLiteral("DESFEITO") << QStringLiteral("Erro");
        // An empty state stands for a run that has no journal row at all, which still counts as a
        // success.
        QTest::newRow("recorded before the journal") << QString() << QStringLiteral("Ok");
    }
    void undoneSetIsNoSuccess()
    {
        QFETCH(QString, journal);
        QFETCH(QString, result);
        bool edited = false;
        start();
        // The history row is the same in the four cases and holds no error message, so a different
        // result can come from the journal alone.
        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.historico_neogrid (id_historico_neogrid, id_integracao_neogrid, codigo_empresa,"
            " data_integracao, data_inicial, data_final, automatico, caminho_arquivos)"
            " values (0, 901, 1, '2024-04-01 08:00:00', '2024-03-01', '2024-03-31', 1, '/srv/x')"));
        if (!journal.isEmpty())
            m_module->db->exec(
                QStringLiteral("insert into orbex_ven.publicacao_neogrid (id_historico_neogrid, situacao,"
                               " identidade_pasta, periodo_encerrado) values (0, '%1', '1:2', 1)")
                    .arg(journal));
        auto list = openList();
        QVERIFY(activate(list.get()));
        selectIntegration(list.get(), 901);
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            const QStringList history =
                shownRows(control<TcxGrid>(ed, "cxGridDBTableView1"), control<GridColumns>(ed, "historicoColumns"));
            QCOMPARE(history.size(), 1);
            // The bars on both sides make the result match as a whole cell and not as a part of
            // some other text.
            QVERIFY2(history.first().contains(u'|' + result + u'|'), qPrintable(history.first()));
            pressKey(Qt::Key_Escape);
            QTRY_VERIFY(!ed->isVisible());
        });
        pressKey(Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // Closing the list during a run asks whether to stop it; after "Sim" the
    // run stops, and the list closes with the editor over it.
    void listClosedDuringRunCloses()
    {
        bool edited = false;
        start();
        // Two integrations, so that the run is still going after the first one's files.
        setFolder(901, folder(QStringLiteral("a")));
        setFolder(904, folder(QStringLiteral("b")));
        m_module->db->exec(
            QStringLiteral("update orbex_ven.integracao_neogrid set ativo = 1 where id_integracao_neogrid = 904"));
        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa,"
            " id_integracao_neogrid, sequencial_produto, integracao_ativa) values (904, 2, 904, 101, 1)"));
        auto list = openList();
        QVERIFY(activate(list.get()));
        selectIntegration(list.get(), 901);
        bool asked = false;
        // The timer is declared outside the handlers because it has to outlive the period screen;
        // it is stopped after the editor has closed.
        QTimer during;
        during.setInterval(0);
        whenModalThen<TF_IntegracaoNeoGridUnileverDetalhe>(edited, [&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            whenModal<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(
                [&](TF_IntegracaoNeoGridUnileverPeriodoSelecionado *p) {
                    p->vid_integracao_neogrid = 0;   // "< Todas >"
                    control<TcxDateEdit>(p, "cxDateEditInicial")->setDate(QDate(2024, 3, 1));
                    control<TcxDateEdit>(p, "cxDateEditFinal")->setDate(QDate(2024, 3, 31));
                    // The period screen is the context object, so the connection ends with it and
                    // the slot cannot run on a destroyed screen. The pointer p is a parameter of
                    // the handler and is therefore copied, while the rest is captured by
                    // reference.
                    connect(&during, &QTimer::timeout, p, [&, p] {
                        // Once a file is written, while the run goes on.
                        if (asked || !p->runningReport()
                            || !control<QLabel>(p, "lblAndamento")->text().contains(QStringLiteral("gravado")))
                            return;
                        // Set before the list is asked to close, since the question and the
                        // stopping can process events and call this slot again.
                        asked = true;
                        m_ui->confirmAnswer = true;
                        QVERIFY(!list->close());   // refused while the run stops
                    });
                    during.start();
                    pressKey(Qt::Key_G, Qt::AltModifier);
                });
            pressKey(Qt::Key_E, Qt::ControlModifier);
            // No key is sent to the editor: it has to close by itself as a consequence of the
            // list's pending close.
            QTRY_VERIFY(!ed->isVisible());
        });
        pressKey(Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        during.stop();
        // Shows that the slot found the run at work; otherwise the windows could have stayed open
        // or closed for another reason.
        QVERIFY(asked);
        // The first request was refused because of the run. The list closes later without being
        // asked a second time.
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(m_ui->texts(QStringLiteral("confirm")).last(),
                 QStringLiteral("Deseja interromper a exportação em andamento?"));
        // The history keeps the same text as a run stopped with the cancel button.
        QCOMPARE(
            m_module->value(QStringLiteral("select mensagem_integracao from orbex_ven.historico_neogrid")).toString(),
            QStringLiteral("Erro: Exportação interrompida pelo usuário"));
    }

    // The issue's road, with the real message boxes closed by Enter: a
    // refused supplier keeps the focus after its box, and "&Grava" (Alt+G)
    // refuses it again wherever the focus is; the row stays as stored.
    void refusedSupplierIsNeverStored()
    {
        start();
        MessageBoxInteraction boxes;
        Interaction *recorder = setInteraction(&boxes);
        auto list = openList();
        // Collects the texts of the real boxes. Its growing size tells that a further box has
        // appeared, even when the text is the same as before.
        QStringList seen;
        // Arms the answer to one box, so it is called before each key that is expected to bring
        // one up.
        auto answerBox = [&] {
            whenModal<QMessageBox>([&](QMessageBox *b) {
                seen << b->text();
                QTest::keyClick(b, Qt::Key_Return);
            });
        };
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QLineEdit *supplier = control<TDBEdit>(ed, "DBEditFornecedor");
            supplier->setFocus();
            supplier->selectAll();
            QTest::keyClicks(supplier, QStringLiteral("11"));   // an inactive supplier
            answerBox();
            pressKey(Qt::Key_Tab);
            QTRY_COMPARE(seen.size(), 1);
            QTRY_COMPARE(QApplication::focusWidget(), supplier);
            // The refused code is still in the field with the cursor behind it, so the letter is
            // added and the text becomes "11x".
            pressKey(Qt::Key_X);
            answerBox();
            pressKey(Qt::Key_Tab);
            QTRY_COMPARE(seen.size(), 2);
            QCOMPARE(seen.last(), QStringLiteral("'11x' não é um número válido"));
            QTRY_COMPARE(QApplication::focusWidget(), supplier);
            // Enter (as Tab) from the refused field: refused again, focus kept.
            answerBox();
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(seen.size(), 3);
            QTRY_COMPARE(QApplication::focusWidget(), supplier);
            // "&Grava" (Alt+G) refuses it too, and the field keeps the focus.
            answerBox();
            pressKey(Qt::Key_G, Qt::AltModifier);
            QTRY_COMPARE(seen.size(), 4);
            QCOMPARE(seen.last(), QStringLiteral("'11x' não é um número válido"));
            QVERIFY(ed->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), supplier);
            // The inactive supplier itself, typed clean: refused by "&Grava" too.
            supplier->selectAll();
            QTest::keyClicks(supplier, QStringLiteral("11"));
            answerBox();
            pressKey(Qt::Key_G, Qt::AltModifier);
            // The fifth box belongs to the code typed anew. The field went from "11x" to "11", so
            // the message changes from the one about numbers to the one about an inactive
            // supplier.
            QTRY_COMPARE(seen.size(), 5);
            QCOMPARE(seen.last(), QString::fromUtf8(kInativo));
            QTRY_COMPARE(QApplication::focusWidget(), supplier);
            // Text alone: refused, and the old supplier's name no longer shows beside it.
            supplier->selectAll();
            QTest::keyClicks(supplier, QStringLiteral("abc"));
            // The name is cleared while the user types and not on leaving the field, so a name
            // never stands beside a code it does not belong to at this point.
            QVERIFY(control<TDBText>(ed, "DBText1")->text().isEmpty());
            answerBox();
            pressKey(Qt::Key_G, Qt::AltModifier);
            QTRY_COMPARE(seen.size(), 6);
            QCOMPARE(seen.last(), QStringLiteral("'abc' não é um número válido"));
            QVERIFY(ed->isVisible());
            // Leaving asks about the typing; "Não" drops it.
            whenModal<QMessageBox>([&](QMessageBox *b) {
                seen << b->text();
                QTest::keyClick(b, Qt::Key_N, Qt::AltModifier);
            });
            // Alt+S leaves, which raises a question and not another supplier check, because the
            // handler armed before it answers "Não".
            pressKey(Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!ed->isVisible());
            QCOMPARE(seen.last(), QStringLiteral("Deseja gravar as alterações?"));
        });
        // The row of 901 is made current just before the edit button is pressed, since the editor
        // opens on the list's current row.
        clickCell(control<TcxGrid>(list, "cxGridDBTV"),
                  rowOf(control<TcxGrid>(list, "cxGridDBTV"), QStringLiteral("ID_INTEGRACAO_NEOGRID"), 901),
                  control<GridColumns>(list, "cxGridDBTVColumns")->gridColumn(QStringLiteral("CODIGO_FORNECEDOR")));
        click(control<TCommandButton>(list, "btnAltera"));
        setInteraction(recorder);
        // The supplier of the stored row is still 10, after five refused codes and a dropped edit.
        QCOMPARE(m_module->count(QStringLiteral("select codigo_fornecedor from orbex_ven.integracao_neogrid"
                                                " where id_integracao_neogrid = 901")),
                 10);
    }

    // Tab alone walks every control of a screen in a sensible order and comes
    // back to the first; grids let it leave; the focus frame follows.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("list") << QStringLiteral("list");
        QTest::newRow("editor") << QStringLiteral("editor");
        QTest::newRow("period screen") << QStringLiteral("period");
    }
    void tabOrder()
    {
        QFETCH(QString, screen);
        start();
        // Starts at the first control and presses Tab once for each expected stop, noting who has
        // the focus before each press. The whole order is compared at the end, so a failure shows
        // the first stop that differs.
        auto walk = [](QWidget *first, const QList<QWidget *> &expected) {
            first->setFocus();
            QList<QWidget *> seen;
            for (int i = 0; i < expected.size(); ++i) {
                QWidget *f = QApplication::focusWidget();
                seen << f;
                QWidget *framed = f;
                // A focused widget that lies in a grid is represented by the grid: the frame goes
                // around the whole grid and not around the part inside it.
                for (QWidget *w = f; w && !w->isWindow(); w = w->parentWidget())
                    if (qobject_cast<DataGrid *>(w))
                        framed = w;
                QCOMPARE(focusFrameTarget(), framed);
                pressKey(Qt::Key_Tab);
            }
            QCOMPARE(seen, expected);
            QCOMPARE(QApplication::focusWidget(), first);   // round again
        };
        if (screen == QLatin1String("list")) {
            auto list = openList();
            // The road through the list has two stops, the filter and the grid; its buttons are
            // reached by their keys and not by Tab.
            walk(control<TDBLookupComboBox>(list, "DBLookupComboBox1"),
                 {control<TDBLookupComboBox>(list, "DBLookupComboBox1"), control<TcxGrid>(list, "cxGridDBTV")});
        } else if (screen == QLatin1String("period")) {
            auto p = openPeriod(901);
            walk(control<TDBLookupComboBox>(p, "DBLookupComboBox1"),
                 {control<TDBLookupComboBox>(p, "DBLookupComboBox1"),
                  control<TcxDateEdit>(p, "cxDateEditInicial")->edit(),
                  control<TcxDateEdit>(p, "cxDateEditFinal")->edit(), control<QCheckBox>(p, "ChckBxResumoVendas")});
        } else {
            auto list = openList();
            whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
                // These controls stand above the tabs and are the same for the three pages, so
                // they form the first part of each of the three walks.
                QList<QWidget *> upper{
                    control<TDBEdit>(ed, "DBEditFornecedor"),       control<QToolButton>(ed, "bFornecedor"),
                    control<TDBEdit>(ed, "DBEditCaminhoArquivo"),   control<QToolButton>(ed, "bCaminho"),
                    control<TDBEdit>(ed, "DBEditSiglaNomeArquivo"), control<TDBCheckBox>(ed, "DBCheckBox1")};
                // A group of radio buttons is a single stop, namely the chosen button, so one of
                // the two is expected.
                QRadioButton *layout = control<TDBRadioGroup>(ed, "cxDBRadioGroupLayout")
                                           ->findChildren<QRadioButton *>()
                                           .first();   // "Neogrid", chosen
                upper << layout << control<QTabWidget>(ed, "PageControl1")->tabBar();
                // Eight stops above the pages and three on the product page make eleven Tab
                // presses until the focus is back on the supplier.
                walk(control<TDBEdit>(ed, "DBEditFornecedor"),
                     upper
                         + QList<QWidget *>{control<TcxGrid>(ed, "cxGridDBTV"), control<QToolButton>(ed, "B_Adiciona"),
                                            control<QToolButton>(ed, "B_Exclui")});
                // The tabs by keyboard: Ctrl+Tab / Ctrl+PgDn forward, back with Shift or PgUp, Alt+mnemonic.
                pressKey(Qt::Key_Tab, Qt::ControlModifier);
                QCOMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "TabSheet1"));
                // The page changed, so the last three stops are now those of the branches, while
                // the first eight stay the same.
                walk(control<TDBEdit>(ed, "DBEditFornecedor"),
                     upper
                         + QList<QWidget *>{control<TcxGrid>(ed, "cxGridDBTableView2"),
                                            control<QToolButton>(ed, "b_adicionaFilial"),
                                            control<QToolButton>(ed, "b_ExcluiFilial")});
                // Ctrl+PageDown moves one page on from wherever the focus is; after the walk that
                // is the supplier field.
                pressKey(Qt::Key_PageDown, Qt::ControlModifier);
                QCOMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "TabSheet2"));
                walk(control<TDBEdit>(ed, "DBEditFornecedor"),
                     upper
                         + QList<QWidget *>{control<TcxGrid>(ed, "cxGridDBTableView1"),
                                            control<TcxGrid>(ed, "cxGridDBTableViewArquivos"),
                                            control<QToolButton>(ed, "bAdicionaIntegração")});
                pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
                QCOMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "TabSheet1"));
                pressKey(Qt::Key_PageUp, Qt::ControlModifier);
                QCOMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "tbProdutos"));
                // The mnemonics lead straight to a page, whichever one is in front. The change is
                // waited for, as an Alt key may take effect after the call has returned.
                pressKey(Qt::Key_H, Qt::AltModifier);
                QTRY_COMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(),
                             control<QWidget>(ed, "TabSheet2"));
                pressKey(Qt::Key_I, Qt::AltModifier);
                QTRY_COMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(),
                             control<QWidget>(ed, "TabSheet1"));
                // Every icon button names its key.
                for (QToolButton *b :
                     {control<QToolButton>(ed, "bFornecedor"), control<QToolButton>(ed, "bCaminho"),
                      control<QToolButton>(ed, "B_Adiciona"), control<QToolButton>(ed, "B_Exclui"),
                      control<QToolButton>(ed, "b_adicionaFilial"), control<QToolButton>(ed, "b_ExcluiFilial"),
                      control<QToolButton>(ed, "bAdicionaIntegração")})
                    QVERIFY2(b->toolTip().endsWith(u')'), qPrintable(b->toolTip()));
                click(control<TCommandButton>(ed, "B_Sair"));
            });
            click(control<TCommandButton>(list, "btnNovo"));
        }
    }

    // Open, edit, add a product by its lookup, store, "Nova Exportação", run
    // and close, with keys only: no mouse event reaches the application.
    void keyboardOnlyRoad()
    {
        start();
        setFolder(901, folder(QStringLiteral("teclado")));
        struct MouseCounter : QObject
        {
            int presses = 0;
            // Returning false passes the event on, so the filter counts and does not change what
            // the application receives.
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
                    ++presses;
                return false;
            }
        } mouse;
        // A filter on the application object sees the events of its widgets, including those of
        // dialogs opened later.
        qApp->installEventFilter(&mouse);
        auto list = openList();
        bool done = false;
        QVERIFY(activate(list.get()));
        // The grid is given the focus, so that the arrow keys move among the integrations and not
        // in the company filter.
        control<TcxGrid>(list, "cxGridDBTV")->setFocus();
        const int row = rowOf(control<TcxGrid>(list, "cxGridDBTV"), QStringLiteral("ID_INTEGRACAO_NEOGRID"), 901);
        for (int i = 0; i < row; ++i)
            pressKey(Qt::Key_Down);
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 901);
            pressKey(Qt::Key_Tab);   // to the tag, past the upper fields
            control<TDBEdit>(ed, "DBEditSiglaNomeArquivo")->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("TECLA"));
            lookupPicks(QStringLiteral("P002"));
            pressKey(Qt::Key_Insert);
            // The product is stored as soon as it is picked, so the second row is there before the
            // integration itself is saved.
            QTRY_COMPARE(ed->Q_Produtos.visibleRowCount(), 2);
            // The lookup hands the keyboard back to the editor.
            QTRY_COMPARE(QApplication::activeWindow(), ed);
            QVERIFY(QApplication::focusWidget());
            whenModal<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(
                [&](TF_IntegracaoNeoGridUnileverPeriodoSelecionado *p) {
                    QCOMPARE(p->vid_integracao_neogrid, 901);
                    control<TcxDateEdit>(p, "cxDateEditInicial")->edit()->setFocus();
                    // The field already has a date, so its text is selected as a whole and the
                    // digits that follow replace it.
                    pressKey(Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01032024"));
                    pressKey(Qt::Key_Tab);
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("31032024"));
                    pressKey(Qt::Key_G, Qt::AltModifier);
                    QTRY_VERIFY(!p->isVisible());
                });
            // Ctrl+E opens the period screen for the integration being edited and brings the
            // history tab to the front, which is checked after the run.
            pressKey(Qt::Key_E, Qt::ControlModifier);
            QTRY_COMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "TabSheet2"));
            QTRY_COMPARE(ed->q_historico.visibleRowCount(), 1);
            QTRY_COMPARE(QApplication::activeWindow(), ed);
            QTRY_VERIFY(QApplication::focusWidget());
            // The tag typed at the beginning is still pending after the run, and this save stores
            // it.
            pressKey(Qt::Key_G, Qt::AltModifier);
            QTRY_VERIFY(!ed->isVisible());
            done = true;
        });
        pressKey(Qt::Key_A, Qt::AltModifier);
        // The wait is longer than elsewhere because the whole road, with a lookup and an export,
        // takes place within it.
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        qApp->removeEventFilter(&mouse);
        // A single press would show up here, including one made by a helper that clicks; that is
        // why this test uses keys throughout.
        QCOMPARE(mouse.presses, 0);
        QCOMPARE(m_module
                     ->value(QStringLiteral("select sigla_nome_arquivo from orbex_ven.integracao_neogrid"
                                            " where id_integracao_neogrid = 901"))
                     .toString(),
                 QStringLiteral("TECLA"));
        QCOMPARE(m_module->count(QStringLiteral(
                     "select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = 901")),
                 2);
        QCOMPARE(m_module->count(
                     QStringLiteral("select count(*) from orbex_ven.historico_neogrid where id_integracao_neogrid = 901"
                                    " and data_final = '2024-03-31'")),
                 1);
    }

    // Sair with typing not stored asks; "Cancelar" stays, "Não" drops it,
    // "Sim" stores it. Without changes it closes at once.
    void unsavedChangesAsk_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Cancelar") << int(Interaction::Answer::Cancelar) << false << QString();
        QTest::newRow("Não") << int(Interaction::Answer::Nao) << true << QString();
        QTest::newRow("Sim") << int(Interaction::Answer::Sim) << true << QStringLiteral("NOVA");
    }
    void unsavedChangesAsk()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        start();
        auto list = openList();
        selectIntegration(list.get(), 901);
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            // The first visit changes nothing and leaves at once. It is the counterpart to the
            // second one, in which something has been typed.
            click(control<TCommandButton>(ed, "B_Sair"));   // nothing changed: no question
            QVERIFY(!ed->isVisible());
        });
        click(control<TCommandButton>(list, "btnAltera"));
        QVERIFY(m_ui->texts(QStringLiteral("ask")).isEmpty());
        selectIntegration(list.get(), 901);
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            control<TDBEdit>(ed, "DBEditSiglaNomeArquivo")->setFocus();
            QTest::keyClicks(control<TDBEdit>(ed, "DBEditSiglaNomeArquivo"), QStringLiteral("NOVA"));
            m_ui->askAnswer = Interaction::Answer(answer);
            click(control<TCommandButton>(ed, "B_Sair"));
            QCOMPARE(m_ui->texts(QStringLiteral("ask")), QStringList{QStringLiteral("Deseja gravar as alterações?")});
            QCOMPARE(!ed->isVisible(), closes);
            // "Cancelar" leaves the modal editor open, and the test could not go on. The answer is
            // changed to "Não" and the editor closed without storing.
            if (!closes) {
                m_ui->askAnswer = Interaction::Answer::Nao;
                ed->close();
            }
        });
        click(control<TCommandButton>(list, "btnAltera"));
        // Integration 901 has no tag in the fixture, so an empty text here means that the typing
        // was not stored.
        QCOMPARE(m_module
                     ->value(QStringLiteral("select sigla_nome_arquivo from orbex_ven.integracao_neogrid"
                                            " where id_integracao_neogrid = 901"))
                     .toString(),
                 stored);
    }

    // Ctrl+E starts a run from any field: a text field's own Ctrl+E ("end of
    // line" in X11 key bindings) must not override the window's shortcut.
    void runKeyFromATextField()
    {
        start();
        auto list = openList();
        // The first flag starts as true, the failing value, so the test cannot pass if the handler
        // ends before the answer has been read.
        bool overridden = true, opened = false;
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            // The offscreen platform binds keys as Windows does: this makes the
            // field claim Ctrl+E as a line edit does under X11.
            struct EndOfLine : QObject
            {
                bool eventFilter(QObject *, QEvent *e) override
                {
                    if (e->type() != QEvent::ShortcutOverride)
                        return false;
                    const auto *k = static_cast<QKeyEvent *>(e);
                    // Accepting a ShortcutOverride tells Qt that the control wants the key for
                    // itself, and the shortcut of the window is then not triggered.
                    if (k->key() == Qt::Key_E && k->modifiers() == Qt::ControlModifier)
                        e->accept();
                    // The event goes on after the claim, so the editor has the chance to take it
                    // back before the shortcut is decided.
                    return false;
                }
            } endOfLine;
            auto *field = control<TDBEdit>(ed, "DBEditSiglaNomeArquivo");
            field->installEventFilter(&endOfLine);
            field->setFocus();
            // What the window system asks the focused control before a shortcut fires.
            QKeyEvent ask(QEvent::ShortcutOverride, Qt::Key_E, Qt::ControlModifier);
            // A new event counts as accepted, so it is set to ignored first. What it says after it
            // was sent is then the decision of those who received it.
            ask.ignore();
            QApplication::sendEvent(field, &ask);
            overridden = ask.isAccepted();
            whenModal<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(
                [&](TF_IntegracaoNeoGridUnileverPeriodoSelecionado *p) {
                    opened = true;
                    // The period screen is closed without a run, since the test is about the key
                    // that opens it.
                    p->close();
                });
            pressKey(Qt::Key_E, Qt::ControlModifier);
            QTRY_VERIFY(opened);
            m_ui->askAnswer = Interaction::Answer::Nao;
            click(control<TCommandButton>(ed, "B_Sair"));
        });
        selectIntegration(list.get(), 901);
        click(control<TCommandButton>(list, "btnAltera"));
        QVERIFY(opened);
        // Nobody may have kept the key for the text field, or the window's shortcut would have
        // been lost.
        QVERIFY(!overridden);
    }

    // The folder button offers to create a folder that does not exist.
    void folderButtonCreates_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("answer");
        QTest::newRow("existing folder: no question") << true << true;
        QTest::newRow("missing, Sim: created") << false << true;
        QTest::newRow("missing, Não: nothing") << false << false;
    }
    void folderButtonCreates()
    {
        QFETCH(bool, exists);
        QFETCH(bool, answer);
        start();
        // The missing folder lies two levels below the output folder, so creating it has to make
        // the level between as well.
        const QString path =
            exists ? folder(QStringLiteral("existe")) : QDir(m_out->path()).filePath(QStringLiteral("nova/sub"));
        m_ui->folderAnswer = path;
        m_ui->confirmAnswer = answer;
        auto list = openList();
        QString shown;
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            control<TDBEdit>(ed, "DBEditCaminhoArquivo")->setFocus();
            // F3 in the folder field does what the folder button does, and takes the prepared
            // answer.
            pressKey(Qt::Key_F3);
            // Read before the editor is left, because the typed value is dropped with it.
            shown = control<TDBEdit>(ed, "DBEditCaminhoArquivo")->text();
            m_ui->askAnswer = Interaction::Answer::Nao;
            click(control<TCommandButton>(ed, "B_Sair"));
        });
        click(control<TCommandButton>(list, "btnNovo"));
        const QStringList asked = m_ui->texts(QStringLiteral("confirm"));
        QCOMPARE(asked,
                 exists ? QStringList()
                        : QStringList{QStringLiteral("A pasta \"%1\" não existe. Deseja criá-la?").arg(path)});
        // The folder is there at the end if it was there before or if its creation was accepted.
        QCOMPARE(QFileInfo(path).isDir(), exists || answer);
        // The field takes the path just when the folder exists at the end; after "Não" it stays
        // empty.
        QCOMPARE(shown, exists || answer ? path : QString());
    }

    // The history's files: the grid under the history follows its current row.
    void historyShowsFiles()
    {
        start();
        auto &db = *m_module->db;
        db.exec(QStringLiteral(
            "insert into orbex_ven.historico_neogrid (id_historico_neogrid, id_integracao_neogrid, codigo_empresa,"
            " data_integracao, data_inicial, data_final, automatico, caminho_arquivos)"
            " values (71, 901, 1, '2024-04-01 08:00:00', '2024-03-01', '2024-03-31', 0, '/srv/x')"));
        db.exec(QStringLiteral(
            "insert into orbex_ven.historico_neogrid (id_historico_neogrid, id_integracao_neogrid, codigo_empresa,"
            " data_integracao, data_inicial, data_final, automatico, caminho_arquivos)"
            " values (72, 901, 1, '2024-05-01 08:00:00', '2024-04-01', '2024-04-30', 0, '/srv/x')"));
        // The same filler serves as digest for the three files, as the test is about which files
        // are shown and in which order.
        const QString hash(64, u'a');
        // The two files of run 71 are stored in reverse, number 2 before number 1, so the order in
        // the grid has to come from that number. The sizes and line counts are large enough to
        // need thousands separators.
        for (auto [id, ordem, nome, bytes, linhas] : {std::tuple{71, 2, "01_KVD_CADSITE_20240331.txt", 120, 3},
                                                      std::tuple{71, 1, "01_KVD_CADPROD_20240331.txt", 1234567, 12945},
                                                      std::tuple{72, 1, "01_KVD_CADPROD_20240430.txt", 99, 1}})
            db.exec(QStringLiteral(
                        "insert into orbex_ven.historico_neogrid_arquivo (id_historico_neogrid, ordem, nome_arquivo,"
                        " tamanho_bytes, quantidade_linhas, sha256) values (%1, %2, '%3', %4, %5, '%6')")
                        .arg(id)
                        .arg(ordem)
                        .arg(QLatin1String(nome))
                        .arg(bytes)
                        .arg(linhas)
                        .arg(hash));
        // The default locale belongs to the whole process. It is changed before the screens are
        // created and set back at the end of the test, since later tests expect the plain one.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        auto list = openList();
        selectIntegration(list.get(), 901);
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            pressKey(Qt::Key_H, Qt::AltModifier);
            QTRY_COMPARE(control<QTabWidget>(ed, "PageControl1")->currentWidget(), control<QWidget>(ed, "TabSheet2"));
            // Newest run first: its one file.
            QCOMPARE(shownRows(control<TcxGrid>(ed, "cxGridDBTableViewArquivos"),
                               control<GridColumns>(ed, "arquivosColumns")),
                     QStringList{QStringLiteral("01_KVD_CADPROD_20240430.txt|99|1|") + hash});
            control<TcxGrid>(ed, "cxGridDBTableView1")->setFocus();
            // Down goes from the newest run to the older one, and the file grid has to follow
            // without any further action.
            pressKey(Qt::Key_Down);
            QCOMPARE(shownRows(control<TcxGrid>(ed, "cxGridDBTableViewArquivos"),
                               control<GridColumns>(ed, "arquivosColumns")),
                     (QStringList{QStringLiteral("01_KVD_CADPROD_20240331.txt|1.234.567|12.945|") + hash,
                                  QStringLiteral("01_KVD_CADSITE_20240331.txt|120|3|") + hash}));
            // The history grid keeps its columns.
            QCOMPARE(control<GridColumns>(ed, "historicoColumns")->columns().size(), 7);
            click(control<TCommandButton>(ed, "B_Sair"));
        });
        click(control<TCommandButton>(list, "btnAltera"));
        QLocale::setDefault(QLocale::c());
    }

    // Company codes show whole in the list's filter and the period screen's
    // list; counts in the run's texts follow the locale.
    void codesAndCounts()
    {
        start();
        // A code with three digits is the case in which a field made for two would cut off a part.
        m_module->db->exec(
            QStringLiteral("INSERT INTO orbex_fis.empresa (codigo_empresa, id_entidade, cgc, razao_social, uf)"
                           " VALUES (123, 1, '1', 'CENTO E VINTE E TRES LTDA', 'SP')"));
        // The filter offers companies the user may work with, so the new one needs a grant to
        // appear in it.
        m_module->db->exec(
            QStringLiteral("INSERT INTO orbex.usuario_empresa (usuario, codigo_empresa) VALUES ('PUBLIC', 123)"));
        m_module->db->exec(
            QStringLiteral("insert into orbex_ven.integracao_neogrid (id_integracao_neogrid, codigo_empresa,"
                           " codigo_fornecedor, layout_integracao, ativo) values (907, 123, 14, 'N', 1)"));
        auto list = openList();
        const int i = control<TDBLookupComboBox>(list, "DBLookupComboBox1")->findData(123);
        QVERIFY(i >= 0);
        // The filter pads the code to two digits at least and does not shorten it: 1 gives "01",
        // while 123 stays whole.
        QCOMPARE(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->itemText(i),
                 QStringLiteral("( 123) CENTO E VINTE E TRES LTDA"));
        QCOMPARE(control<TDBLookupComboBox>(list, "DBLookupComboBox1")
                     ->itemText(control<TDBLookupComboBox>(list, "DBLookupComboBox1")->findData(1)),
                 QStringLiteral("( 01) DISTRIBUIDORA ALFA LTDA"));
        // The integration is opened by its key, so its entry is the current one and can be read
        // from the combo box directly.
        auto p = openPeriod(907);
        QCOMPARE(control<TDBLookupComboBox>(p, "DBLookupComboBox1")->currentText(),
                 QStringLiteral("(123) - CENTO E VINTE E TRES LTDA - ZETA COMERCIO LTDA"));

        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The two texts are made from values filled in by hand, so the number format can be
        // checked without an export.
        IntegrationOutcome o;
        o.id = 1;
        o.company = 1;
        o.supplier = QStringLiteral("X");
        GeneratedFile f;
        f.fileName = QStringLiteral("A.txt");
        f.lines = 12945;
        // In this locale the thousands are separated by a dot, so 12945 reads 12.945.
        QVERIFY(ConsoleRunReporter::writtenText(o, f).endsWith(QStringLiteral("A.txt gravado, 12.945 linhas")));
        QVERIFY(ConsoleRunReporter::writingText(o, QStringLiteral("A.txt"), 13081)
                    .endsWith(QStringLiteral("13.081 linhas")));
        // Put back, because the default locale would otherwise stay in force for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    // The screens grow with their window, the grids with them, and open
    // again at the size they were left at.
    void windowsGrow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("list") << QStringLiteral("list");
        QTest::newRow("editor") << QStringLiteral("editor");
        QTest::newRow("period screen") << QStringLiteral("period");
    }
    void windowsGrow()
    {
        QFETCH(QString, screen);
        start();
        // Sizes kept from earlier runs are removed, so the first window opens at its built-in
        // size, which the test compares.
        QSettings(QStringLiteral("orbex"), QStringLiteral("neogrid")).clear();
        const QSize bigger(1100, 700);
        // The size it opened at; the window and the control took the new room.
        auto grow = [&](QWidget *w, QWidget *stretched) {
            const QSize before = w->size();
            const int inner = stretched->width();
            w->resize(bigger);
            // The layout places the controls anew when the events are processed; before that the
            // inner width would still be the old one.
            QCoreApplication::processEvents();
            return before == w->size() || w->size() != bigger || stretched->width() <= inner ? QSize() : before;
        };
        if (screen == QLatin1String("list")) {
            {
                auto list = openList();
                QCOMPARE(grow(list.get(), control<TcxGrid>(list, "cxGridDBTV")), QSize(852, 466));
                // The grid has to become taller too: more than 366 pixels, the height the window
                // opened at less 100.
                QVERIFY(control<TcxGrid>(list, "cxGridDBTV")->height() > 466 - 100);
                // Closing is the moment at which the size must have been kept, since the screen
                // opened next is a new object.
                list->close();
            }
            auto again = openList();
            QCOMPARE(again->size(), bigger);
        } else if (screen == QLatin1String("period")) {
            {
                auto p = openPeriod(901);
                QCOMPARE(grow(p.get(), control<QLabel>(p, "lblAndamento")), QSize(597, 273));
                p->close();
            }
            auto again = openPeriod(901);
            QCOMPARE(again->size(), bigger);
        } else {
            auto list = openList();
            // The first round makes the window bigger and closes it; the second opens a new editor
            // and looks at its size.
            for (int round = 0; round < 2; ++round) {
                whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
                    if (round == 0) {
                        QCOMPARE(grow(ed, control<TcxGrid>(ed, "cxGridDBTV")), QSize(770, 493));
                        // The opening height less 152 and 37 gives 304, which the product grid has
                        // to exceed in the bigger window.
                        QVERIFY(control<TcxGrid>(ed, "cxGridDBTV")->height() > 493 - 152 - 37);
                    } else {
                        QCOMPARE(ed->size(), bigger);
                    }
                    click(control<TCommandButton>(ed, "B_Sair"));
                });
                click(control<TCommandButton>(list, "btnNovo"));
            }
        }
        // The settings are cleared again, so that other tests get their windows at the usual size.
        QSettings(QStringLiteral("orbex"), QStringLiteral("neogrid")).clear();
    }

    // A right click makes the row under it current before its menu opens.
    void rightClickSelectsRow()
    {
        start();
        auto list = openList();
        // Records are counted from 0, so the list starts on its first row and the click goes to
        // the second.
        QCOMPARE(list->MainTable.recNo(), 0);
        const QRect cell = control<TcxGrid>(list, "cxGridDBTV")
                               ->visualRect(control<TcxGrid>(list, "cxGridDBTV")
                                                ->model()
                                                ->index(1,
                                                        control<GridColumns>(list, "cxGridDBTVColumns")
                                                            ->gridColumn(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))));
        // The menu event is made by hand, and no mouse press comes before it. The change of row
        // therefore has to come from the handling of the menu request itself.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(),
                               control<TcxGrid>(list, "cxGridDBTV")->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(control<TcxGrid>(list, "cxGridDBTV")->viewport(), &menu);
        QCOMPARE(list->MainTable.recNo(), 1);
        QTRY_VERIFY(control<QMenu>(list, "Main_PopupMenu")->isVisible());
        // The menu is closed, so that no open popup keeps the input when the list goes away.
        control<QMenu>(list, "Main_PopupMenu")->close();
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the tests. The moc output
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestConsole)
#include "tst_console.moc"
