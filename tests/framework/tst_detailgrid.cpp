/*
 * Drives a modal record editor over a cached-update query against a real database, checking both
 * the caller's row and what gets committed. A small editor subclass binds its edits to that query,
 * and helper steps are queued to run inside the modal loop that the entry operations open. Results
 * are read back through a second connection, so uncommitted work never counts as stored. Before
 * each test the table returns to the single row 1/um and the query is rebuilt, while the session
 * and both connections are shared by the whole run.
 */
#include "data/backends/standinhostdatabase.h"
#include "data/dberror.h"
#include "framework/datasource.h"
#include "framework/dbedit.h"
#include "framework/detailgridxe.h"
#include "data/hostdatabase.h"
#include "uitest.h"
#include <QFormLayout>
#include <QPlainTextEdit>

namespace {

// An editor as the console derives one: data controls bound to the caller's row.
class Editor : public TCF_DetailGridXE
{
public:
    TDataSource source;
    // Created without a parent; adding them to the form layout reparents them to the client area,
    // whose widget tree then owns them.
    TDBEdit *id = new TDBEdit;
    TDBEdit *nome = new TDBEdit;
    QPlainTextEdit *obs = new QPlainTextEdit;
    // Counts FormShow calls, so a test can tell that storing and starting another row runs the
    // show logic again.
    int shows = 0;
    QStringList exits;

    Editor(TGlobal_Library &session, Query *caller) : TCF_DetailGridXE(session)
    {
        setWindowTitle(QStringLiteral("Teste"));
        source.setDataSet(caller);
        auto *form = new QFormLayout(clientArea());
        form->addRow(QStringLiteral("Código"), id);
        form->addRow(QStringLiteral("Nome"), nome);
        form->addRow(QStringLiteral("Obs"), obs);
        id->setDataSource(&source);
        id->setDataField(QStringLiteral("ID"));
        nome->setDataSource(&source);
        nome->setDataField(QStringLiteral("nome"));
        // Records the field's value, not the edit's text, so an entry here proves that the typing
        // had already reached the row when the exit handler ran.
        nome->OnExit = [this](QObject *) { exits << nome->field()->asString(); };
    }
    void FormShow(QObject *Sender) override
    {
        // The base runs first, so the count rises only after its show handling has finished
        // without throwing.
        TCF_DetailGridXE::FormShow(Sender);
        ++shows;
    }
};

// Answers the restriction query with a statement the database rejects.
class FailingRestrictions : public StandInHostDatabase
{
public:
    Backend backend() const override { return TestDb::backend(); }
    void prepareNextValue(Query &, const QString &) const override {}
    void prepareRestrictionFlags(Query &q) const override
    {
        // The function does not exist, so the failure comes from the database itself and surfaces
        // as a DbError.
        q.setSql(QStringLiteral("select no_such_function() from dual"));
    }
};

}   // namespace

// The record editor: entry operations, the transactional store, "&Novo",
// "&Grava", "&Sair" and the typing that must reach the row first.
class TestDetailGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiSession> m_ui;
    // A separate connection from the one the editor writes through; reading through the writer's
    // own would also show rows not yet committed.
    std::unique_ptr<Connection> m_reader;
    std::unique_ptr<Query> m_list;   // the caller's query

    // What a second session sees.
    QStringList stored()
    {
        // Each row comes back as id/nome, for example 2/dois, ordered by id so that lists compare
        // directly.
        return rowsAsText(*m_reader, QStringLiteral("select id, nome from orbex_ven.teste_detalhe order by id"));
    }

    void newRow(const QVariant &id, const QVariant &nome)
    {
        // Leaves the new row unposted in the query; posting it is part of what Grava is tested
        // for. A null nome is accepted here because required-field checking is off.
        m_list->insert();
        m_list->fieldByName(QStringLiteral("ID")).setValue(id);
        m_list->fieldByName(QStringLiteral("NOME")).setValue(nome);
    }

    // Runs `steps` inside the editor's modal loop, then leaves by "&Sair".
    void whileShown(Editor &editor, const std::function<void()> &steps)
    {
        // Must be called before the entry operation, which blocks in its modal loop until the
        // editor closes. The editor is held by reference and has to outlive that loop, while the
        // steps are copied.
        whenModal([&editor, steps](QWidget *) {
            steps();
            // A successful store through B_Grava closes the editor by itself, so the leave click
            // is sent only if it is still open. A failed QCOMPARE returns only from the steps, so
            // this click still runs and the modal loop can end.
            if (editor.isVisible())
                QTest::mouseClick(control<TCommandButton>(&editor, "B_Sair"), Qt::LeftButton);
        });
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        m_ui = std::make_unique<UiSession>();
        m_reader = m_ui->db.connect();
        m_ui->db.exec(QStringLiteral("create table orbex_ven.teste_detalhe (id numeric primary key, "
                                     "nome varchar(40) not null, obs varchar(200))"));
    }
    void cleanupTestCase()
    {
        // The query works on the main connection held by the UI session, so it goes first and the
        // session last.
        m_list.reset();
        m_reader.reset();
        m_ui.reset();
    }
    void init()
    {
        m_ui->db.exec(QStringLiteral("delete from orbex_ven.teste_detalhe"));
        m_ui->db.exec(QStringLiteral("insert into orbex_ven.teste_detalhe (id, nome) values (1, 'um')"));
        // A restriction row inserted by one test would otherwise carry over into the next.
        m_ui->db.exec(QStringLiteral("delete from orbex.usuario_restricao"));
        m_list = std::make_unique<Query>(&m_ui->main());
        // Edits are kept in the query's change log until applied, which is what lets a rejected
        // row stay available for correction.
        m_list->setCachedUpdates(true);
        m_list->setCheckRequired(false);   // as the console's main query: the database judges
        m_list->setSql(QStringLiteral("select id, nome, obs from orbex_ven.teste_detalhe order by id"));
        m_list->open();
    }

    void grava_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("nome");
        QTest::addColumn<bool>("callerTransaction");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("fails");
        QTest::newRow("valid row") << QVariant(2) << QVariant("dois") << false << QStringList{"1/um", "2/dois"}
                                   << false;
        QTest::newRow("caller's transaction committed too")
            << QVariant(2) << QVariant("dois") << true << QStringList{"1/um", "2/dois"} << false;
        // Row 1 already exists from init, so id 1 breaks the primary key when the change is
        // applied.
        QTest::newRow("primary key taken: the failed apply raises, nothing committed")
            << QVariant(1) << QVariant("outro") << false << QStringList{"1/um"} << true;
        QTest::newRow("not null missing") << QVariant(2) << QVariant() << false << QStringList{"1/um"} << true;
        QTest::newRow("rejected inside caller's transaction")
            << QVariant(1) << QVariant("x") << true << QStringList{"1/um"} << true;
    }
    void grava()
    {
        QFETCH(QVariant, id);
        QFETCH(QVariant, nome);
        QFETCH(bool, callerTransaction);
        QFETCH(QStringList, after);
        QFETCH(bool, fails);
        Editor editor(m_ui->session, m_list.get());
        // Grava is called here without NovoRegistro or AlteraRegistro, so the table to store is
        // named by hand.
        editor.MainTable = m_list.get();
        if (callerTransaction)
            m_ui->main().startTransaction();
        newRow(id, nome);
        bool raised = false;
        try {
            editor.Grava();
        } catch (const DbError &) {
            raised = true;
        }
        QCOMPARE(raised, fails);
        // Holds for success and failure alike: Grava ends the transaction even when the caller
        // opened it.
        QVERIFY(!m_ui->main().inTransaction());
        QCOMPARE(stored(), after);
        if (fails) {
            // The row began as an insert but comes back in Edit state with its change still
            // pending, so the user can correct it and store again.
            QCOMPARE(m_list->state(), Query::State::Edit);
            QVERIFY(m_list->updatesPending());
        } else {
            QCOMPARE(m_list->state(), Query::State::Browse);
            QCOMPARE(m_list->changeCount(), 0);
        }
    }

    void correctedRowStoresAfterFailure()
    {
        Editor editor(m_ui->session, m_list.get());
        editor.MainTable = m_list.get();
        newRow(1, QStringLiteral("repetido"));
        QVERIFY_THROWS_EXCEPTION(DbError, editor.Grava());
        // Corrects the same pending row instead of inserting another; the count of 2 below
        // confirms that no duplicate was left behind.
        m_list->fieldByName(QStringLiteral("ID")).setValue(3);
        editor.Grava();
        QCOMPARE(stored(), (QStringList{"1/um", "3/repetido"}));
        QCOMPARE(m_list->recordCount(), 2);
    }

    // A row a failed store left in the change log goes when the screen closes,
    // so that the caller's query neither shows it nor sends it again later.
    void gravaButtonWithRejectedRowDiscardedOnClose()
    {
        RecordingInteraction boxes;
        auto editor = createForm<Editor>(m_ui->session, m_list.get());
        // Failed checks inside the steps only leave the lambda, so this flag shows that they ran
        // through to the end.
        bool checked = false;
        whileShown(*editor, [&] {
            editor->id->setFocus();
            QTest::keyClicks(editor->id, QStringLiteral("1"));   // taken
            // Moving the focus leaves the id edit, which sends its text to the row.
            editor->nome->setFocus();
            QTest::keyClicks(editor->nome, QStringLiteral("dup"));
            // The name edit has not been left by a focus call at this point, so the click has to
            // bring its text into the row. Unlike a direct Grava call, the button reports the
            // rejection in one error box and the editor stays open.
            QTest::mouseClick(control<TCommandButton>(editor, "B_Grava"), Qt::LeftButton);
            QCOMPARE(boxes.texts(QStringLiteral("error")).size(), 1);
            QVERIFY(editor->isVisible());
            QCOMPARE(m_list->state(), Query::State::Edit);
            QCOMPARE(m_list->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("dup"));
            QCOMPARE(stored(), QStringList{"1/um"});
            checked = true;
        });
        editor->NovoRegistro(*m_list);
        QVERIFY(checked);
        // Closing discards what was not stored.
        QCOMPARE(m_list->state(), Query::State::Browse);
        QCOMPARE(m_list->recordCount(), 1);
        QCOMPARE(m_list->changeCount(), 0);
        QCOMPARE(stored(), QStringList{"1/um"});
    }

    void sairDiscardsNewRow()
    {
        RecordingInteraction boxes;
        auto editor = createForm<Editor>(m_ui->session, m_list.get());
        whileShown(*editor, [&] {
            QCOMPARE(m_list->state(), Query::State::Insert);
            QTest::keyClicks(editor->nome, QStringLiteral("nunca"));
        });
        editor->NovoRegistro(*m_list);
        // Typing not stored: asked first; "Não" drops it.
        QCOMPARE(boxes.texts(QStringLiteral("ask")), QStringList{QStringLiteral("Deseja gravar as alterações?")});
        // The question is the only message, so dropping the row raises no error even though its ID
        // was never filled in.
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(m_list->state(), Query::State::Browse);
        QCOMPARE(m_list->recordCount(), 1);
        QCOMPARE(m_list->changeCount(), 0);
    }

    void novoStoresAndStartsAnother()
    {
        auto editor = createForm<Editor>(m_ui->session, m_list.get());
        whileShown(*editor, [&] {
            QCOMPARE(editor->shows, 1);
            editor->id->setFocus();
            QTest::keyClicks(editor->id, QStringLiteral("5"));
            editor->nome->setFocus();
            QTest::keyClicks(editor->nome, QStringLiteral("cinco"));
            QTest::mouseClick(control<TCommandButton>(editor, "B_Novo"), Qt::LeftButton);
            QCOMPARE(stored(), (QStringList{"1/um", "5/cinco"}));
            QCOMPARE(m_list->state(), Query::State::Insert);
            // The next row starts blank in both the field and the bound edit; nothing of row 5 is
            // carried over.
            QVERIFY(m_list->fieldByName(QStringLiteral("ID")).isNull());
            QCOMPARE(editor->id->text(), QString());
            QCOMPARE(editor->shows, 2);
        });
        editor->NovoRegistro(*m_list);
        // Rows 1 and 5 remain; the untouched blank row was dropped when the editor closed.
        QCOMPARE(m_list->recordCount(), 2);
    }

    void alteraThroughTheScreen()
    {
        auto editor = createForm<Editor>(m_ui->session, m_list.get());
        whileShown(*editor, [&] {
            QCOMPARE(m_list->state(), Query::State::Edit);
            QCOMPARE(editor->nome->text(), QStringLiteral("um"));
            editor->nome->setFocus();
            // Typing replaces the selection; otherwise the new text would be added to the existing
            // name.
            editor->nome->selectAll();
            QTest::keyClicks(editor->nome, QStringLiteral("primeiro"));
            QTest::mouseClick(control<TCommandButton>(editor, "B_Grava"), Qt::LeftButton);
            QVERIFY(!editor->isVisible());
        });
        editor->AlteraRegistro(*m_list);
        QCOMPARE(stored(), QStringList{"1/primeiro"});
        // The typed text reached the row once, and the exit check ran once.
        QCOMPARE(editor->exits, QStringList{"primeiro"});
        QVERIFY(editor->nome->OnExit);
    }

    void restrictionFlags()
    {
        // Of the three flag values 1, null and 0, only the 1 sets a restriction; null and 0 both
        // read as allowed.
        m_ui->db.exec(QStringLiteral("insert into orbex.usuario_restricao values ('%1', 1, null, 0)").arg(m_ui->user));
        auto editor = createForm<Editor>(m_ui->session, m_list.get());
        whileShown(*editor, [] {});
        editor->AlteraRegistro(*m_list);
        QVERIFY(editor->NO_Insert);
        QVERIFY(!editor->NO_Update);
        QVERIFY(!editor->NO_Delete);
    }

    void failingRestrictionQueryStopsFirst()
    {
        FailingRestrictions failing;
        m_ui->session.setHostDatabase(&failing);
        auto editor = createForm<Editor>(m_ui->session, m_list.get());
        QVERIFY_THROWS_EXCEPTION(DbError, editor->NovoRegistro(*m_list));
        // Clears the pointer to the local object, which later tests sharing this session would
        // otherwise still use.
        m_ui->session.setHostDatabase(nullptr);
        // The restriction query runs before the insert, so its failure leaves the caller's query
        // untouched and the editor unshown.
        QCOMPARE(m_list->state(), Query::State::Browse);
        QVERIFY(!editor->isVisible());
    }

    // Text typed into a numeric field: a number is stored as one; anything
    // else is refused with an error, leaving the field and the row's state as
    // they were and the text and the focus in the edit.
    void numericFieldRefusesText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("a number") << QStringLiteral("12") << QString();
        QTest::newRow("blanks around a number") << QStringLiteral(" 7 ") << QString();
        QTest::newRow("a letter after digits") << QStringLiteral("1x") << QStringLiteral("'1x' não é um número válido");
        QTest::newRow("no digits") << QStringLiteral("abc") << QStringLiteral("'abc' não é um número válido");
    }
    void numericFieldRefusesText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        RecordingInteraction boxes;
        auto editor = createForm<Editor>(m_ui->session, m_list.get());
        // Shown without an entry operation, so the query is still in Browse and only the accepted
        // typing can move it to Edit.
        QVERIFY(activate(editor.get()));
        editor->id->setFocus();
        editor->id->selectAll();
        QTest::keyClicks(editor->id, typed);
        // Leaving the edit triggers the conversion: " 7 " is stored as 7, while "1x" is refused
        // and the ID stays 1.
        QTest::keyClick(editor->id, Qt::Key_Tab);
        QCoreApplication::processEvents();
        Field &id = m_list->fieldByName(QStringLiteral("ID"));
        if (error.isEmpty()) {
            QVERIFY(boxes.messages.isEmpty());
            QCOMPARE(m_list->state(), Query::State::Edit);
            QCOMPARE(id.value().toDouble(), typed.trimmed().toDouble());
            QVERIFY(id.value().typeId() != QMetaType::QString);
            m_list->cancel();
            return;
        }
        QCOMPARE(boxes.texts(QStringLiteral("error")), QStringList{error});
        QCOMPARE(m_list->state(), Query::State::Browse);
        QCOMPARE(id.asInteger(), 1);
        QCOMPARE(editor->id->text(), typed);
        QCOMPARE(QApplication::focusWidget(), editor->id);
    }

    void executaOnExitRunsTheExitCheckOnce()
    {
        auto editor = createForm<Editor>(m_ui->session, m_list.get());
        editor->MainTable = m_list.get();
        QVERIFY(activate(editor.get()));
        m_list->edit();
        editor->nome->setFocus();
        editor->nome->selectAll();
        QTest::keyClicks(editor->nome, QStringLiteral("novo nome"));
        // Called with the focus still in the edit, it must push the text and run the exit handler
        // once, without moving the focus.
        editor->ExecutaOnExit();
        QCOMPARE(m_list->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("novo nome"));
        QCOMPARE(editor->exits, QStringList{"novo nome"});
        // The handler has to remain attached, or later exits from this edit would skip the check.
        QVERIFY(editor->nome->OnExit);
        QCOMPARE(QApplication::focusWidget(), editor->nome);
        m_list->cancel();
    }
};

// Supplies main with a QApplication, which the widgets need; the moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDetailGrid)
#include "tst_detailgrid.moc"
