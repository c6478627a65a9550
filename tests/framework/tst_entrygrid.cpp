/*
 * Checks a list form against a real database, mainly how the state of its main query decides which
 * buttons and menu actions are enabled. The button tests refill a scratch table, build a form
 * whose query is still closed, set flags on it and then open the query, which makes the form apply
 * its rule. The session has to exist before any form is created, since forms and setup statements
 * both go through it.
 */
#include "framework/entrygridxe.h"
#include "controls.h"
#include "uitest.h"
#include <QMenu>

namespace {
using States = QList<bool>;   // btnNovo, btnAltera, btnExclui, btnImprime

States buttons(TCF_EntryGridXE &f)
{
    States s;
    for (const char *name : {"btnNovo", "btnAltera", "btnExclui", "btnImprime"})
        s << control<TCommandButton>(&f, name)->isEnabled();
    return s;
}
States items(TCF_EntryGridXE &f)
{
    States s;
    for (const char *name : {"Novo1", "Altera1", "Exclui1", "Imprime1"})
        s << control<QAction>(&f, name)->isEnabled();
    return s;
}
}

// The list screen: the button rule over the main query's events, the
// company query and the pop-up menu.
class TestEntryGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiSession> m_ui;

    // Returns the form with its main query prepared but closed, so that a test can set the flags
    // the rule needs before opening it.
    std::unique_ptr<TCF_EntryGridXE> listOn(int rows)
    {
        m_ui->db.exec(QStringLiteral("delete from orbex_ven.teste_lista"));
        // arg() replaces both %1 markers, so i = 2 inserts (2, 'linha 2'); with rows = 0 the table
        // stays empty.
        for (int i = 1; i <= rows; ++i)
            m_ui->db.exec(QStringLiteral("insert into orbex_ven.teste_lista values (%1, 'linha %1')").arg(i));
        auto f = createForm<TCF_EntryGridXE>(m_ui->main());
        f->MainTable.setCachedUpdates(true);
        f->MainTable.setSql(QStringLiteral("select id, nome from orbex_ven.teste_lista order by id"));
        return f;
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        m_ui = std::make_unique<UiSession>();
        m_ui->db.exec(QStringLiteral("create table orbex_ven.teste_lista (id numeric primary key, nome varchar(40))"));
    }
    void cleanupTestCase() { m_ui.reset(); }

    void buttonRule_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("notInsert");
        QTest::addColumn<bool>("notDelete");
        QTest::addColumn<bool>("hideExclui");
        // The state btnExclui gets before the query opens. In "empty" and "rows" it is the
        // opposite of the result, so the rule must really act; in the three cases named after
        // Exclui it equals the result, because the rule must leave it alone.
        QTest::addColumn<bool>("excluiBefore");
        QTest::addColumn<States>("after");
        QTest::newRow("empty") << 0 << false << false << false << true << States{true, false, false, false};
        QTest::newRow("rows") << 2 << false << false << false << false << States{true, true, true, true};
        QTest::newRow("creating not allowed") << 2 << true << false << false << true << States{false, true, true, true};
        QTest::newRow("deleting not allowed: Exclui left as it was")
            << 2 << false << true << false << false << States{true, true, false, true};
        QTest::newRow("hidden Exclui keeps disabled over rows")
            << 2 << false << false << true << false << States{true, true, false, true};
        QTest::newRow("hidden Exclui keeps enabled over no rows")
            << 0 << false << false << true << true << States{true, false, true, false};
    }
    void buttonRule()
    {
        QFETCH(int, rows);
        QFETCH(bool, notInsert);
        QFETCH(bool, notDelete);
        QFETCH(bool, hideExclui);
        QFETCH(bool, excluiBefore);
        QFETCH(States, after);
        auto f = listOn(rows);
        f->notInsert = notInsert;
        f->notDelete = notDelete;
        control<TCommandButton>(f, "btnExclui")->setVisible(!hideExclui);
        control<TCommandButton>(f, "btnExclui")->setEnabled(excluiBefore);
        f->MainTable.open();
        QCOMPARE(buttons(*f), after);
        // Exclui1 has to end in the same state as its button even where the button was left alone,
        // not in one worked out from the row count.
        QCOMPARE(items(*f), after);
    }

    // The rule has to run again after a post and after a remove, without the query being reopened.
    // One row is enough to enable everything, and removing it leaves only Novo.
    void storeAndDeleteFollow()
    {
        auto f = listOn(0);
        f->MainTable.open();
        QCOMPARE(buttons(*f), (States{true, false, false, false}));
        f->MainTable.insert();
        f->MainTable.fieldByName(QStringLiteral("ID")).setValue(10);
        f->MainTable.post();
        QCOMPARE(buttons(*f), (States{true, true, true, true}));
        QCOMPARE(items(*f), (States{true, true, true, true}));
        f->MainTable.remove();
        QCOMPARE(buttons(*f), (States{true, false, false, false}));
        QCOMPARE(items(*f), (States{true, false, false, false}));
    }

    void popupMenu()
    {
        auto f = createForm<TCF_EntryGridXE>(m_ui->main());
        QCOMPARE(f->windowTitle(), QStringLiteral("CF_EntryGridXE"));
        QStringList visible;
        const auto actions = control<QMenu>(f, "Main_PopupMenu")->actions();
        // isVisible() on an action reports its own setting, so the menu need not be shown. An
        // action without a shortcut leaves a trailing blank, as in "N3 ".
        for (QAction *a : actions)
            if (a->isVisible())
                visible << a->objectName() + u' ' + a->shortcut().toString();
        QCOMPARE(visible,
                 (QStringList{"Novo1 Ins", "Altera1 Alt+Return", "Exclui1 Ctrl+Del", "N3 ", "N1 ", "Imprime1 Ctrl+P",
                              "N2 ", "Sair1 Ctrl+F4"}));
        // The :: is needed because this test method hides the free function of the same name.
        QVERIFY(!::popupMenu(f.get()));   // not the window's pop-up in the base
        // isHidden() is used because the form is not shown yet, and isVisible() would be false for
        // every control on it.
        QVERIFY(control<TCommandButton>(f, "btnPesquisa")->isHidden());

        // The form must be on screen before the click, or the last check would pass without
        // btnSair closing anything.
        QVERIFY(activate(f.get()));
        QTest::mouseClick(control<TCommandButton>(f, "btnSair"), Qt::LeftButton);
        QVERIFY(!f->isVisible());
    }

    void companyList()
    {
        m_ui->db.exec(QStringLiteral("insert into orbex_fis.empresa (codigo_empresa, uf, razao_social, nome_fantasia) "
                                     "values (7, 'SP', 'Sete Comercio Ltda', 'Sete')"));
        m_ui->db.exec(QStringLiteral("insert into orbex_fis.empresa (codigo_empresa, uf, razao_social, nome_fantasia) "
                                     "values (12, 'RJ', 'Doze Atacado S.A.', 'Doze')"));
        m_ui->db.exec(QStringLiteral("insert into orbex_fis.empresa (codigo_empresa, uf, razao_social, nome_fantasia) "
                                     "values (3, 'MG', 'Tres Sem Acesso', 'Tres')"));
        // Access rows decide the result: 12 is granted to the user's upper-cased name, 7 to PUBLIC
        // and 3 to nobody, so 3 has to be missing from the list.
        m_ui->db.exec(QStringLiteral("insert into orbex.usuario_empresa values ('%1', 12)").arg(m_ui->user.toUpper()));
        m_ui->db.exec(QStringLiteral("insert into orbex.usuario_empresa values ('PUBLIC', 7)"));

        auto f = createForm<TCF_EntryGridXE>(m_ui->main());
        f->qryEmpresa.open();
        QStringList rows;
        for (; !f->qryEmpresa.eof(); f->qryEmpresa.next())
            rows << QStringList{f->qryEmpresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString(),
                                f->qryEmpresa.fieldByName(QStringLiteral("UF")).asString(),
                                f->qryEmpresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                                f->qryEmpresa.fieldByName(QStringLiteral("DESC_EMPRESA_FATURAMENTO")).asString(),
                                f->qryEmpresa.fieldByName(QStringLiteral("NOME_FANTASIA")).asString()}
                        .join(u'|');
        // The third column puts a two-digit code with a leading blank before the name, so 7
        // becomes "( 07)". Company 7 comes before 12, which comparing the codes as text would
        // reverse.
        QCOMPARE(rows,
                 (QStringList{"7|SP|( 07) Sete Comercio Ltda|Sete Comercio Ltda|Sete",
                              "12|RJ|( 12) Doze Atacado S.A.|Doze Atacado S.A.|Doze"}));
    }
};

QTEST_MAIN(TestEntryGrid)
#include "tst_entrygrid.moc"
