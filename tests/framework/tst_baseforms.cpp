/*
 * Shows real screens and drives them with real keys and clicks, then checks focus, selected
 * columns, datasets, recorded error boxes and window state. KeyScreen puts the same five controls
 * on different base screens, so one test body can check the Enter rule for each; small subclasses
 * replace a single handler to count or to fail. The tests share one session, while those that
 * change what they cannot share make their own: OwnQueryScreen owns its query, and secondSession
 * opens a second database. Focus checks need an active window, so activate() comes before them.
 */
#include "data/dberror.h"
#include "framework/detailgridxe.h"
#include "framework/dbedit.h"
#include "framework/entrygridxe.h"
#include "framework/errordisplay.h"
#include "framework/grids.h"
#include "framework/interaction.h"
#include "framework/pesquisaglobalxe.h"
#include "framework/single_formxe.h"
#include "uitest.h"
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <type_traits>

namespace {

// A base screen made with what it takes: the session, its connection or nothing.
template <class Form>
std::unique_ptr<Form> createScreen(TGlobal_Library &session)
{
    // Only the branch that fits Form is compiled, so a screen needs just one of the three
    // constructors. A screen that takes the session is tried first.
    if constexpr (std::is_constructible_v<Form, TGlobal_Library &>)
        return createForm<Form>(session);
    else if constexpr (std::is_constructible_v<Form, Connection &>)
        return createForm<Form>(session.DBXConnection);
    else
        return createForm<Form>();
}

// The controls of the Enter rules, in this tab order, in a screen's client area.
template <class Form>
struct KeyScreen
{
    // The first member, so built first and destroyed last: the constructor needs its client area,
    // and source and rows are gone before the controls are deleted with the screen.
    std::unique_ptr<Form> form;
    Query rows;
    TDataSource source{nullptr, &rows};
    // These five have no owner until the constructor's layout puts them into the client area; from
    // then on the screen deletes them.
    QLineEdit *edit = new QLineEdit;
    QPlainTextEdit *memo = new QPlainTextEdit;
    TDBGrid *dbGrid = new TDBGrid;
    TcxGrid *cxGrid = new TcxGrid;
    QLineEdit *last = new QLineEdit;

    explicit KeyScreen(TGlobal_Library &session) : form(createScreen<Form>(session)), rows(&session.DBXConnection)
    {
        auto *layout = new QVBoxLayout(form->clientArea());
        // The order of this list sets the tab order, and with it what "next control" means in
        // enterRuleData().
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(memo), static_cast<QWidget *>(dbGrid),
                           static_cast<QWidget *>(cxGrid), static_cast<QWidget *>(last)})
            layout->addWidget(w);
        // Three columns give the indexes 0 to 2 that the test rows count in.
        rows.setSql(QStringLiteral("select 1 A, 2 B, 3 C from dual union all select 4, 5, 6 from dual"));
        rows.open();
        dbGrid->setDataSource(&source);
        cxGrid->setDataSource(&source);
    }
    // Turns the names used in the test rows into this screen's controls; any name not listed,
    // "last" included, gives the last edit.
    QWidget *control(const QString &name) const
    {
        if (name == QLatin1String("edit"))
            return edit;
        if (name == QLatin1String("memo"))
            return memo;
        if (name == QLatin1String("dbGrid"))
            return dbGrid;
        if (name == QLatin1String("cxGrid"))
            return cxGrid;
        return last;
    }
};

// A single-record screen whose "&Sair" does something else.
class ReboundSair : public TCF_Single_FormXE
{
public:
    int clicks = 0;
    // Does not call the base handler, so the screen stays open and a test can count several
    // clicks.
    void B_SairClick(QObject *) override { ++clicks; }
};

// A single-record screen whose "&Sair" handler fails.
class FailingSair : public TCF_Single_FormXE
{
public:
    bool silent = false;
    void B_SairClick(QObject *) override
    {
        // Abort() leaves the handler, so the error below is raised only when silent is false.
        if (silent)
            Abort();
        throw DbError(QStringLiteral("test"), QStringLiteral("ORA-00001: unique constraint violated"));
    }
};

// A screen that owns its query as a member, as the console's screens do: the
// query is gone before the base screen's destructor hides the window and
// deletes the controls bound to it.
class OwnQueryScreen : public TCF_Global_FormXE
{
public:
    explicit OwnQueryScreen(Connection &c) : rows(&c)
    {
        // With cached updates, what a test types stays in memory and the constant select never has
        // to be written back.
        rows.setCachedUpdates(true);
        rows.setSql(QStringLiteral("select 1 A, 'um' B from dual union all select 2, 'dois' from dual"));
        rows.open();
        auto *layout = new QVBoxLayout(clientArea());
        layout->addWidget(grid);
        layout->addWidget(edit);
        // The grid must accept edits, or no cell editor could be open when the screen is
        // destroyed.
        grid->setReadOnly(false);
        grid->setDataSource(source);
        edit->setDataSource(source);
        edit->setDataField(QStringLiteral("B"));
        // Reads the query when the edit loses the focus. Destroying the screen can take the focus
        // away, so this handler would touch the query after its end if it still ran then.
        edit->OnExit = [this](QObject *) { rows.fieldByName(QStringLiteral("B")).asString(); };
    }
    Query rows;
    // The source has the screen as its parent and the layout gives the grid and the edit theirs,
    // so all three are deleted by the base destructor, after rows.
    TDataSource *source = new TDataSource(this, &rows);
    TcxGrid *grid = new TcxGrid;
    TDBEdit *edit = new TDBEdit;
};

// Returns object names rather than captions, so a test does not depend on the menu's wording.
QStringList visibleItems(QMenu *menu)
{
    QStringList out;
    const auto actions = menu->actions();
    for (QAction *a : actions)
        if (a->isVisible() && !a->isSeparator())
            out << a->objectName();
    return out;
}

// A single-record screen that counts its show handler's runs.
class CountingShow : public TCF_Single_FormXE
{
public:
    int shows = 0;
    void FormShow(QObject *) override { ++shows; }
};

// A record editor whose restrictions a test reads without showing it.
class RestrictionReader : public TCF_DetailGridXE
{
public:
    using TCF_DetailGridXE::readRestrictions;
    using TCF_DetailGridXE::TCF_DetailGridXE;
};

}   // namespace

// The root, single-record, list and detail screens: header, command buttons,
// Enter as Tab, Ctrl+F4, and errors escaping a handler.
class TestBaseForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiSession> m_ui;

    template <class Form>
    void enterRule()
    {
        // The rows come from the _data function of the slot that called this template, rootEnter
        // or detailEnter.
        QFETCH(QString, control);
        QFETCH(int, startColumn);
        QFETCH(QString, focusAfter);
        QFETCH(int, columnAfter);
        QFETCH(QString, memoAfter);

        KeyScreen<Form> s(m_ui->session);
        // Without an active window QApplication::focusWidget() is null and the checks below could
        // not pass.
        QVERIFY(activate(s.form.get()));
        QWidget *start = s.control(control);
        start->setFocus();
        // A column of 0 or more is given only for rows that start in a grid, which makes the cast
        // valid; -1 means no column to set or to check.
        if (startColumn >= 0)
            static_cast<DataGrid *>(start)->setSelectedIndex(startColumn);
        // Proves that the edit never saw the key: a focus change alone would not show it, since
        // the edit could have handled Enter first.
        QSignalSpy returnPressed(s.edit, &QLineEdit::returnPressed);
        s.memo->setPlainText(QStringLiteral("ab"));
        // With the cursor at the end, a line break gives "ab\n" and not a break before the text.
        s.memo->moveCursor(QTextCursor::End);

        pressKey(Qt::Key_Return);

        QCOMPARE(QApplication::focusWidget(), s.control(focusAfter));
        if (columnAfter >= 0)
            QCOMPARE(static_cast<DataGrid *>(start)->selectedIndex(), columnAfter);
        QCOMPARE(s.memo->toPlainText(), memoAfter);
        QCOMPARE(returnPressed.count(), 0);
    }

    // The first three rows hold for both kinds of screen. With detail set, the memo and the suite
    // grid keep Enter for themselves; otherwise both pass the focus on.
    void enterRuleData(bool detail)
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("startColumn");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<int>("columnAfter");
        QTest::addColumn<QString>("memoAfter");
        QTest::newRow("edit box: next control, nothing typed") << "edit" << -1 << "memo" << -1 << "ab";
        QTest::newRow("plain grid: next column") << "dbGrid" << 0 << "dbGrid" << 1 << "ab";
        // Enter never leaves the plain grid: from index 2, the last of three columns, it goes back
        // to 0.
        QTest::newRow("plain grid: last column wraps to first") << "dbGrid" << 2 << "dbGrid" << 0 << "ab";
        if (detail) {
            QTest::newRow("memo: line break") << "memo" << -1 << "memo" << -1 << "ab\n";
            QTest::newRow("suite grid keeps the key") << "cxGrid" << 1 << "cxGrid" << 1 << "ab";
        } else {
            QTest::newRow("memo: next control") << "memo" << -1 << "dbGrid" << -1 << "ab";
            // The focus goes on to the last edit while the grid's own column stays at 1, so the
            // grid did not act on the key.
            QTest::newRow("suite grid: next control") << "cxGrid" << 1 << "last" << 1 << "ab";
        }
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        m_ui = std::make_unique<UiSession>();
    }
    void cleanupTestCase() { m_ui.reset(); }

    void headerAndSizes()
    {
        auto root = createForm<TCF_Global_FormXE>();
        QVERIFY(activate(root.get()));
        QCOMPARE(root->windowTitle(), QStringLiteral("<Inserir um Título>"));
        QCOMPARE(root->size(), QSize(615, 335));
        // The designed size is the smallest; the window grows.
        QCOMPARE(root->minimumSize(), QSize(615, 335));
        // An upper limit equal to the size would mean a fixed window.
        QVERIFY(root->maximumSize().width() > 615);
        QCOMPARE(control<QWidget>(root, "Panel_ToolBar")->geometry(), QRect(0, 0, 615, 37));
        QCOMPARE(control<QWidget>(root, "Panel_TopToolBar")->height(), 5);
        // QRect::bottom() is the top plus the height minus 1, so 36 is the last pixel row of a
        // panel 37 high.
        QCOMPARE(control<TBevel>(root, "Bevel_Panel")->geometry().bottom(), 36);
        // Centred on the screen.
        const QRect screen = root->screen()->availableGeometry();
        // Centres are whole pixels, so rounding may put them one apart.
        QVERIFY(qAbs(root->frameGeometry().center().x() - screen.center().x()) <= 1);

        auto list = createForm<TCF_EntryGridXE>(m_ui->main());
        QVERIFY(activate(list.get()));
        QCOMPARE(list->size(), QSize(852, 466));
        QCOMPARE(control<TCommandButton>(list, "btnNovo")->x(), 5);
        QCOMPARE(control<TCommandButton>(list, "btnAltera")->x(), 70);
        // The places start at 5, 70 and 135, one button width of 65 apart. This button comes after
        // the third place and a gap of 8: 135 + 65 + 8 = 208.
        QCOMPARE(control<TCommandButton>(list, "btnLocaliza")->x(), 135 + 65 + 8);
    }

    void commandButtons_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("single") << "single";
        QTest::newRow("list") << "list";
        QTest::newRow("detail") << "detail";
    }
    void commandButtons()
    {
        QFETCH(QString, screen);
        // Held by the root type, since the checks below need nothing from the derived screens.
        std::unique_ptr<TCF_Global_FormXE> form;
        if (screen == QLatin1String("single"))
            form = createScreen<TCF_Single_FormXE>(m_ui->session);
        else if (screen == QLatin1String("list"))
            form = createScreen<TCF_EntryGridXE>(m_ui->session);
        else
            form = createScreen<TCF_DetailGridXE>(m_ui->session);
        const auto buttons = control<TToolBar>(form, "ToolBar1")->findChildren<TCommandButton *>();
        // With no buttons the loop would check nothing and still pass.
        QVERIFY(!buttons.isEmpty());
        for (TCommandButton *b : buttons) {
            QCOMPARE(b->size(), QSize(65, 26));
            QVERIFY(b->autoRaise());
            QVERIFY2(b->caption().contains(u'&'), qPrintable(b->objectName()));
            QVERIFY(!b->toolTip().isEmpty());
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
            QVERIFY(b->font().bold());
            // A click must leave the focus in the control being edited.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
    }

    void rootEnter_data() { enterRuleData(false); }
    void rootEnter() { enterRule<TCF_Global_FormXE>(); }
    void detailEnter_data() { enterRuleData(true); }
    void detailEnter() { enterRule<TCF_DetailGridXE>(); }

    // Shows that the Enter rule takes no other key: letters reach the edit, Tab types a tab
    // character in the memo, and Tab in the edit moves on to the memo.
    void otherKeysPass()
    {
        KeyScreen<TCF_Global_FormXE> s(m_ui->session);
        QVERIFY(activate(s.form.get()));
        s.edit->setFocus();
        QTest::keyClicks(s.edit, QStringLiteral("x1"));
        QCOMPARE(s.edit->text(), QStringLiteral("x1"));
        s.memo->setFocus();
        pressKey(Qt::Key_Tab);
        QCOMPARE(s.memo->toPlainText(), QStringLiteral("\t"));
        s.edit->setFocus();
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s.memo);
    }

    void singleFormPopup()
    {
        auto form = createForm<TCF_Single_FormXE>();
        QCOMPARE(form->windowTitle(), QStringLiteral("<coloque um título aqui>"));
        // The other menu items exist, with the shortcuts checked below, but are hidden.
        QCOMPARE(visibleItems(control<QMenu>(form, "Main_PopupMenu")), QStringList{QStringLiteral("Sair1")});
        QCOMPARE(control<QAction>(form, "Sair1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        QCOMPARE(control<QAction>(form, "Localizar")->shortcut(), QKeySequence(Qt::Key_F9));
        QCOMPARE(control<QAction>(form, "LimparFiltro")->shortcut(), QKeySequence(Qt::Key_F10));
        QCOMPARE(popupMenu(form.get()), control<QMenu>(form, "Main_PopupMenu"));
    }

    void ctrlF4ClicksSair()
    {
        auto form = createForm<TCF_Single_FormXE>();
        auto *edit = new QLineEdit(form->clientArea());
        QVERIFY(activate(form.get()));
        edit->setFocus();
        pressKey(Qt::Key_F9);   // hidden item: nothing
        QVERIFY(form->isVisible());
        pressKey(Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(!form->isVisible());

        // The shortcut must go through the button's handler rather than close the window itself:
        // with the handler replaced, it counts one click and the screen stays open.
        auto rebound = createForm<ReboundSair>();
        QVERIFY(activate(rebound.get()));
        pressKey(Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(rebound->clicks, 1);
        QVERIFY(rebound->isVisible());
    }

    // A QDialog closes on Escape by default; these screens must not.
    void escapeKeepsScreenOpen()
    {
        auto form = createForm<TCF_Single_FormXE>();
        QVERIFY(activate(form.get()));
        pressKey(Qt::Key_Escape);
        QVERIFY(form->isVisible());
    }

    void gridCheckBoxAndCellEdits()
    {
        // Records the boxes instead of showing them, so a refused edit cannot stop the test at a
        // modal window.
        RecordingInteraction boxes;
        // The NOT NULL name is what the refused cell edit below runs into.
        m_ui->db.exec(QStringLiteral("create table orbex_ven.teste_grade (id numeric primary key, "
                                     "nome varchar(20) not null, ativo numeric)"));
        m_ui->db.exec(QStringLiteral("insert into orbex_ven.teste_grade values (1, 'um', 0)"));
        Query q(&m_ui->main());
        q.setCachedUpdates(true);
        q.setSql(QStringLiteral("select id, nome, ativo from orbex_ven.teste_grade"));
        q.open();
        // Declared before the form, so the grid bound to it is destroyed first.
        TDataSource source(nullptr, &q);
        auto form = createForm<TCF_Global_FormXE>();
        auto *grid = new TcxGrid(form->clientArea());
        grid->resize(400, 200);
        grid->setReadOnly(false);
        grid->setDataSource(&source);
        grid->setCheckBoxField(QStringLiteral("ativo"));
        QVERIFY(activate(form.get()));
        QCOMPARE(grid->model()->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The cell has a check state but no text, so no 0 or 1 is drawn beside the box.
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QString());

        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 2));
        pressKey(Qt::Key_Space);
        // One key press turns 0 into 1 and posts it: the query is back in browse state with one
        // change waiting in its cache.
        QCOMPARE(q.fieldByName(QStringLiteral("ATIVO")).asInteger(), 1);
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(q.changeCount(), 1);

        // A cell edit the dataset refuses is shown and leaves the row as it was.
        QVERIFY(!grid->model()->setData(grid->model()->index(0, 1), QVariant(), Qt::EditRole));
        // The null was refused with a single box, and the checks below show that no half-made edit
        // stays open.
        QCOMPARE(boxes.texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("um"));
    }

    // Destroyed while shown, with a row selected and the focus in a bound
    // control: nothing reads the screen's query once it is gone (an address
    // sanitizer build shows the fault otherwise).
    void screenDestroyedBeforeItsQueryIsRead_data()
    {
        // Each row leaves the focus in a different place at the moment of destruction: the grid,
        // the editor inside a cell, or the bound edit.
        QTest::addColumn<QString>("focus");
        QTest::newRow("grid row selected") << QStringLiteral("grid");
        QTest::newRow("grid cell being edited") << QStringLiteral("cell");
        QTest::newRow("edit typed in") << QStringLiteral("edit");
    }
    void screenDestroyedBeforeItsQueryIsRead()
    {
        QFETCH(QString, focus);
        RecordingInteraction boxes;
        auto form = createForm<OwnQueryScreen>(m_ui->main());
        QVERIFY(activate(form.get()));
        const QModelIndex second = form->grid->model()->index(1, 1);
        form->grid->setFocus();
        form->grid->setCurrentIndex(second);
        // Record numbers count from 0 here, so selecting the second grid row has moved the query
        // to record 1.
        QCOMPARE(form->rows.recNo(), 1);
        if (focus == QLatin1String("cell")) {
            form->grid->edit(second);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tres"));
            // The focus must have moved from the grid to an editor of its own, or the case would
            // only repeat the first one.
            QVERIFY(QApplication::focusWidget() != form->grid);
        } else if (focus == QLatin1String("edit")) {
            form->edit->setFocus();
            QTest::keyClicks(form->edit, QStringLiteral("tres"));
        }
        // Destroys the screen while it is still visible and typed text is not yet posted.
        form.reset();
        // Runs what the destruction left in the event queue, so that a late read falls within this
        // test.
        QCoreApplication::processEvents();
        QCOMPARE(boxes.messages.size(), 0);
    }

    void handlerErrorIsShown_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("error box with the message")
            << false << QStringList{QStringLiteral("ORA-00001: unique constraint violated")};
        QTest::newRow("silent abort shows nothing") << true << QStringList{};
    }
    void handlerErrorIsShown()
    {
        QFETCH(bool, silent);
        QFETCH(QStringList, errors);
        RecordingInteraction boxes;
        auto form = createForm<FailingSair>();
        form->silent = silent;
        QVERIFY(activate(form.get()));
        QTest::mouseClick(control<TCommandButton>(form, "B_Sair"), Qt::LeftButton);
        QCOMPARE(boxes.texts(QStringLiteral("error")), errors);
        // An error in the handler must not close the screen.
        QVERIFY(form->isVisible());
        // The loop goes on: the next key still works.
        pressKey(Qt::Key_F4, Qt::ControlModifier);
        // The key runs the same failing handler again, so the count doubles: 1 box becomes 2, and
        // with silent set 0 stays 0.
        QCOMPARE(boxes.texts(QStringLiteral("error")).size(), errors.size() * 2);
    }

    // The show handler runs for the screen's own shows, not for a restore.
    void restoreDoesNotRunShowHandler()
    {
        auto form = createForm<CountingShow>();
        QVERIFY(activate(form.get()));
        QCOMPARE(form->shows, 1);
        QVERIFY(minimiseAndRestore(form.get()) > 0);
        QCOMPARE(form->shows, 1);
        form->hide();
        form->show();
        // Hiding and showing again is a show of the screen's own, so the count goes from 1 to 2.
        QCOMPARE(form->shows, 2);
    }

    // After a modal screen or a message box closes, its opener is the active
    // window again with the focus where it was, so its shortcuts work.
    void modalGivesKeyboardBack_data()
    {
        QTest::addColumn<QString>("modal");
        QTest::newRow("screen") << QStringLiteral("screen");
        QTest::newRow("information box") << QStringLiteral("information");
        QTest::newRow("confirmation") << QStringLiteral("confirm");
        QTest::newRow("lookup") << QStringLiteral("lookup");
    }
    void modalGivesKeyboardBack()
    {
        QFETCH(QString, modal);
        // This screen only counts "&Sair", so the shortcut at the end can be checked without
        // closing the opener.
        auto opener = createForm<ReboundSair>();
        auto *first = new QLineEdit(opener->clientArea());
        auto *second = new QLineEdit(opener->clientArea());
        auto *layout = new QVBoxLayout(opener->clientArea());
        layout->addWidget(first);
        layout->addWidget(second);
        QVERIFY(activate(opener.get()));
        // The second edit, so that a focus merely set to the first control would not pass for a
        // restored one.
        second->setFocus();
        QCOMPARE(QApplication::focusWidget(), second);

        // The modal window closes by a key, as a person closes it.
        whenModal([](QWidget *w) {
            // A message box is a QDialog too, so the special cases are tested before the general
            // cast.
            if (auto *box = qobject_cast<QMessageBox *>(w))
                QTest::keyClick(box, Qt::Key_Return);
            else if (auto *lookup = qobject_cast<TF_PesquisaGlobalXE *>(w))
                QTest::keyClick(lookup, Qt::Key_Escape);
            else
                static_cast<QDialog *>(w)->reject();
        });
        // Real message boxes are needed here, because a recorded one would never take the
        // activation from the opener.
        MessageBoxInteraction boxes;
        Interaction *previous = setInteraction(&boxes);
        if (modal == QLatin1String("screen")) {
            auto child = createForm<TCF_Single_FormXE>(opener.get());
            child->ShowModal();
        } else if (modal == QLatin1String("information")) {
            interaction().information(opener.get(), QStringLiteral("Arquivos gerados com suceso!"));
        } else if (modal == QLatin1String("confirm")) {
            interaction().confirm(opener.get(), QStringLiteral("Confirma?"));
        } else {
            TF_PesquisaGlobalXE lookup(m_ui->main());
            lookup.Open(QStringLiteral("select 1 A from dual"), 1, 1, 1, pgWordSearch, QString());
        }
        // Puts the previous object back before the local one goes out of scope.
        setInteraction(previous);
        // Activation arrives through window events, so this waits for it instead of checking once.
        QTRY_COMPARE(QApplication::activeWindow(), opener.get());
        QCOMPARE(QApplication::focusWidget(), second);
        // Ctrl+F4 reaches the opener's "&Sair" without a click.
        pressKey(Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(opener->clicks, 1);
    }

    // A screen made with another session than the module's reads that
    // session's database: only there are company 77, supplier 901 and an
    // insert restriction for the user.
    void secondSession_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("list: companies") << QStringLiteral("list");
        QTest::newRow("detail: restrictions") << QStringLiteral("detail");
        QTest::newRow("lookup: rows") << QStringLiteral("lookup");
    }
    void secondSession()
    {
        QFETCH(QString, screen);
        // Lives next to the shared session with a database of its own, so the rows added below
        // exist only there.
        UiSession other;
        // The module's pointer must still name the first session; a screen that read through it
        // would miss the new rows and fail its check.
        QCOMPARE(Global_Library, &m_ui->session);
        other.db.exec(QStringLiteral("insert into orbex_fis.empresa (codigo_empresa, uf, razao_social, nome_fantasia) "
                                     "values (77, 'SP', 'Outra Sessao Ltda', 'Outra')"));
        other.db.exec(QStringLiteral("insert into orbex.usuario_empresa values ('PUBLIC', 77)"));
        other.db.exec(QStringLiteral("insert into orbex_mat.fornecedor (codigo_fornecedor, razao_social) "
                                     "values (901, 'Fornecedor da Outra')"));
        // Tied to this session's user name; the editor must then bar inserts and still allow
        // deletes.
        other.db.exec(QStringLiteral("insert into orbex.usuario_restricao values ('%1', 1, null, 0)").arg(other.user));

        if (screen == QLatin1String("list")) {
            auto list = createForm<TCF_EntryGridXE>(other.main());
            list->qryEmpresa.open();
            QCOMPARE(list->qryEmpresa.recordCount(), 1);
            QCOMPARE(list->qryEmpresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 77);
        } else if (screen == QLatin1String("detail")) {
            auto editor = createForm<RestrictionReader>(other.session);
            editor->readRestrictions();
            QVERIFY(editor->NO_Insert);
            QVERIFY(!editor->NO_Delete);
        } else {
            TF_PesquisaGlobalXE lookup(other.main());
            // Set up before Open, which returns only once the key has made the choice.
            whenModal([](QWidget *) { pressKey(Qt::Key_Return); });
            const QVariant chosen = lookup.Open(QStringLiteral("select codigo_fornecedor from orbex_mat.fornecedor"), 1,
                                                1, 1, pgSingle, QString());
            QCOMPARE(chosen.toInt(), 901);
        }
    }
};

// Widgets, focus and window activation need a full QApplication.
QTEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
