/*
 * Runs the editor for one integration row, whose upper fields are bound to the console's
 * MainTable, and keeps its products, branches and run history in queries of its own. MainTable
 * arrives through NovoRegistro or AlteraRegistro, and FormShow then opens the child queries with
 * the key of its current row. Additions, deletions and flag switches on child rows go through
 * altera, whose post and delete events lead to aplica, which sends the change to the database.
 * Adding a child row or starting a run first passes through salvaPrimeiro, so the upper fields
 * must pass verificaRegistro before that work begins.
 */
#include "console/integracaoneogridunileverdetalhe.h"
#include "console/consolesql.h"
#include "console/dbcontrols.h"
#include "console/gridcolumns.h"
#include "console/integracaoneogridunileverperiodoselecionado.h"
#include "console/integracaoregras.h"
#include "ui_integracaoneogridunileverdetalhe.h"
#include "data/dberror.h"
#include "export/layouts.h"
#include "framework/datasource.h"
#include "framework/dbedit.h"
#include "framework/errordisplay.h"
#include "framework/glyphs.h"
#include "framework/grids.h"
#include "framework/interaction.h"
#include "framework/pesquisaglobalxe.h"
#include "session/dbhelpers.h"
#include "session/global_library.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// The lookup dialog is one shared object that this screen borrows and does not own. Testing the
// pointer at each use turns an absent dialog into an ordinary error instead of a null dereference.
TF_PesquisaGlobalXE &pesquisa()
{
    if (!F_PesquisaGlobalXE)
        throw std::runtime_error("The lookup dialog is not available");
    return *F_PesquisaGlobalXE;
}

}   // namespace

TF_IntegracaoNeoGridUnileverDetalhe::TF_IntegracaoNeoGridUnileverDetalhe(TGlobal_Library &session, QWidget *parent)
    : TCF_DetailGridXE(session, parent), Q_Produtos(&session.DBXConnection), Q_Filiais(&session.DBXConnection),
      q_historico(&session.DBXConnection), q_historico_arquivos(&session.DBXConnection),
      ui(std::make_unique<Ui::IntegracaoNeoGridUnileverDetalheCampos>())
{
    setObjectName(QStringLiteral("F_IntegracaoNeoGridUnileverDetalhe"));
    setWindowTitle(QStringLiteral("Console Integração NeoGrid - Mtrix - Detalhes"));
    setClientSize(770, 493);

    // The order matters: the data sources must exist before fields and grids are bound to them,
    // montaCampos must create the widgets before any later step touches them, and ligaEventos uses
    // produtosColumns, which montaGrades creates.
    preparaConsultas();
    montaCampos();
    ligaCampos();
    montaGrades();
    montaHistorico();
    ligaEventos();
    criaAtalhos();
}

void TF_IntegracaoNeoGridUnileverDetalhe::preparaConsultas()
{
    // Starts without a dataset, because MainTable belongs to the console and is known only when
    // bindMainTable is called. The three child sources below get their query at once.
    dsMainTable = new TDataSource(this);
    dsMainTable->setObjectName(QStringLiteral("dsMainTable"));

    Q_Produtos.setSql(ConsoleSql::text(QStringLiteral("Q_Produtos")));
    // With cached updates a post or delete stays in the query until applyUpdates is called. The
    // afterPost and afterDelete handlers set below do that, so removing one of them would leave
    // changes on the screen that never reach the database.
    Q_Produtos.setCachedUpdates(true);
    Q_Produtos.afterInsert = [this](Query &q) { Q_ProdutosAfterInsert(q); };
    Q_Produtos.afterPost = [this](Query &q) { Q_ProdutosAfterPost(q); };
    Q_Produtos.afterDelete = [this](Query &q) { Q_ProdutosAfterDelete(q); };
    Q_Filiais.setSql(ConsoleSql::text(QStringLiteral("Q_Filiais")));
    Q_Filiais.setCachedUpdates(true);
    Q_Filiais.afterInsert = [this](Query &q) { Q_FiliaisAfterInsert(q); };
    Q_Filiais.afterPost = [this](Query &q) { Q_FiliaisAfterPost(q); };
    Q_Filiais.afterDelete = [this](Query &q) { Q_FiliaisAfterDelete(q); };
    q_historico.setSql(ConsoleSql::text(QStringLiteral("q_historico")));
    dsProdutos = new TDataSource(this, &Q_Produtos);
    dsProdutos->setObjectName(QStringLiteral("dsProdutos"));
    DsFiliais = new TDataSource(this, &Q_Filiais);
    DsFiliais->setObjectName(QStringLiteral("DsFiliais"));
    DsHistorico = new TDataSource(this, &q_historico);
    DsHistorico->setObjectName(QStringLiteral("DsHistorico"));
    q_historico_arquivos.setSql(ConsoleSql::text(QStringLiteral("q_historico_arquivos")));
    DsHistoricoArquivos = new TDataSource(this, &q_historico_arquivos);
    DsHistoricoArquivos->setObjectName(QStringLiteral("DsHistoricoArquivos"));
}

void TF_IntegracaoNeoGridUnileverDetalhe::montaCampos()
{
    // The fixed controls come from the Designer form; what they show is bound here.
    ui->setupUi(clientArea());
    // Has to come after setupUi, which gives the button the plain name from the form; done
    // earlier, the accented name would be overwritten.
    ui->bAdicionaIntegracao->setObjectName(QStringLiteral("bAdicionaIntegração"));

    ui->DBText1->setFont(screenFont(11, true));
    ui->DBText1->setStyleSheet(QStringLiteral("color: navy"));
    ui->bFornecedor->setIcon(commandGlyph(QStringLiteral("pesquisa")));
    ui->bCaminho->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    ui->B_Adiciona->setIcon(commandGlyph(QStringLiteral("novo")));
    ui->B_Exclui->setIcon(commandGlyph(QStringLiteral("exclui")));
    ui->b_adicionaFilial->setIcon(commandGlyph(QStringLiteral("novo")));
    ui->b_ExcluiFilial->setIcon(commandGlyph(QStringLiteral("exclui")));
    ui->bAdicionaIntegracao->setIcon(commandGlyph(QStringLiteral("ok")));
}

void TF_IntegracaoNeoGridUnileverDetalhe::ligaCampos()
{
    ui->DBEditFornecedor->setDataField(QStringLiteral("CODIGO_FORNECEDOR"));
    ui->DBText1->setDataField(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
    ui->DBEditCaminhoArquivo->setDataField(QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO"));
    ui->DBEditSiglaNomeArquivo->setDataField(QStringLiteral("SIGLA_NOME_ARQUIVO"));
    ui->DBCheckBox1->setDataField(QStringLiteral("ATIVO"));
    // A ticked box stands for 1 and a cleared one for 0; verificaRegistro relies on this when it
    // compares ATIVO with 1 to tell whether the integration is active.
    ui->DBCheckBox1->setValues(1, 0);
    // Captions and stored codes are paired by position, so both lists must keep the same order.
    // The codes come from the export layouts themselves, so the field holds the layout's own code
    // and not the caption.
    ui->cxDBRadioGroupLayout->setItems(
        {QStringLiteral("Neogrid"), QStringLiteral("MTrix V.11")},
        {QString::fromLatin1(neogridLayout().code), QString::fromLatin1(mtrixLayout().code)}, 2);
    ui->cxDBRadioGroupLayout->setDataField(QStringLiteral("LAYOUT_INTEGRACAO"));
    // The radio buttons exist only now: their place in the tab order follows the check box.
    QWidget *previous = ui->DBCheckBox1;
    // Each setTabOrder call links just two widgets, so the chain is built by carrying the last one
    // along: check box to first button, first to second, and after the loop the last button to the
    // tabs.
    for (QRadioButton *b : ui->cxDBRadioGroupLayout->findChildren<QRadioButton *>()) {
        setTabOrder(previous, b);
        previous = b;
    }
    setTabOrder(previous, ui->PageControl1);
    for (TDBEdit *e : {ui->DBEditFornecedor, ui->DBEditCaminhoArquivo, ui->DBEditSiglaNomeArquivo})
        e->setDataSource(dsMainTable);
    ui->DBText1->setDataSource(dsMainTable);
    ui->DBCheckBox1->setDataSource(dsMainTable);
    ui->cxDBRadioGroupLayout->setDataSource(dsMainTable);
}

void TF_IntegracaoNeoGridUnileverDetalhe::montaGrades()
{
    ui->cxGridDBTV->setDataSource(dsProdutos);
    // Each entry gives a column's object name, heading, field, width and kind. The click handler
    // and the event filter find the "Ativo" column by its field name INTEGRACAO_ATIVA, so the
    // columns can change places freely, but renaming that field means changing it there too.
    produtosColumns = new GridColumns(ui->cxGridDBTV,
                                      {
                                          {QStringLiteral("cxGridDBTVCODIGO_PRODUTO"), QStringLiteral("Produto"),
                                           QStringLiteral("CODIGO_PRODUTO"), 61, GridColumn::Text},
                                          {QStringLiteral("cxGridDBTVDESCRICAO"), QStringLiteral("Descrição"),
                                           QStringLiteral("DESCRICAO"), 562, GridColumn::Text},
                                          {QStringLiteral("cxGridDBTVINTEGRACAO_ATIVA"), QStringLiteral("Ativo"),
                                           QStringLiteral("INTEGRACAO_ATIVA"), 71, GridColumn::Check},
                                      });
    produtosColumns->setObjectName(QStringLiteral("produtosColumns"));
    ui->cxGridDBTableView2->setDataSource(DsFiliais);
    filiaisColumns =
        new GridColumns(ui->cxGridDBTableView2,
                        {
                            {QStringLiteral("cxGridDBTableView2CODIGO_FORNECEDOR"), QStringLiteral("Fornecedor"),
                             QStringLiteral("CODIGO_FORNECEDOR"), 105, GridColumn::Number},
                            {QStringLiteral("cxGridDBTableView2RAZAO_SOCIAL"), QStringLiteral("Razão Social"),
                             QStringLiteral("RAZAO_SOCIAL"), 624, GridColumn::Text},
                        });
    filiaisColumns->setObjectName(QStringLiteral("filiaisColumns"));
}

void TF_IntegracaoNeoGridUnileverDetalhe::montaHistorico()
{
    ui->cxGridDBTableView1->setDataSource(DsHistorico);
    historicoColumns =
        new GridColumns(ui->cxGridDBTableView1,
                        {
                            {QStringLiteral("cxGridDBTableView1DATA_INTEGRACAO"), QStringLiteral("Data"),
                             QStringLiteral("DATA_INTEGRACAO"), 135, GridColumn::DateTime},
                            {QStringLiteral("cxGridDBTableView1TIPO_INTEGRACAO"), QStringLiteral("Tipo"),
                             QStringLiteral("TIPO_INTEGRACAO"), 81, GridColumn::Text},
                            {QStringLiteral("cxGridDBTableView1DATA_INICIAL"), QStringLiteral("Data Inicial"),
                             QStringLiteral("DATA_INICIAL"), 85, GridColumn::Date},
                            {QStringLiteral("cxGridDBTableView1DATA_FINAL"), QStringLiteral("Data Final"),
                             QStringLiteral("DATA_FINAL"), 82, GridColumn::Date},
                            {QStringLiteral("cxGridDBTableView1CAMINHO_ARQUIVOS"), QStringLiteral("Arquivos"),
                             QStringLiteral("CAMINHO_ARQUIVOS"), 155, GridColumn::Text},
                            {QStringLiteral("cxGridDBTableView1STATUS_INTEGRACAO"), QStringLiteral("Resultado"),
                             QStringLiteral("STATUS_INTEGRACAO"), 63, GridColumn::Text},
                            {QStringLiteral("cxGridDBTableView1MENSAGEM_INTEGRACAO"), QStringLiteral("Mensagens"),
                             QStringLiteral("MENSAGEM_INTEGRACAO"), 128, GridColumn::Memo},
                        });
    historicoColumns->setObjectName(QStringLiteral("historicoColumns"));
    // The current run's message whole, on as many lines as it needs.
    ui->DBTextMensagem->setDataField(QStringLiteral("MENSAGEM_INTEGRACAO"));
    ui->DBTextMensagem->setDataSource(DsHistorico);
    ui->cxGridDBTableViewArquivos->setDataSource(DsHistoricoArquivos);
    arquivosColumns =
        new GridColumns(ui->cxGridDBTableViewArquivos,
                        {
                            {QStringLiteral("cxGridDBTableViewArquivosNOME_ARQUIVO"), QStringLiteral("Arquivo"),
                             QStringLiteral("NOME_ARQUIVO"), 250, GridColumn::Text},
                            {QStringLiteral("cxGridDBTableViewArquivosTAMANHO_BYTES"), QStringLiteral("Bytes"),
                             QStringLiteral("TAMANHO_BYTES"), 80, GridColumn::Count},
                            {QStringLiteral("cxGridDBTableViewArquivosQUANTIDADE_LINHAS"), QStringLiteral("Linhas"),
                             QStringLiteral("QUANTIDADE_LINHAS"), 70, GridColumn::Count},
                            {QStringLiteral("cxGridDBTableViewArquivosSHA256"), QStringLiteral("SHA-256"),
                             QStringLiteral("SHA256"), 330, GridColumn::Text},
                        });
    arquivosColumns->setObjectName(QStringLiteral("arquivosColumns"));
    // The files follow the history's current row; the destructor cuts this
    // before the queries go, since the data source outlives them.
    connect(DsHistorico, &TDataSource::recordChanged, this, [this] {
        // Does nothing once the source is attached to some other dataset. The call goes through
        // runHandler because abreArquivos can throw, and Qt does not support exceptions that leave
        // a slot.
        if (DsHistorico->dataSet() == &q_historico)
            runHandler(this, [this] { abreArquivos(); });
    });
}

void TF_IntegracaoNeoGridUnileverDetalhe::ligaEventos()
{
    // Events. A refused supplier keeps the focus in its field (the edit box sees to it).
    ui->DBEditFornecedor->OnExit = [this](QObject *Sender) { DBEditFornecedorWExit(Sender); };
    // The name beside the code is the checked supplier's: typing makes it stale.
    connect(ui->DBEditFornecedor, &QLineEdit::textEdited, ui->DBText1, &QLabel::clear);
    onClick(ui->bFornecedor, [this] { bFornecedorClick(ui->bFornecedor); });
    onClick(ui->bCaminho, [this] { bCaminhoClick(ui->bCaminho); });
    onClick(ui->B_Adiciona, [this] { B_AdicionaClick(ui->B_Adiciona); });
    onClick(ui->B_Exclui, [this] { B_ExcluiClick(ui->B_Exclui); });
    onClick(ui->b_adicionaFilial, [this] { b_adicionaFilialClick(ui->b_adicionaFilial); });
    onClick(ui->b_ExcluiFilial, [this] { b_ExcluiFilialClick(ui->b_ExcluiFilial); });
    onClick(ui->bAdicionaIntegracao, [this] { bAdicionaIntegraçãoClick(ui->bAdicionaIntegracao); });
    // The row number is copied into the inner lambda, as the index is only a reference to the
    // signal's argument. Clicks on the other columns just select and change nothing.
    connect(ui->cxGridDBTV, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.column() == produtosColumns->gridColumn(QStringLiteral("INTEGRACAO_ATIVA")))
            runHandler(this, [this, row = index.row()] { alternaProdutoAtivo(row); });
    });
    // The clicked signal reports the mouse only; the Space key reaches alternaProdutoAtivo through
    // eventFilter, which needs this registration.
    ui->cxGridDBTV->installEventFilter(this);
}

void TF_IntegracaoNeoGridUnileverDetalhe::criaAtalhos()
{
    // Each icon button's key is shown in its tooltip; Ins and Ctrl+Del act on
    // the tab in front.
    auto atalho = [this](const QKeySequence &key, const std::function<void()> &action) {
        auto *s = new QShortcut(key, this);
        // Window scope lets the key work whichever control of this window has the focus, including
        // while the user is typing in one of the edits.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [action] { action(); });
    };
    auto clica = [](QToolButton *b) {
        // A button on a tab that is not in front counts as not visible, so a key can't set off a
        // command the user doesn't see. This is also why Ctrl+E has to bring the history tab
        // forward before it clicks.
        if (b->isVisible() && b->isEnabled())
            b->click();
    };
    atalho(Qt::Key_F2, [this, clica] { clica(ui->bFornecedor); });
    atalho(Qt::Key_F3, [this, clica] { clica(ui->bCaminho); });
    atalho(Qt::CTRL | Qt::Key_E, [this, clica] {
        // The run's button lives on the history tab, which then shows its new rows.
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        clica(ui->bAdicionaIntegracao);
    });
    // The tab in front decides which list receives the new row. On the history tab neither branch
    // applies and the key does nothing.
    atalho(Qt::Key_Insert, [this, clica] {
        if (ui->PageControl1->currentWidget() == ui->tbProdutos)
            clica(ui->B_Adiciona);
        else if (ui->PageControl1->currentWidget() == ui->TabSheet1)
            clica(ui->b_adicionaFilial);
    });
    atalho(Qt::CTRL | Qt::Key_Delete, [this, clica] {
        if (ui->PageControl1->currentWidget() == ui->tbProdutos)
            clica(ui->B_Exclui);
        else if (ui->PageControl1->currentWidget() == ui->TabSheet1)
            clica(ui->b_ExcluiFilial);
    });
    auto pagina = [this](int passo) {
        const int n = ui->PageControl1->count();
        // Adding n before the remainder keeps the left side from going negative, since -1 % 3 is
        // -1 in C++. With three tabs, stepping back from the first gives (0 - 1 + 3) % 3 = 2, the
        // last; stepping on from the last gives (2 + 1 + 3) % 3 = 0.
        ui->PageControl1->setCurrentIndex((ui->PageControl1->currentIndex() + passo + n) % n);
    };
    for (const QKeySequence &k : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        atalho(k, [=] { pagina(1); });
    // Qt usually reports Shift+Tab as Key_Backtab, so both spellings are registered to catch the
    // combination however it arrives.
    for (const QKeySequence &k :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        atalho(k, [=] { pagina(-1); });
}

void TF_IntegracaoNeoGridUnileverDetalhe::abreArquivos()
{
    // Closing comes first and without condition: when the history is closed or has no rows, the
    // file query simply stays closed, and no files of a previously current run are left in the
    // list.
    q_historico_arquivos.close();
    if (q_historico.active() && !q_historico.isEmpty()) {
        q_historico_arquivos.paramByName(QStringLiteral("ID_HISTORICO_NEOGRID"))
            .setAsFloat(q_historico.fieldByName(QStringLiteral("ID_HISTORICO_NEOGRID")).asFloat());
        try {
            q_historico_arquivos.open();
        } catch (...) {
            // The query was closed above, so the grid has to be told even when the open fails;
            // otherwise it would go on showing the files of the run that was current before.
            DsHistoricoArquivos->notifyDataChanged();
            throw;
        }
    }
    DsHistoricoArquivos->notifyDataChanged();
}

// The body runs while the member queries still exist, whereas Qt drops connections to this object
// only in the QObject destructor, after the members are gone. Any further data source signal
// connected to this screen needs the same early cut.
TF_IntegracaoNeoGridUnileverDetalhe::~TF_IntegracaoNeoGridUnileverDetalhe()
{
    // The data sources are children of the base and live on after this
    // object's queries; a signal from them must not reach a half-destroyed screen.
    DsHistorico->disconnect(this);
}

QString TF_IntegracaoNeoGridUnileverDetalhe::pesquisaFornecedorSql()
{
    return ConsoleSql::text(QStringLiteral("pesquisa_fornecedor"));
}

// The lookup dialog is handed only the finished statement and no parameters, so the integration's
// key has to be part of the text. The caller must therefore ask for a fresh statement at each
// lookup.
QString TF_IntegracaoNeoGridUnileverDetalhe::pesquisaProdutoSql(qint64 idIntegracao)
{
    return ConsoleSql::withIntegrationKey(QStringLiteral("pesquisa_produto"), idIntegracao);
}

QString TF_IntegracaoNeoGridUnileverDetalhe::pesquisaFilialSql(qint64 idIntegracao)
{
    return ConsoleSql::withIntegrationKey(QStringLiteral("pesquisa_filial"), idIntegracao);
}

void TF_IntegracaoNeoGridUnileverDetalhe::bindMainTable(Query &MTable)
{
    dsMainTable->setDataSet(&MTable);
}

void TF_IntegracaoNeoGridUnileverDetalhe::NovoRegistro(Query &MTable)
{
    // Bound before the base class starts on the row, so the upper controls are already attached to
    // the dataset when it enters insert or edit. AlteraRegistro keeps the same order.
    bindMainTable(MTable);
    TCF_DetailGridXE::NovoRegistro(MTable);
}

void TF_IntegracaoNeoGridUnileverDetalhe::AlteraRegistro(Query &MTable)
{
    bindMainTable(MTable);
    TCF_DetailGridXE::AlteraRegistro(MTable);
}

// Read from the current row at every call and not kept, because the console's dataset may move to
// another row. Without a MainTable the result is 0.
qint64 TF_IntegracaoNeoGridUnileverDetalhe::idIntegracao() const
{
    return MainTable ? MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asLargeInt() : 0;
}

void TF_IntegracaoNeoGridUnileverDetalhe::altera(Query &q, TDataSource *source, const std::function<void()> &change,
                                                 bool reopen)
{
    // Whatever happens, a row left half-made is withdrawn and the grid shows
    // what the query holds (after a reopen, what the database holds).
    try {
        // Two levels are needed: the inner block undoes a failed change, while the outer one also
        // catches a failure of the reopen that follows a successful change. Both ways pass through
        // the grid's notification before the error reaches the caller.
        try {
            change();
        } catch (...) {
            // Only a row still being inserted or edited has something to cancel. If the error came
            // after the post, as when aplica refuses the change, aplica has already withdrawn it.
            if (q.state() != Query::State::Browse)
                q.cancel();
            if (reopen) {
                try {
                    reabre(q);
                } catch (...) {
                    // The first error is the one the user needs to see.
                }
            }
            // The handler around the reopen has ended by now, so the bare throw passes on the
            // error from change() and not the one swallowed there.
            throw;
        }
        if (reopen)
            reabre(q);
    } catch (...) {
        source->notifyDataChanged();
        throw;
    }
    source->notifyDataChanged();
}

void TF_IntegracaoNeoGridUnileverDetalhe::reabre(Query &q)
{
    // The query is closed first so that the new key takes effect with the next open. The key is
    // read anew each time, since the editor may stand on another integration than at the last
    // open.
    q.close();
    q.paramByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).setAsFloat(double(idIntegracao()));
    q.open();
}

void TF_IntegracaoNeoGridUnileverDetalhe::reabre(Query &q, TDataSource *source)
{
    // A reopen is run as a change that does nothing, which gives it altera's guarantee that the
    // grid is told whether the open succeeds or throws.
    altera(
        q, source, [] {}, true);
}

void TF_IntegracaoNeoGridUnileverDetalhe::FormShow(QObject *)
{
    ui->PageControl1->setCurrentWidget(ui->tbProdutos);
    reabre(Q_Produtos, dsProdutos);
    // The history must be open before abreArquivos, which takes the run's key from its current
    // row. An error in one step leaves the later ones undone.
    reabre(q_historico, DsHistorico);
    abreArquivos();
    reabre(Q_Filiais, DsFiliais);
}

void TF_IntegracaoNeoGridUnileverDetalhe::Grava()
{
    // Every refusal in verificaRegistro leaves by an exception, so the base class stores the row
    // only if the checks come to their end.
    verificaRegistro();
    TCF_DetailGridXE::Grava();
}

void TF_IntegracaoNeoGridUnileverDetalhe::B_NovoClick(QObject *Sender)
{
    // The base class goes first, so that the focus moves when the new row is already there.
    TCF_DetailGridXE::B_NovoClick(Sender);
    ui->DBEditFornecedor->setFocus();
}

void TF_IntegracaoNeoGridUnileverDetalhe::verificaRegistro()
{
    if (!editing())
        return;
    // The refused field takes the focus before the message, which hands the
    // keyboard back to it.
    auto recusa = [](QWidget *campo) {
        // The bare throw repeats the exception the calling handler is dealing with. The lambda may
        // therefore be used only inside a catch block; called elsewhere it would end the program
        // through std::terminate.
        campo->setFocus();
        throw;
    };
    try {
        gravaEdicoes();
    } catch (...) {
        // The typed text did not become a field value, so a name beside the code could belong to
        // another supplier. While the supplier edit is still marked as modified it gets the focus;
        // otherwise the folder edit does.
        ui->DBText1->clear();
        recusa(ui->DBEditFornecedor->isModified() ? static_cast<QWidget *>(ui->DBEditFornecedor)
                                                  : ui->DBEditCaminhoArquivo);
    }
    try {
        // A store can be asked for while the cursor is still in the supplier field, so the check
        // made on leaving it is repeated here on the value just written.
        DBEditFornecedorWExit(ui->DBEditFornecedor);
    } catch (...) {
        recusa(ui->DBEditFornecedor);
    }

    Query &t = *MainTable;
    // An empty supplier is let pass when the field is left, not when stored.
    if (t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).isNull()) {
        ui->DBEditFornecedor->setFocus();
        // Checking an empty value is a way to get the rule's own wording for a missing supplier,
        // so the text is kept in one place.
        interaction().error(this, IntegracaoRegras::verificaFornecedor(session(), QVariant()).recusa);
        Abort();
    }
    const QString pasta = t.fieldByName(QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO")).asString();
    // The rules answer with the text of the refusal, and an empty string means the value is
    // accepted. The same holds for siglaInvalida below.
    const QString invalida = IntegracaoRegras::pastaInvalida(pasta);
    if (!invalida.isEmpty()) {
        ui->DBEditCaminhoArquivo->setFocus();
        interaction().warning(this, invalida);
        Abort();
    }
    // The run writes into the folder as it stands: a missing one is created now or not stored.
    try {
        // The Abort stands inside the try on purpose: a user who declines and a folder that can't
        // be created both end in the handler below, which puts the focus on the folder and lets
        // the exception go on.
        if (!criaPasta(pasta))
            Abort();
    } catch (...) {
        recusa(ui->DBEditCaminhoArquivo);
    }
    const QString layout = t.fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString();
    const QString sigla = t.fieldByName(QStringLiteral("SIGLA_NOME_ARQUIVO")).asString();
    const QString siglaInvalida = IntegracaoRegras::siglaInvalida(layout, sigla);
    if (!siglaInvalida.isEmpty()) {
        ui->DBEditSiglaNomeArquivo->setFocus();
        interaction().warning(this, siglaInvalida);
        Abort();
    }
    // This comes last because it compares layout, folder and tag, which have passed their own
    // checks by now. The integration's own key goes along so that it can be told apart from the
    // others, and an id of 0 in the answer means no other one was found.
    const IntegracaoRegras::PastaEmUso outra = IntegracaoRegras::pastaEmUso(
        session().DBXConnection, idIntegracao(), t.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value(), layout, pasta,
        sigla, t.fieldByName(QStringLiteral("ATIVO")).asInteger() == 1);
    if (outra.id == 0)
        return;
    // Asked once per folder and other integration while the editor is open:
    // the saves before each added product would repeat it otherwise.
    const QString pergunta = IntegracaoRegras::pastaEmUsoText(pasta, outra);
    // The whole question serves as the key of what was accepted. It is built from the folder and
    // the other integration, so a different text means a new situation and the user is asked
    // again.
    if (pergunta == m_pastaAceita)
        return;
    if (!interaction().confirm(this, pergunta, Interaction::ConfirmIcon::Warning)) {
        ui->DBEditCaminhoArquivo->setFocus();
        Abort();
    }
    // Reached only after a yes. A no leaves the old value in place, so the next attempt to store
    // puts the question again.
    m_pastaAceita = pergunta;
}

void TF_IntegracaoNeoGridUnileverDetalhe::gravaEdicoes()
{
    // Text still sitting in an edit is not in the dataset yet, and the checks read the fields. If
    // one edit refuses its text, the exception leaves the edits after it unwritten.
    for (TDBEdit *e : {ui->DBEditFornecedor, ui->DBEditCaminhoArquivo, ui->DBEditSiglaNomeArquivo})
        e->updateRecord();
}

void TF_IntegracaoNeoGridUnileverDetalhe::salvaPrimeiro()
{
    if (!editing())
        return;
    gravaEdicoes();
    // A refusal here passes through to the calling button handler, so no lookup opens and no run
    // starts for an integration that was not stored.
    Grava();
    Altera();
}

void TF_IntegracaoNeoGridUnileverDetalhe::bFornecedorClick(QObject *)
{
    ui->DBEditFornecedor->setFocus();
    const QVariant codigo = pesquisa().Open(pesquisaFornecedorSql(), 1, 2, 1, pgWordSearch, QString());
    if (codigo.isNull())
        return;
    // A field can take a value only while its row is being edited or inserted, so a row that is
    // merely shown is put into edit first. This happens after the lookup, so cancelling it leaves
    // the row untouched.
    if (MainTable->state() == Query::State::Browse)
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(codigo);
    // Brings the edit in line with the field. Otherwise the text typed before would still stand
    // there, and the next gravaEdicoes could write it over the chosen code.
    ui->DBEditFornecedor->loadFromField();
    DBEditFornecedorWExit(ui->bFornecedor);
}

void TF_IntegracaoNeoGridUnileverDetalhe::DBEditFornecedorWExit(QObject *)
{
    if (!editing())
        return;
    IntegracaoRegras::Fornecedor fornecedor;
    try {
        fornecedor = IntegracaoRegras::aplicaFornecedor(session(), *MainTable);
    } catch (...) {
        // Typing has cleared the name, so it is loaded again from the row before the error goes
        // on. The normal path does the same before it looks at the refusal, so the label matches
        // the row either way.
        ui->DBText1->load();
        throw;
    }
    ui->DBText1->load();
    // An empty field may be passed through; the store asks for it.
    if (!fornecedor.recusa.isEmpty() && !MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).isNull()) {
        interaction().error(this, fornecedor.recusa);
        Abort();
    }
}

bool TF_IntegracaoNeoGridUnileverDetalhe::criaPasta(const QString &pasta)
{
    // A path that names an ordinary file is not a folder either: it goes on to the question, and
    // mkpath then fails and raises the error below.
    if (QFileInfo(pasta).isDir())
        return true;
    if (!interaction().confirm(this, IntegracaoRegras::pastaInexistenteText(pasta))) {
        ui->DBEditCaminhoArquivo->setFocus();
        return false;
    }
    // mkpath also creates missing parents: for dados/neogrid/saida with only dados present, it
    // makes both lower folders.
    if (!QDir().mkpath(pasta))
        throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta \"%1\": %2")
                                     .arg(pasta, QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    return true;
}

void TF_IntegracaoNeoGridUnileverDetalhe::bCaminhoClick(QObject *)
{
    if (!editing())
        return;
    QString inicio = ui->DBEditCaminhoArquivo->text().trimmed();
    if (inicio.isEmpty())
        inicio = QCoreApplication::applicationDirPath();
    const QString pasta = interaction().chooseFolder(this, QStringLiteral("Pasta dos arquivos"), inicio);
    // An empty result means that no folder was chosen. It is tested first, so criaPasta is never
    // asked about an empty path.
    if (pasta.isEmpty() || !criaPasta(pasta))
        return;
    // The notification below makes the controls load their fields again, so text typed but not yet
    // written would be lost. Doing this before the folder is set also keeps the old text of the
    // folder edit from replacing the chosen one.
    gravaEdicoes();
    MainTable->fieldByName(QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO")).setValue(pasta);
    TDataSource::notifyRecordChanged(MainTable);
}

void TF_IntegracaoNeoGridUnileverDetalhe::adiciona(Query &q, TDataSource *source, const QString &field,
                                                   const QVariant &value)
{
    altera(
        q, source,
        [&] {
            // Each step sets off a handler: insert runs the AfterInsert rule, which receives the
            // integration's key for the new row, and post runs aplica, which stores it. The
            // lookup's value is set in between, so it is part of what is stored.
            q.insert();
            q.fieldByName(field).setValue(value.toDouble());
            q.post();
        },
        true);
}

void TF_IntegracaoNeoGridUnileverDetalhe::B_AdicionaClick(QObject *)
{
    salvaPrimeiro();
    // The key is read after salvaPrimeiro, so the statement is built for the row as it was just
    // stored.
    const QVariant chave = pesquisa().Open(pesquisaProdutoSql(idIntegracao()), 3, 1, 1, pgWordSearch, QString());
    if (chave.isNull())
        return;
    adiciona(Q_Produtos, dsProdutos, QStringLiteral("SEQUENCIAL_PRODUTO"), chave);
}

void TF_IntegracaoNeoGridUnileverDetalhe::b_adicionaFilialClick(QObject *)
{
    salvaPrimeiro();
    const QVariant codigo = pesquisa().Open(pesquisaFilialSql(idIntegracao()), 1, 2, 3, pgWordSearch, QString());
    if (codigo.isNull())
        return;
    // A branch code is a supplier code: the same check.
    const QString recusa = IntegracaoRegras::verificaFornecedor(session(), codigo).recusa;
    if (!recusa.isEmpty()) {
        interaction().error(this, recusa);
        Abort();
    }
    adiciona(Q_Filiais, DsFiliais, QStringLiteral("CODIGO_FORNECEDOR"), codigo);
}

void TF_IntegracaoNeoGridUnileverDetalhe::exclui(Query &q, TDataSource *source)
{
    if (!q.active() || q.isEmpty())
        return;
    if (!interaction().confirm(this, QStringLiteral("Deseja excluir registro?"), Interaction::ConfirmIcon::Warning))
        Abort();
    // The delete handler sends the deletion to the database while remove() runs. No reopen is
    // needed, as the row leaves the query itself; if the database refuses, aplica restores the row
    // and altera tells the grid.
    altera(q, source, [&] {
        q.remove();
        q.commitUpdates();
    });
}

void TF_IntegracaoNeoGridUnileverDetalhe::B_ExcluiClick(QObject *)
{
    exclui(Q_Produtos, dsProdutos);
}

void TF_IntegracaoNeoGridUnileverDetalhe::b_ExcluiFilialClick(QObject *)
{
    exclui(Q_Filiais, DsFiliais);
}

void TF_IntegracaoNeoGridUnileverDetalhe::bAdicionaIntegraçãoClick(QObject *)
{
    // The run starts from the stored integration, so edits still open on the screen are saved
    // first, with all their checks.
    salvaPrimeiro();
    auto periodo = createForm<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(session(), this);
    periodo->vid_integracao_neogrid = int(idIntegracao());
    periodo->ShowModal();
    // Without a confirmation the history is left as it is. After one it is read again first, and
    // the files follow, because they depend on its current row.
    if (periodo->v_confirmar) {
        reabre(q_historico, DsHistorico);
        abreArquivos();
    }
}

void TF_IntegracaoNeoGridUnileverDetalhe::alternaProdutoAtivo(int row)
{
    // The row number comes from the view and may no longer fit the query. With five rows visible,
    // 0 to 4 pass and anything else is ignored.
    if (!Q_Produtos.active() || row < 0 || row >= Q_Produtos.visibleRowCount())
        return;
    // The rule works on the query's current row, so the clicked row has to be made current before
    // the flag is switched.
    Q_Produtos.moveTo(row);
    altera(Q_Produtos, dsProdutos, [this] { IntegracaoRegras::alternaProdutoAtivo(Q_Produtos); });
}

bool TF_IntegracaoNeoGridUnileverDetalhe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->cxGridDBTV && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        const QModelIndex current = ui->cxGridDBTV->currentIndex();
        if (current.isValid() && current.column() == produtosColumns->gridColumn(QStringLiteral("INTEGRACAO_ATIVA"))) {
            runHandler(this, [this, row = current.row()] { alternaProdutoAtivo(row); });
            // Returning true ends the key's journey here, so the grid does not also apply its own
            // handling of Space to the cell. In other columns the key goes on as usual.
            return true;
        }
    }
    return TCF_DetailGridXE::eventFilter(watched, event);
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_ProdutosAfterInsert(Query &DataSet)
{
    // The company is taken from the integration's row and not from the session, so the new product
    // belongs to the same company as its integration.
    IntegracaoRegras::novoProduto(session(), DataSet, MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value(),
                                  idIntegracao());
}

void TF_IntegracaoNeoGridUnileverDetalhe::aplica(Query &q)
{
    // Stored at once, outside any transaction. A change the database refuses
    // is withdrawn and reported, so the grid never shows what was not stored.
    if (q.applyUpdates(-1) > 0) {
        // The reason is copied before the pending change is withdrawn, so cancelUpdates can't
        // affect the text. The exception then travels through post or remove back to altera, which
        // updates the grid.
        const QString why = q.lastApplyError();
        q.cancelUpdates();
        throw DbError(QStringLiteral("apply"), why);
    }
    // Marks the change as done in the cache. Without it the same change would still be pending and
    // would be sent again with the next one.
    q.commitUpdates();
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_ProdutosAfterPost(Query &DataSet)
{
    aplica(DataSet);
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_ProdutosAfterDelete(Query &DataSet)
{
    aplica(DataSet);
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_FiliaisAfterInsert(Query &DataSet)
{
    // Unlike a product, a branch row is prepared without the company: the integration's key is its
    // only link to the upper row.
    IntegracaoRegras::novaFilial(session(), DataSet, idIntegracao());
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_FiliaisAfterPost(Query &DataSet)
{
    aplica(DataSet);
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_FiliaisAfterDelete(Query &DataSet)
{
    aplica(DataSet);
}
