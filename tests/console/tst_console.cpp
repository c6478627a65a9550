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
#include "export/folderlock.h"
#include "export/interruption.h"
#include "export/exportrun.h"
#include "framework/dbedit.h"
#include "framework/grids.h"
#include "framework/pesquisaglobalxe.h"
#include "session/formatsettings.h"
#include <QProgressBar>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QToolButton>

using namespace console;

namespace {

const char kInativo[] = "Atenção! Esse Fornecedor encontra-se inativo no Sistema. Verificar o Cadastro de Entidades! ";

// Answers the next lookup: types the text into its search box and presses
// Enter; a search that finds exactly one row closes the dialog with it.
void lookupPicks(const QString &text)
{
    whenModal<TF_PesquisaGlobalXE>([text](TF_PesquisaGlobalXE *d) {
        d->Word_Search->selectAll();
        QTest::keyClicks(d->Word_Search, text);
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
        if (d->isVisible()) {
            QTest::qFail(qPrintable(QStringLiteral("the lookup did not find exactly one row for %1").arg(text)),
                         __FILE__, __LINE__);
            d->reject();
        }
    });
}

void lookupCancels()
{
    whenModal<TF_PesquisaGlobalXE>([](TF_PesquisaGlobalXE *d) { QTest::mouseClick(d->B_Cancela, Qt::LeftButton); });
}

void click(QAbstractButton *b)
{
    QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(b->objectName()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks a cell of a grid (which also makes its row current).
void clickCell(DataGrid *grid, int row, int column)
{
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QVERIFY2(r.isValid(), "cell not shown");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// The grid's row whose field holds the value.
int rowOf(DataGrid *grid, const QString &field, const QVariant &value)
{
    Query *q = grid->dataSet();
    const int column = q->fieldByName(field).index();
    for (int r = 0; r < q->visibleRowCount(); ++r)
        if (q->valueAt(r, column).toString() == value.toString())
            return r;
    return -1;
}

// A grid's rows as its columns show them, one text per row.
QStringList shownRows(DataGrid *grid, const GridColumns *columns)
{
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
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, escape ? Qt::Key_Escape : Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCoreApplication::processEvents();
}

// The list with its close-up handler counted: the company each run saw.
class CountingList : public TF_IntegracaoNeoGridUnilever
{
public:
    using TF_IntegracaoNeoGridUnilever::TF_IntegracaoNeoGridUnilever;
    QList<int> closeUps;
    void DBLookupComboBox1CloseUp(QObject *Sender) override
    {
        closeUps << empresaSelecionada();
        TF_IntegracaoNeoGridUnilever::DBLookupComboBox1CloseUp(Sender);
    }
};

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT

    std::unique_ptr<console::Module> m_module;
    std::unique_ptr<RecordingInteraction> m_ui;
    std::unique_ptr<QTemporaryDir> m_out;

    void start(const QString &defaultCompany = QStringLiteral("1"))
    {
        m_module = std::make_unique<console::Module>(defaultCompany);
        m_ui = std::make_unique<RecordingInteraction>();
        m_ui->clock = clock(2024, 4, 2);
        m_out = std::make_unique<QTemporaryDir>();
    }

    std::unique_ptr<TF_IntegracaoNeoGridUnilever> openList()
    {
        auto list = createForm<TF_IntegracaoNeoGridUnilever>(m_module->library());
        list->show();
        if (!QTest::qWaitForWindowExposed(list.get()))
            qWarning("console list not exposed");
        return list;
    }

    std::unique_ptr<TF_IntegracaoNeoGridUnileverPeriodoSelecionado> openPeriod(int id)
    {
        auto p = createForm<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(m_module->library());
        p->vid_integracao_neogrid = id;
        p->show();
        if (!QTest::qWaitForWindowExposed(p.get()))
            qWarning("period screen not exposed");
        p->cxDateEditInicial->setDate(QDate(2024, 3, 1));
        p->cxDateEditFinal->setDate(QDate(2024, 3, 31));
        return p;
    }

    QString folder(const QString &name)
    {
        const QString path = QDir(m_out->path()).filePath(name);
        QDir().mkpath(path);
        return path;
    }

    void setFolder(int id, const QString &path)
    {
        Query q(&m_module->db->admin());
        q.setSql(QStringLiteral("update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = :p"
                                " where id_integracao_neogrid = :id"));
        q.paramByName(QStringLiteral("p")).setAsString(path);
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.execSql();
    }

    int historyRows() { return m_module->count(QStringLiteral("select count(*) from orbex_ven.historico_neogrid")); }

private slots:
    void init()
    {
        ORBEX_REQUIRE_BACKEND();
    }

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
        m_ui->folderAnswer = out;
        // An older run of the integration about to be made (key 1).
        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.historico_neogrid (id_historico_neogrid, id_integracao_neogrid, codigo_empresa,"
            " data_integracao, data_inicial, data_final, automatico, caminho_arquivos)"
            " values (900, 1, 1, '2024-02-01 08:00:00', '2024-01-01', '2024-01-31', 1, 'antiga')"));
        auto list = openList();
        QCOMPARE(list->DBLookupComboBox1->keyValue().toInt(), 1);

        // 1-5: "&Novo", supplier, folder, two products, a branch, one product off, "&Grava".
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(ed->PageControl1->currentWidget(), ed->tbProdutos);
            QCOMPARE(ed->MainTable->state(), Query::State::Insert);
            QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 1);
            QCOMPARE(ed->cxDBRadioGroupLayout->value(), QStringLiteral("N"));
            QVERIFY(ed->DBCheckBox1->isChecked());

            ed->DBEditFornecedor->setFocus();
            QTest::keyClicks(ed->DBEditFornecedor, QStringLiteral("10"));
            QTest::keyClick(ed->DBEditFornecedor, Qt::Key_Tab);
            QCOMPARE(ed->DBText1->text(), QStringLiteral("FORNECEDOR GAMA LTDA"));
            QVERIFY(m_ui->messages.isEmpty());
            // The upper fields in their tab order; Enter moves on as Tab does.
            QCOMPARE(QApplication::focusWidget(), ed->DBEditCaminhoArquivo);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), ed->DBEditSiglaNomeArquivo);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), ed->DBCheckBox1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->parentWidget(), ed->cxDBRadioGroupLayout);
            click(ed->bCaminho);
            QCOMPARE(ed->DBEditCaminhoArquivo->text(), out);
            // Nothing is stored before the first add.
            QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1")), 0);

            lookupPicks(QStringLiteral("P001"));
            click(ed->B_Adiciona);
            QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1"
                                                    " and codigo_empresa = 1 and codigo_fornecedor = 10")), 1);
            QCOMPARE(ed->MainTable->state(), Query::State::Edit);
            lookupPicks(QStringLiteral("P002"));
            click(ed->B_Adiciona);
            QCOMPARE(m_module->value(QStringLiteral(
                         "select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = 1"
                         " and codigo_empresa = 1 and integracao_ativa = 1 and id_produto_neogrid in (1, 2)")).toInt(), 2);
            QCOMPARE(shownRows(ed->cxGridDBTV, ed->produtosColumns).size(), 2);
            QVERIFY(shownRows(ed->cxGridDBTV, ed->produtosColumns).contains(QStringLiteral("P002|CREME DENTAL 90G|1")));

            ed->PageControl1->setCurrentWidget(ed->TabSheet1);
            lookupPicks(QStringLiteral("NORTE"));
            click(ed->b_adicionaFilial);
            QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid_filiais"
                                                    " where id_integracao_neogrid_filiais = 1 and id_integracao_neogrid = 1"
                                                    " and codigo_fornecedor = 13")), 1);
            QCOMPARE(shownRows(ed->cxGridDBTableView2, ed->filiaisColumns),
                     QStringList{QStringLiteral("13|ALFA FILIAL NORTE LTDA")});

            ed->PageControl1->setCurrentWidget(ed->tbProdutos);
            const int p002 = rowOf(ed->cxGridDBTV, QStringLiteral("SEQUENCIAL_PRODUTO"), 102);
            clickCell(ed->cxGridDBTV, p002, ed->produtosColumns->gridColumn(QStringLiteral("INTEGRACAO_ATIVA")));
            QCOMPARE(m_module->count(QStringLiteral("select integracao_ativa from orbex_ven.produto_neogrid"
                                                    " where sequencial_produto = 102 and id_integracao_neogrid = 1")), 0);

            click(ed->B_Grava);
            QVERIFY(!ed->isVisible());
        });
        click(list->btnNovo);
        QCOMPARE(m_module->value(QStringLiteral("select integracao_neogrid_caminho from orbex_ven.integracao_neogrid"
                                                " where id_integracao_neogrid = 1")).toString(), out);
        // The branch never equals the main supplier.
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid_filiais b"
                                                " join orbex_ven.integracao_neogrid i on i.id_integracao_neogrid = b.id_integracao_neogrid"
                                                " where b.codigo_fornecedor = i.codigo_fornecedor")), 0);
        const int row = rowOf(list->cxGridDBTV, QStringLiteral("ID_INTEGRACAO_NEOGRID"), 1);
        QVERIFY(row >= 0);

        // 6-7: "&Altera" on it, "Nova Exportação" for March 2024.
        clickCell(list->cxGridDBTV, row, list->cxGridDBTVColumns->gridColumn(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")));
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(ed->MainTable->state(), Query::State::Edit);
            QCOMPARE(ed->DBEditFornecedor->text(), QStringLiteral("10"));
            QCOMPARE(ed->Q_Produtos.visibleRowCount(), 2);
            ed->PageControl1->setCurrentWidget(ed->TabSheet2);
            QCOMPARE(ed->q_historico.visibleRowCount(), 1);
            whenModal<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>([&](TF_IntegracaoNeoGridUnileverPeriodoSelecionado *p) {
                QCOMPARE(p->vid_integracao_neogrid, 1);
                QVERIFY(p->DBLookupComboBox1->currentText().startsWith(QStringLiteral("(01) - DISTRIBUIDORA ALFA LTDA - FORNECEDOR GAMA")));
                p->cxDateEditInicial->setDate(QDate(2024, 3, 1));
                p->cxDateEditFinal->setDate(QDate(2024, 3, 31));
                click(p->B_Sair);
                QVERIFY(!p->isVisible());
            });
            click(ed->bAdicionaIntegração);
            QCOMPARE(m_ui->texts(QStringLiteral("information")), QStringList{ExportRunText::success()});
            const QStringList history = shownRows(ed->cxGridDBTableView1, ed->historicoColumns);
            QCOMPARE(history.size(), 2);
            const QString march = formatDate(QDate(2024, 3, 1)) + u'|' + formatDate(QDate(2024, 3, 31));
            QVERIFY2(history.at(0).contains(QStringLiteral("|Manual|") + march + u'|' + out + QStringLiteral("|Ok|")),
                     qPrintable(history.join(u'\n')));
            QVERIFY2(history.at(1).startsWith(formatDate(QDate(2024, 2, 1)) + QStringLiteral(" 08:00:00|Automático|")),
                     qPrintable(history.at(1)));
            click(ed->B_Sair);
        });
        click(list->btnAltera);

        QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{QStringLiteral("01_KVD_CADPROD_20240331.txt"), QStringLiteral("01_KVD_CADSITE_20240331.txt"),
                                     QStringLiteral("01_KVD_PDVS_20240331.txt"), QStringLiteral("01_KVD_POSESTQ_20240331.txt"),
                                     QStringLiteral("01_KVD_SELLOUT_20240331.txt")}));
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.historico_neogrid where id_integracao_neogrid = 1"
                                                " and automatico = 0 and mensagem_integracao is null")), 1);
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
        const QStringList company1{QStringLiteral("10|FORNECEDOR GAMA LTDA|Neogrid|1"),
                                   QStringLiteral("14|ZETA COMERCIO LTDA||0")};
        QTest::newRow("host company") << QStringLiteral("2") << true << QVariant(2)
                                      << QStringList{QStringLiteral("10|FORNECEDOR GAMA LTDA|Matrix V.11|0")};
        QTest::newRow("company without access") << QStringLiteral("3") << true << QVariant(1) << company1;
        QTest::newRow("no company permitted") << QStringLiteral("1") << false << QVariant() << QStringList();
    }

    void companyFilter()
    {
        QFETCH(QString, defaultCompany);
        QFETCH(bool, grants);
        QFETCH(QVariant, shownCompany);
        QFETCH(QStringList, rows);
        start(defaultCompany);
        if (!grants)
            m_module->db->exec(QStringLiteral("delete from orbex.usuario_empresa"));
        auto list = openList();
        QCOMPARE(list->DBLookupComboBox1->keyValue().isNull(), shownCompany.isNull());
        if (!shownCompany.isNull())
            QCOMPARE(list->DBLookupComboBox1->keyValue().toInt(), shownCompany.toInt());
        // Rows of one company come in no defined order.
        QStringList shown = shownRows(list->cxGridDBTV, list->cxGridDBTVColumns);
        shown.sort();
        QCOMPARE(shown, rows);
        QCOMPARE(list->btnAltera->isEnabled(), !rows.isEmpty());
        QVERIFY(list->btnNovo->isEnabled());
        QVERIFY(list->btnExclui->isHidden() && list->btnFiltro->isHidden() && list->btnImprime->isHidden());
        QVERIFY(!list->Exclui1->isVisible() && !list->Imprime1->isVisible());

        // A new integration takes the filter's company (0 when there is none).
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), shownCompany.toInt());
            click(ed->B_Sair);
        });
        click(list->btnNovo);
        QCOMPARE(shownRows(list->cxGridDBTV, list->cxGridDBTVColumns).size(), rows.size());
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == list.get() ? focus : list.get(), Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(!list->isVisible());
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), 4);
    }

    // Closing the drop-down re-queries for the company it shows; "&Localiza"
    // re-queries for the same company.
    void filterAndRefresh()
    {
        start();
        auto list = openList();
        QCOMPARE(list->MainTable.visibleRowCount(), 2);
        QVERIFY(list->DBLookupComboBox1->findData(2) > list->DBLookupComboBox1->currentIndex());
        pickEntry(list->DBLookupComboBox1, list->DBLookupComboBox1->findData(2) - list->DBLookupComboBox1->currentIndex());
        QCOMPARE(shownRows(list->cxGridDBTV, list->cxGridDBTVColumns).size(), 1);

        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.integracao_neogrid (id_integracao_neogrid, codigo_empresa, codigo_fornecedor, layout_integracao, ativo)"
            " values (905, 2, 14, 'N', 1)"));
        click(list->btnLocaliza);
        QCOMPARE(shownRows(list->cxGridDBTV, list->cxGridDBTVColumns).size(), 2);
        // Unchanged choice: still a re-query.
        m_module->db->exec(QStringLiteral("delete from orbex_ven.integracao_neogrid where id_integracao_neogrid = 905"));
        pickEntry(list->DBLookupComboBox1, 0, true);
        QCOMPARE(shownRows(list->cxGridDBTV, list->cxGridDBTVColumns).size(), 1);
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
        QTest::newRow("inactive") << QStringLiteral("11") << QStringLiteral("FORNECEDOR INATIVO LTDA")
                                  << QString::fromUtf8(kInativo) << false;
        QTest::newRow("no entity") << QStringLiteral("12") << QStringLiteral("FORNECEDOR SEM ENTIDADE LTDA")
                                   << QStringLiteral("'' não é um número válido") << false;
        QTest::newRow("unknown code") << QStringLiteral("77") << QString() << QString() << true;
        QTest::newRow("not a number") << QStringLiteral("1x") << QString() << QStringLiteral("'1x' não é um número válido") << false;
    }

    void supplierCheck()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(bool, stored);
        start();
        auto list = openList();
        const int before = m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid"));
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            ed->DBEditFornecedor->setFocus();
            QTest::keyClicks(ed->DBEditFornecedor, code);
            QTest::keyClick(ed->DBEditFornecedor, Qt::Key_Tab);
            QCOMPARE(ed->DBText1->text(), name);
            QCOMPARE(m_ui->texts(QStringLiteral("error")), error.isEmpty() ? QStringList() : QStringList{error});
            QCoreApplication::processEvents();
            ed->DBEditFornecedor->setFocus();
            click(ed->B_Novo);
            click(ed->B_Grava);
            if (!stored) {
                QCOMPARE(m_ui->texts(QStringLiteral("error")).size(), 3);
                QVERIFY(ed->isVisible());
                click(ed->B_Sair);
            }
        });
        click(list->btnNovo);
        // "&Novo" stored the first row and began a second, which "&Grava" stored too.
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), before + (stored ? 2 : 0));
    }

    // Child rows: the lookups offer what is allowed; a delete asks first; a
    // new integration is stored by the first add and stays when the editor is
    // left without "&Grava".
    void childRows()
    {
        start();
        auto list = openList();
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            lookupPicks(QStringLiteral("FORNECEDOR G"));
            click(ed->bFornecedor);
            QCOMPARE(ed->DBEditFornecedor->text(), QStringLiteral("10"));
            QCOMPARE(ed->DBText1->text(), QStringLiteral("FORNECEDOR GAMA LTDA"));
            // A cancelled lookup adds nothing, though the integration is stored by then.
            lookupCancels();
            click(ed->B_Adiciona);
            QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1"
                                                    " and codigo_fornecedor = 10")), 1);
            QVERIFY(m_ui->texts(QStringLiteral("error")).isEmpty());   // the save before an add runs no supplier check
            QCOMPARE(ed->Q_Produtos.visibleRowCount(), 0);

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
            QCOMPARE(column(TF_IntegracaoNeoGridUnileverDetalhe::pesquisaFilialSql(1), 0),
                     (QStringList{QStringLiteral("13"), QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("12"),
                                  QStringLiteral("14")}));
            lookupPicks(QStringLiteral("P004"));
            click(ed->B_Adiciona);
            QCOMPARE(column(TF_IntegracaoNeoGridUnileverDetalhe::pesquisaProdutoSql(1), 0),
                     (QStringList{QStringLiteral("P001"), QStringLiteral("P002")}));

            // "No" keeps the row; "Sim" deletes it at once.
            m_ui->confirmAnswer = false;
            click(ed->B_Exclui);
            QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = 1")), 1);
            m_ui->confirmAnswer = true;
            click(ed->B_Exclui);
            QCOMPARE(m_ui->texts(QStringLiteral("confirm")),
                     (QStringList{QStringLiteral("Deseja excluir registro?"), QStringLiteral("Deseja excluir registro?")}));
            QCOMPARE(m_ui->messages.last().icon, Interaction::ConfirmIcon::Warning);
            QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = 1")), 0);
            QCOMPARE(ed->Q_Produtos.visibleRowCount(), 0);
            click(ed->B_Exclui);   // nothing left: no question
            QCOMPARE(m_ui->texts(QStringLiteral("confirm")).size(), 2);

            ed->PageControl1->setCurrentWidget(ed->TabSheet1);
            lookupPicks(QStringLiteral("ZETA"));
            click(ed->b_adicionaFilial);
            click(ed->b_ExcluiFilial);
            QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid_filiais")), 0);
            // A branch key the database refuses (taken by hand meanwhile) is reported, not lost silently.
            m_module->db->exec(QStringLiteral("insert into orbex_ven.integracao_neogrid_filiais"
                                              " (id_integracao_neogrid_filiais, id_integracao_neogrid, codigo_fornecedor) values (2, 999, 14)"));
            lookupPicks(QStringLiteral("ZETA"));
            click(ed->b_adicionaFilial);
            QCOMPARE(m_ui->texts(QStringLiteral("error")).size(), 1);
            QCOMPARE(ed->Q_Filiais.visibleRowCount(), 0);
            click(ed->B_Sair);
        });
        click(list->btnNovo);
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1")), 1);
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
            for (QWidget *page : {ed->tbProdutos, ed->TabSheet1, ed->TabSheet2}) {
                ed->PageControl1->setCurrentWidget(page);
                QCoreApplication::processEvents();
                const auto controls = page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                for (const QWidget *w : controls) {
                    if (!w->isVisible())
                        continue;
                    const QRect r(w->mapTo(ed, QPoint(0, 0)), w->size());
                    QVERIFY2(ed->rect().contains(r), qPrintable(w->objectName()));
                }
            }
            QVERIFY(ed->PageControl1->minimumSizeHint().height() <= ed->PageControl1->height());
            click(ed->B_Sair);
        });
        click(list->btnNovo);
    }

    void saveLocatesByKeyAndCompany()
    {
        start();
        auto list = openList();
        clickCell(list->cxGridDBTV, rowOf(list->cxGridDBTV, QStringLiteral("ID_INTEGRACAO_NEOGRID"), 901),
                  list->cxGridDBTVColumns->gridColumn(QStringLiteral("CODIGO_FORNECEDOR")));
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(ed->MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 901);
            ed->DBEditSiglaNomeArquivo->setFocus();
            QTest::keyClicks(ed->DBEditSiglaNomeArquivo, QStringLiteral("ALFA"));
            m_module->db->exec(QStringLiteral("update orbex_ven.integracao_neogrid set codigo_empresa = 2 where id_integracao_neogrid = 901"));
            click(ed->B_Grava);
            QCOMPARE(m_ui->texts(QStringLiteral("error")).size(), 1);
            QVERIFY(ed->isVisible());
            QCOMPARE(ed->MainTable->state(), Query::State::Edit);
            m_module->db->exec(QStringLiteral("update orbex_ven.integracao_neogrid set codigo_empresa = 1 where id_integracao_neogrid = 901"));
            click(ed->B_Grava);
            QVERIFY(!ed->isVisible());
        });
        // A double click on the row opens the editor on it.
        {
            const int row = rowOf(list->cxGridDBTV, QStringLiteral("ID_INTEGRACAO_NEOGRID"), 901);
            const QRect cell = list->cxGridDBTV->visualRect(list->cxGridDBTV->model()->index(
                row, list->cxGridDBTVColumns->gridColumn(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))));
            // As a person's double click arrives: a click, then the double click.
            QTest::mouseClick(list->cxGridDBTV->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(list->cxGridDBTV->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QCOMPARE(m_module->value(QStringLiteral("select sigla_nome_arquivo from orbex_ven.integracao_neogrid where id_integracao_neogrid = 901")).toString(),
                 QStringLiteral("ALFA"));
        QCOMPARE(m_module->value(QStringLiteral("select layout_integracao from orbex_ven.integracao_neogrid where id_integracao_neogrid = 902")).toString(),
                 QStringLiteral("X"));
    }

    // A key sequence that cannot be drawn stops a new integration with its
    // message: the editor is released, the list re-queried, no row added.
    void missingSequence()
    {
        start();
        if (TestDb::backend() == Backend::PostgreSQL)
            m_module->db->exec(QStringLiteral("drop sequence orbex_ven.sq_integracao_neogrid"));
        else
            m_module->db->exec(QStringLiteral("delete from orbex_ven.orbex_sequences where sequence_name = 'sq_integracao_neogrid'"));
        auto list = openList();
        click(list->btnNovo);
        // PostgreSQL's own words follow in parentheses; the SQLite stand-in has none to add.
        const QStringList errors = m_ui->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        if (TestDb::backend() == Backend::PostgreSQL)
            QVERIFY2(errors.first().startsWith(QStringLiteral("Sequence orbex_ven.sq_integracao_neogrid não existe! ("))
                         && errors.first().contains(QLatin1String("does not exist")), qPrintable(errors.first()));
        else
            QCOMPARE(errors.first(), QStringLiteral("Sequence orbex_ven.sq_integracao_neogrid não existe!"));
        QCOMPARE(list->MainTable.state(), Query::State::Browse);
        QCOMPARE(list->MainTable.visibleRowCount(), 2);
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), 4);
        QVERIFY(QApplication::topLevelWidgets().size() >= 1);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TF_IntegracaoNeoGridUnileverDetalhe *>(w));
    }

    // The period screen's list and its checks before a run.
    void periodChecks()
    {
        start();
        auto p = openPeriod(901);
        QStringList entries;
        for (int i = 0; i < p->DBLookupComboBox1->count(); ++i)
            entries << p->DBLookupComboBox1->itemText(i);
        QCOMPARE(entries.size(), 2);   // 903 (supplier gone) and the inactive ones are not offered
        QCOMPARE(entries.first(), QStringLiteral("(01) - DISTRIBUIDORA ALFA LTDA - FORNECEDOR GAMA LTDA"));
        QCOMPARE(entries.last(), QStringLiteral("< Todas >"));
        QCOMPARE(p->DBLookupComboBox1->keyValue().toInt(), 901);
        QVERIFY(!p->ChckBxResumoVendas->isChecked());

        // A final date typed before an earlier initial one is taken over and refused.
        QTest::mouseClick(p->cxDateEditFinal->edit(), Qt::LeftButton);
        QTest::keyClicks(p->cxDateEditFinal->edit(), QStringLiteral("29022024"));
        click(p->B_Sair);
        QCOMPARE(m_ui->texts(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Atenção! Data Inicial não pode ser maior que a Data Final!")});
        QVERIFY(!p->v_confirmar);
        QVERIFY(m_ui->texts(QStringLiteral("confirm")).isEmpty());
        QVERIFY(p->isVisible());

        // Text that is no date is refused, naming the field and the text.
        QTest::mouseClick(p->cxDateEditFinal->edit(), Qt::LeftButton);
        QTest::keyClicks(p->cxDateEditFinal->edit(), QStringLiteral("31/02/2024"));
        click(p->B_Sair);
        QCOMPARE(m_ui->texts(QStringLiteral("warning")).last(),
                 QStringLiteral("Atenção! A Data Final \"31/02/2024\" não é uma data válida (dd/mm/aaaa)!"));
        QVERIFY(!p->v_confirmar);
        QCOMPARE(QApplication::focusWidget(), p->cxDateEditFinal->edit());

        // An emptied date is refused as well.
        click(p->cxDateEditFinal->clearButton());
        click(p->B_Sair);
        QCOMPARE(m_ui->texts(QStringLiteral("warning")).last(), QStringLiteral("Atenção! Informe a Data Inicial e a Data Final!"));
        QVERIFY(!p->v_confirmar);

        // "No" to the confirmation: the screen stays, v_confirmar stays true. Ctrl+F4 is "&Gerar".
        click(p->cxDateEditFinal->todayButton());
        QCOMPARE(p->cxDateEditFinal->date(), QDate(2024, 4, 2));
        m_ui->confirmAnswer = false;
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == p.get());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(m_ui->texts(QStringLiteral("confirm")),
                 QStringList{QStringLiteral("Confirma a Geração dos Arquivos NeoGrid/Mtrix ?")});
        QCOMPARE(m_ui->messages.last().icon, Interaction::ConfirmIcon::Question);
        QVERIFY(p->v_confirmar);
        QVERIFY(p->isVisible());
        QCOMPARE(historyRows(), 0);

        click(p->b_cancelar);
        QVERIFY(!p->v_confirmar);
        QVERIFY(!p->isVisible());
    }

    // A run that cannot start (its selection fails): the error is shown, the
    // screen stays open and the busy state ends.
    void periodRunFails()
    {
        start();
        m_module->db->exec(QStringLiteral("drop table orbex_ven.produto_neogrid"));
        auto p = openPeriod(901);
        click(p->B_Sair);
        QCOMPARE(m_ui->texts(QStringLiteral("error")).size(), 1);
        QVERIFY(m_ui->texts(QStringLiteral("information")).isEmpty());
        QVERIFY(p->isVisible());
        QVERIFY(p->v_confirmar);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(p->lblAndamento->text().isEmpty());
    }

    // An inactive integration is not in the list: nothing is shown, and
    // closing the list without choosing keeps it as the one to export.
    void periodInactiveIntegration()
    {
        start();
        auto p = openPeriod(902);
        QCOMPARE(p->DBLookupComboBox1->currentIndex(), -1);
        pickEntry(p->DBLookupComboBox1, 0, true);
        QCOMPARE(p->vid_integracao_neogrid, 902);
        click(p->B_Sair);
        QCOMPARE(m_ui->texts(QStringLiteral("information")), QStringList{ExportRunText::success()});
        QCOMPARE(historyRows(), 0);
    }

    // "< Todas >" runs every active integration with products, of every company.
    void periodRunsAll()
    {
        start();
        setFolder(901, folder(QStringLiteral("a")));
        setFolder(904, folder(QStringLiteral("b")));
        m_module->db->exec(QStringLiteral("update orbex_ven.integracao_neogrid set ativo = 1 where id_integracao_neogrid = 904"));
        m_module->db->exec(QStringLiteral("insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa,"
                                          " id_integracao_neogrid, sequencial_produto, integracao_ativa) values (904, 2, 904, 101, 1)"));
        auto p = openPeriod(901);
        pickEntry(p->DBLookupComboBox1, p->DBLookupComboBox1->count() - 1 - p->DBLookupComboBox1->currentIndex());
        QCOMPARE(p->vid_integracao_neogrid, 0);
        p->ChckBxResumoVendas->setChecked(true);
        // While the run works the screens repaint, and input is dropped: a
        // second "&Gerar" (Ctrl+F4) or a close request does nothing.
        bool duringRun = false;
        QTimer during;
        during.setInterval(0);
        connect(&during, &QTimer::timeout, this, [&] {
            if (!QApplication::overrideCursor() || duringRun)
                return;
            duringRun = true;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QVERIFY(!p->lblAndamento->text().isEmpty());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
            // Closing asks whether to stop; "Não" lets the run go on.
            m_ui->confirmAnswer = false;
            QVERIFY(!p->close());
            m_ui->confirmAnswer = true;
        });
        during.start();
        click(p->B_Sair);
        during.stop();
        QVERIFY(duringRun);
        QCOMPARE(m_ui->texts(QStringLiteral("confirm")).size(), 2);
        QCOMPARE(m_ui->texts(QStringLiteral("confirm")).last(), QStringLiteral("Deseja interromper a exportação em andamento?"));
        QVERIFY(!p->isVisible());
        QCOMPARE(m_ui->texts(QStringLiteral("information")), QStringList{ExportRunText::success()});
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.historico_neogrid where automatico = 0"
                                                " and id_integracao_neogrid in (901, 904)")), 2);
        QCOMPARE(historyRows(), 2);
        QVERIFY(QFile::exists(QDir(folder(QStringLiteral("a"))).filePath(QStringLiteral("01_KVD_SELLOUTALL_20240331.txt"))));
        QCOMPARE(QDir(folder(QStringLiteral("b"))).entryList(QDir::Files).size(), 5);
        QVERIFY(p->lblAndamento->text().isEmpty());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A failing integration: the run ends normally and shows the error box.
    void periodShowsRunError()
    {
        start();
        QFile blocker(QDir(m_out->path()).filePath(QStringLiteral("arquivo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setFolder(901, QDir(blocker.fileName()).filePath(QStringLiteral("pasta")));
        auto p = openPeriod(901);
        click(p->B_Sair);
        const QStringList errors = m_ui->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(ExportRunText::failureTitle() + QChar(13)), qPrintable(errors.first()));
        QVERIFY(errors.first().contains(QStringLiteral("Erro: ")));
        QVERIFY(!p->isVisible());
        QVERIFY(m_module->value(QStringLiteral("select mensagem_integracao from orbex_ven.historico_neogrid"))
                    .toString().startsWith(QStringLiteral("Erro: ")));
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
            pickEntry(list->DBLookupComboBox1, list->DBLookupComboBox1->findData(2) - list->DBLookupComboBox1->currentIndex());
            m_module->db->exec(QStringLiteral("insert into orbex_ven.integracao_neogrid (id_integracao_neogrid,"
                                              " codigo_empresa, codigo_fornecedor, layout_integracao, ativo) values (905, 2, 14, 'N', 1)"));
            QVERIFY(minimiseAndRestore(list.get()) > 0);
            QCOMPARE(list->DBLookupComboBox1->keyValue().toInt(), 2);
            QCOMPARE(list->MainTable.visibleRowCount(), 1);
        } else if (screen == QLatin1String("period")) {
            auto p = openPeriod(901);
            QVERIFY(minimiseAndRestore(p.get()) > 0);
            QCOMPARE(p->cxDateEditInicial->date(), QDate(2024, 3, 1));
            QCOMPARE(p->cxDateEditFinal->date(), QDate(2024, 3, 31));
        } else if (screen == QLatin1String("editor")) {
            auto list = openList();
            whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
                ed->PageControl1->setCurrentWidget(ed->TabSheet1);
                m_module->db->exec(QStringLiteral("insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa,"
                                                  " id_integracao_neogrid, sequencial_produto, integracao_ativa) values (902, 1, 901, 102, 1)"));
                QVERIFY(minimiseAndRestore(ed) > 0);
                QCOMPARE(ed->PageControl1->currentWidget(), ed->TabSheet1);
                QCOMPARE(ed->Q_Produtos.visibleRowCount(), 1);
                QCOMPARE(ed->MainTable->state(), Query::State::Edit);
                click(ed->B_Sair);
            });
            clickCell(list->cxGridDBTV, rowOf(list->cxGridDBTV, QStringLiteral("ID_INTEGRACAO_NEOGRID"), 901),
                      list->cxGridDBTVColumns->gridColumn(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")));
            click(list->btnAltera);
        } else {
            whenModal<TF_PesquisaGlobalXE>([](TF_PesquisaGlobalXE *d) {
                QTest::keyClicks(d->Word_Search, QStringLiteral("GAMA"));
                d->Word_Search->setCursorPosition(2);
                QVERIFY(minimiseAndRestore(d) > 0);
                QVERIFY(!d->Word_Search->hasSelectedText());
                QCOMPARE(d->Word_Search->cursorPosition(), 2);
                QTest::keyClick(d->Word_Search, Qt::Key_Escape);
            });
            QVERIFY(F_PesquisaGlobalXE->Open(TF_IntegracaoNeoGridUnileverDetalhe::pesquisaFornecedorSql(), 1, 2, 1,
                                             pgWordSearch, QString()).isNull());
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
            ed->DBEditFornecedor->setFocus();
            QTest::keyClicks(ed->DBEditFornecedor, QStringLiteral("10"));
            QTest::keyClick(ed->DBEditFornecedor, Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pasta_nova"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("NOVA"));
            QVERIFY(minimiseAndRestore(list.get()) > 0);
            activate(ed);
            QCOMPARE(ed->MainTable->state(), Query::State::Insert);
            click(ed->B_Grava);
            QVERIFY(!ed->isVisible());
        });
        click(list->btnNovo);
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid")), before + 1);
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1"
                                                " and codigo_fornecedor = 10 and integracao_neogrid_caminho = 'pasta_nova'"
                                                " and sigla_nome_arquivo = 'NOVA'")), 1);
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid"
                                                " where sigla_nome_arquivo is not null")), 2);   // 904's BETA and the new one
        QCOMPARE(m_module->value(QStringLiteral("select integracao_neogrid_caminho from orbex_ven.integracao_neogrid"
                                                " where id_integracao_neogrid = 901")).toString(), QStringLiteral("saida_901"));
    }

    // After the run's closing message the editor has the keyboard again:
    // Alt+S ("&Sair") works without a click.
    void editorHasKeyboardAfterRun()
    {
        start();
        setFolder(901, folder(QStringLiteral("a")));
        MessageBoxInteraction boxes;   // the real boxes, closed by a key
        Interaction *recorder = setInteraction(&boxes);
        auto list = openList();
        bool closed = false;
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            ed->PageControl1->setCurrentWidget(ed->TabSheet2);
            ed->DBEditSiglaNomeArquivo->setFocus();
            whenModal<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>([&](TF_IntegracaoNeoGridUnileverPeriodoSelecionado *p) {
                whenModal<QMessageBox>([](QMessageBox *b) { QTest::keyClick(b, Qt::Key_Return); });   // confirm: Sim
                whenModal<QMessageBox>([](QMessageBox *b) {
                    // the closing message, once the confirmation is gone
                    QTest::keyClick(b, Qt::Key_Return);
                });
                click(p->B_Sair);
            });
            click(ed->bAdicionaIntegração);
            QTRY_COMPARE(QApplication::activeWindow(), ed);
            QCOMPARE(QApplication::focusWidget(), ed->DBEditSiglaNomeArquivo);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!ed->isVisible());   // a button's Alt key clicks it animated
            closed = true;
        });
        click(list->btnAltera);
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
        auto list = createForm<CountingList>(m_module->library());
        QVERIFY(activate(list.get()));
        QCOMPARE(list->DBLookupComboBox1->keyValue().toInt(), 1);
        pickEntry(list->DBLookupComboBox1, list->DBLookupComboBox1->findData(2) - list->DBLookupComboBox1->currentIndex());
        QCOMPARE(list->closeUps, QList<int>{2});
        QCOMPARE(list->MainTable.visibleRowCount(), 1);
        pickEntry(list->DBLookupComboBox1, -1, true);
        QCOMPARE(list->closeUps, (QList<int>{2, 2}));
        pickEntry(list->DBLookupComboBox1, -1);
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
        const QDate june(2024, 6, 1);
        for (const char *l : {"C", "pt_BR"}) {
            QTest::addRow("%s: 01/06/2024", l) << l << "01/06/2024" << june << "01/06/2024";
            QTest::addRow("%s: 1/6/2024", l) << l << "1/6/2024" << june << "01/06/2024";
            QTest::addRow("%s: 01062024", l) << l << "01062024" << june << "01/06/2024";
            QTest::addRow("%s: 1-6-24", l) << l << "1-6-24" << june << "01/06/2024";
            QTest::addRow("%s: 31/02/2024 is no date", l) << l << "31/02/2024" << QDate() << "31/02/2024";
            QTest::addRow("%s: 1/6/2024x is no date", l) << l << "1/6/2024x" << QDate() << "1/6/2024x";
        }
        QTest::addRow("de_DE: its own separator") << "de_DE" << "1.6.2024" << june << "01.06.2024";
    }
    void dateTyping()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        start();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new TcxDateEdit(&window);
        auto *next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        window.setLocale(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
        edit->setDate(QDate(2026, 12, 15));
        const QChar sep = locale == QLatin1String("de_DE") ? u'.' : u'/';
        QCOMPARE(edit->text(), QStringLiteral("15%1%2%3").arg(sep).arg(QStringLiteral("12")).arg(sep) + QStringLiteral("2026"));
        QVERIFY(activate(&window));
        next->setFocus();
        // A click anywhere in the field: near its end, then near its start.
        QTest::mouseClick(edit->edit(), Qt::LeftButton, {}, QPoint(edit->edit()->width() - 8, edit->edit()->height() / 2));
        QTest::mouseClick(edit->edit(), Qt::LeftButton, {}, QPoint(6, edit->edit()->height() / 2));
        QTest::keyClicks(edit->edit(), typed);
        QCOMPARE(edit->date(), date);
        QTest::keyClick(edit->edit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(edit->text(), shown);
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
        QTest::newRow("close, Não") << QStringLiteral("close, no") << false;
    }
    void runCancel()
    {
        QFETCH(QString, how);
        QFETCH(bool, stops);
        start();
        setFolder(901, folder(QStringLiteral("a")));
        setFolder(904, folder(QStringLiteral("b")));
        m_module->db->exec(QStringLiteral("update orbex_ven.integracao_neogrid set ativo = 1 where id_integracao_neogrid = 904"));
        m_module->db->exec(QStringLiteral("insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa,"
                                          " id_integracao_neogrid, sequencial_produto, integracao_ativa) values (904, 2, 904, 101, 1)"));
        auto p = openPeriod(0);
        QString progress;
        bool acted = false;
        QTimer during;
        during.setInterval(0);
        connect(&during, &QTimer::timeout, this, [&] {
            if (acted || !p->lblAndamento->text().contains(QStringLiteral("gravado")))
                return;
            acted = true;
            QVERIFY(p->pbAndamento->isVisible());
            progress = p->pbAndamento->format();
            // Other input is still dropped.
            QTest::mouseClick(p->ChckBxResumoVendas, Qt::LeftButton);
            QVERIFY(!p->ChckBxResumoVendas->isChecked());
            if (how == QLatin1String("click")) {
                QTest::mouseClick(p->b_cancelar, Qt::LeftButton);
            } else if (how == QLatin1String("key")) {
                QTest::keyClick(p.get(), Qt::Key_C, Qt::AltModifier);
            } else {
                m_ui->confirmAnswer = stops;
                QVERIFY(!p->close());
            }
        });
        during.start();
        click(p->B_Sair);
        during.stop();
        QVERIFY(acted);
        QVERIFY2(progress.startsWith(QStringLiteral("Integração 1 de 2 · arquivo 2 de 5 · ")), qPrintable(progress));
        QVERIFY(!p->isVisible());
        QVERIFY(p->v_confirmar);
        QVERIFY(!p->pbAndamento->isVisible());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(RunInterruption::requested(), 0);
        if (how.startsWith(QLatin1String("close")))
            QCOMPARE(m_ui->texts(QStringLiteral("confirm")).last(), QStringLiteral("Deseja interromper a exportação em andamento?"));
        if (!stops) {
            QCOMPARE(m_ui->texts(QStringLiteral("information")), QStringList{ExportRunText::success()});
            QCOMPARE(historyRows(), 2);
            return;
        }
        const QStringList errors = m_ui->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("Exportação interrompida pelo usuário.\rIntegrações concluídas: 0 de 2."
                                                          " Arquivos gravados: 0 (0 linhas)")), qPrintable(errors.first()));
        // One history row: the integration under way; the other never started.
        QCOMPARE(historyRows(), 1);
        QCOMPARE(m_module->value(QStringLiteral("select mensagem_integracao from orbex_ven.historico_neogrid")).toString(),
                 QStringLiteral("Erro: Exportação interrompida pelo usuário"));
        // Not even the first file, written in full, is published, and no staging is left.
        QStringList left;
        for (const char *f : {"a", "b"})
            left << QDir(folder(QLatin1String(f))).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(FolderLock::lockFileName());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    // Saving an integration into the folder of another active integration of
    // the same company and layout warns (the save itself goes through).
    void sharedFolderWarns()
    {
        start();
        auto list = openList();
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            ed->DBEditFornecedor->setFocus();
            QTest::keyClicks(ed->DBEditFornecedor, QStringLiteral("14"));
            QTest::keyClick(ed->DBEditFornecedor, Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" saida_901/ "));
            click(ed->B_Grava);
            QVERIFY(!ed->isVisible());
        });
        click(list->btnNovo);
        QCOMPARE(m_ui->texts(QStringLiteral("warning")),
                 QStringList{IntegracaoRegras::pastaEmUsoText(QStringLiteral("saida_901/"),
                                                              {901, QStringLiteral("FORNECEDOR GAMA LTDA")})});
        QCOMPARE(m_module->count(QStringLiteral("select count(*) from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1")), 1);
    }
};

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
