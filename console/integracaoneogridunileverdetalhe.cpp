#include "console/integracaoneogridunileverdetalhe.h"
#include "console/consolesql.h"
#include "console/dbcontrols.h"
#include "console/gridcolumns.h"
#include "console/integracaoneogridunileverperiodoselecionado.h"
#include "data/dberror.h"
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
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

const char kFornecedorInativo[] =
    "Atenção! Esse Fornecedor encontra-se inativo no Sistema. Verificar o Cadastro de Entidades! ";

Connection *mainConnection()
{
    return &globalLibrary().DBXConnection;
}

TF_PesquisaGlobalXE &pesquisa()
{
    if (!F_PesquisaGlobalXE)
        throw std::runtime_error("The lookup dialog is not available");
    return *F_PesquisaGlobalXE;
}

// A side button of a tab or of the upper fields: a glyph with a hint. It takes
// no focus, so the focused edit keeps its typing (and its exit check) when the
// button is clicked.
QToolButton *sideButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    b->setFixedSize(28, 26);
    return b;
}

QLabel *label(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// One tab: the grid on the left, a narrow column of buttons on the right.
QWidget *tab(QTabWidget *pages, const QString &name, const QString &caption, TcxGrid *grid,
             std::initializer_list<QToolButton *> buttons)
{
    auto *page = new QWidget(pages);
    page->setObjectName(name);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    grid->setParent(page);
    row->addWidget(grid, 1);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    for (QToolButton *b : buttons) {
        b->setParent(page);
        column->addWidget(b);
    }
    column->addStretch();
    row->addLayout(column);
    pages->addTab(page, caption);
    return page;
}

double asNumber(const QString &text)
{
    bool ok = false;
    double value = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um número válido").arg(text).toStdString());
    return value;
}

} // namespace

TF_IntegracaoNeoGridUnileverDetalhe::TF_IntegracaoNeoGridUnileverDetalhe(QWidget *parent)
    : TCF_DetailGridXE(parent), Q_Produtos(mainConnection()), Q_Filiais(mainConnection()), q_historico(mainConnection())
{
    setObjectName(QStringLiteral("F_IntegracaoNeoGridUnileverDetalhe"));
    setWindowTitle(QStringLiteral("Console Integração NeoGrid - Mtrix - Detalhes"));
    setClientSize(770, 493);

    dsMainTable = new TDataSource(this);
    dsMainTable->setObjectName(QStringLiteral("dsMainTable"));

    Q_Produtos.setSql(ConsoleSql::text(QStringLiteral("Q_Produtos")));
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

    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Upper part: the integration's own fields, in tab order.
    pnltopo = new QWidget(clientArea());
    pnltopo->setObjectName(QStringLiteral("pnltopo"));
    pnltopo->setFixedHeight(152);
    auto *fields = new QGridLayout(pnltopo);
    fields->setContentsMargins(10, 10, 10, 6);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);

    DBEditFornecedor = new TDBEdit(pnltopo);
    DBEditFornecedor->setObjectName(QStringLiteral("DBEditFornecedor"));
    DBEditFornecedor->setFixedWidth(78);
    DBEditFornecedor->setDataField(QStringLiteral("CODIGO_FORNECEDOR"));
    bFornecedor = sideButton(pnltopo, QStringLiteral("bFornecedor"), commandGlyph(QStringLiteral("pesquisa")),
                             QStringLiteral("Pesquisa Fornecedor"));
    DBText1 = new TDBText(pnltopo);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setFont(screenFont(11, true));
    DBText1->setStyleSheet(QStringLiteral("color: navy"));
    DBText1->setDataField(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
    auto *fornecedor = new QHBoxLayout;
    fornecedor->setSpacing(4);
    fornecedor->addWidget(DBEditFornecedor);
    fornecedor->addWidget(bFornecedor);
    fornecedor->addSpacing(4);
    fornecedor->addWidget(DBText1, 1);
    fields->addWidget(label(pnltopo, QStringLiteral("Fornecedor Integração"), DBEditFornecedor), 0, 0);
    fields->addLayout(fornecedor, 0, 1);

    DBEditCaminhoArquivo = new TDBEdit(pnltopo);
    DBEditCaminhoArquivo->setObjectName(QStringLiteral("DBEditCaminhoArquivo"));
    DBEditCaminhoArquivo->setFixedWidth(454);
    DBEditCaminhoArquivo->setDataField(QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO"));
    bCaminho = sideButton(pnltopo, QStringLiteral("bCaminho"), style()->standardIcon(QStyle::SP_DirOpenIcon),
                          QStringLiteral("Escolher a pasta dos arquivos"));
    auto *caminho = new QHBoxLayout;
    caminho->setSpacing(4);
    caminho->addWidget(DBEditCaminhoArquivo);
    caminho->addWidget(bCaminho);
    caminho->addStretch();
    fields->addWidget(label(pnltopo, QStringLiteral("Cominho Arquivos"), DBEditCaminhoArquivo), 1, 0);
    fields->addLayout(caminho, 1, 1);

    DBEditSiglaNomeArquivo = new TDBEdit(pnltopo);
    DBEditSiglaNomeArquivo->setObjectName(QStringLiteral("DBEditSiglaNomeArquivo"));
    DBEditSiglaNomeArquivo->setFixedWidth(454);
    DBEditSiglaNomeArquivo->setDataField(QStringLiteral("SIGLA_NOME_ARQUIVO"));
    fields->addWidget(label(pnltopo, QStringLiteral("Sigla Nome Arquivos"), DBEditSiglaNomeArquivo), 2, 0);
    fields->addWidget(DBEditSiglaNomeArquivo, 2, 1, Qt::AlignLeft);

    DBCheckBox1 = new TDBCheckBox(QStringLiteral("Integração Ativa"), pnltopo);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setDataField(QStringLiteral("ATIVO"));
    DBCheckBox1->setValues(1, 0);
    cxDBRadioGroupLayout = new TDBRadioGroup(pnltopo);
    cxDBRadioGroupLayout->setObjectName(QStringLiteral("cxDBRadioGroupLayout"));
    cxDBRadioGroupLayout->setItems({QStringLiteral("Neogrid"), QStringLiteral("MTrix V.11")},
                                   {QStringLiteral("N"), QStringLiteral("Mv11")}, 2);
    cxDBRadioGroupLayout->setDataField(QStringLiteral("LAYOUT_INTEGRACAO"));
    auto *layoutRow = new QHBoxLayout;
    layoutRow->setSpacing(8);
    layoutRow->addWidget(DBCheckBox1);
    layoutRow->addSpacing(40);
    auto *layoutLabel = new QLabel(QStringLiteral("Layout"), pnltopo);
    layoutRow->addWidget(layoutLabel);
    layoutRow->addWidget(cxDBRadioGroupLayout);
    layoutRow->addStretch();
    fields->addLayout(layoutRow, 3, 1);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(4, 1);
    layout->addWidget(pnltopo);

    for (QWidget *w : std::initializer_list<QWidget *>{DBEditFornecedor, DBEditCaminhoArquivo, DBEditSiglaNomeArquivo})
        static_cast<TDBEdit *>(w)->setDataSource(dsMainTable);
    DBText1->setDataSource(dsMainTable);
    DBCheckBox1->setDataSource(dsMainTable);
    cxDBRadioGroupLayout->setDataSource(dsMainTable);
    setTabOrder(DBEditFornecedor, DBEditCaminhoArquivo);
    setTabOrder(DBEditCaminhoArquivo, DBEditSiglaNomeArquivo);
    setTabOrder(DBEditSiglaNomeArquivo, DBCheckBox1);
    setTabOrder(DBCheckBox1, cxDBRadioGroupLayout);

    // Lower part: products, branches and history.
    PageControl1 = new QTabWidget(clientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFocusPolicy(Qt::NoFocus);

    cxGridDBTV = new TcxGrid;
    cxGridDBTV->setObjectName(QStringLiteral("cxGridDBTV"));
    cxGridDBTV->setDataSource(dsProdutos);
    B_Adiciona = sideButton(nullptr, QStringLiteral("B_Adiciona"), commandGlyph(QStringLiteral("novo")),
                            QStringLiteral("Adiciona Produto "));
    B_Exclui = sideButton(nullptr, QStringLiteral("B_Exclui"), commandGlyph(QStringLiteral("exclui")),
                          QStringLiteral("Exclui o Produto"));
    tbProdutos = tab(PageControl1, QStringLiteral("tbProdutos"), QStringLiteral("Produtos Habilitados"), cxGridDBTV,
                     {B_Adiciona, B_Exclui});
    produtosColumns = new GridColumns(cxGridDBTV, {
        {QStringLiteral("cxGridDBTVCODIGO_PRODUTO"), QStringLiteral("Produto"), QStringLiteral("CODIGO_PRODUTO"), 61, GridColumn::Text},
        {QStringLiteral("cxGridDBTVDESCRICAO"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 562, GridColumn::Text},
        {QStringLiteral("cxGridDBTVINTEGRACAO_ATIVA"), QStringLiteral("Ativo"), QStringLiteral("INTEGRACAO_ATIVA"), 71, GridColumn::Check},
    });

    cxGridDBTableView2 = new TcxGrid;
    cxGridDBTableView2->setObjectName(QStringLiteral("cxGridDBTableView2"));
    cxGridDBTableView2->setDataSource(DsFiliais);
    b_adicionaFilial = sideButton(nullptr, QStringLiteral("b_adicionaFilial"), commandGlyph(QStringLiteral("novo")),
                                  QStringLiteral("Adiciona Filial"));
    b_ExcluiFilial = sideButton(nullptr, QStringLiteral("b_ExcluiFilial"), commandGlyph(QStringLiteral("exclui")),
                                QStringLiteral("Exclui a Filial"));
    TabSheet1 = tab(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Filiais"), cxGridDBTableView2,
                    {b_adicionaFilial, b_ExcluiFilial});
    filiaisColumns = new GridColumns(cxGridDBTableView2, {
        {QStringLiteral("cxGridDBTableView2CODIGO_FORNECEDOR"), QStringLiteral("Fornecedor"), QStringLiteral("CODIGO_FORNECEDOR"), 105, GridColumn::Number},
        {QStringLiteral("cxGridDBTableView2RAZAO_SOCIAL"), QStringLiteral("Razão Social"), QStringLiteral("RAZAO_SOCIAL"), 624, GridColumn::Text},
    });

    cxGridDBTableView1 = new TcxGrid;
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setDataSource(DsHistorico);
    bAdicionaIntegração = sideButton(nullptr, QStringLiteral("bAdicionaIntegração"), commandGlyph(QStringLiteral("ok")),
                                     QStringLiteral("Nova Exportação"));
    TabSheet2 = tab(PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Histórico"), cxGridDBTableView1,
                    {bAdicionaIntegração});
    historicoColumns = new GridColumns(cxGridDBTableView1, {
        {QStringLiteral("cxGridDBTableView1DATA_INTEGRACAO"), QStringLiteral("Data"), QStringLiteral("DATA_INTEGRACAO"), 135, GridColumn::DateTime},
        {QStringLiteral("cxGridDBTableView1TIPO_INTEGRACAO"), QStringLiteral("Tipo"), QStringLiteral("TIPO_INTEGRACAO"), 81, GridColumn::Text},
        {QStringLiteral("cxGridDBTableView1DATA_INICIAL"), QStringLiteral("Data Inicial"), QStringLiteral("DATA_INICIAL"), 85, GridColumn::Date},
        {QStringLiteral("cxGridDBTableView1DATA_FINAL"), QStringLiteral("Data Final"), QStringLiteral("DATA_FINAL"), 82, GridColumn::Date},
        {QStringLiteral("cxGridDBTableView1CAMINHO_ARQUIVOS"), QStringLiteral("Arquivos"), QStringLiteral("CAMINHO_ARQUIVOS"), 155, GridColumn::Text},
        {QStringLiteral("cxGridDBTableView1STATUS_INTEGRACAO"), QStringLiteral("Resultado"), QStringLiteral("STATUS_INTEGRACAO"), 63, GridColumn::Text},
        {QStringLiteral("cxGridDBTableView1MENSAGEM_INTEGRACAO"), QStringLiteral("Mensagens"), QStringLiteral("MENSAGEM_INTEGRACAO"), 128, GridColumn::Memo},
    });
    // Inset from the window's edges, so that the pages' frames show whole.
    auto *lower = new QVBoxLayout;
    lower->setContentsMargins(8, 0, 8, 8);
    lower->addWidget(PageControl1);
    layout->addLayout(lower, 1);

    // Events.
    DBEditFornecedor->OnExit = [this](QObject *Sender) {
        try {
            DBEditFornecedorWExit(Sender);
        } catch (...) {
            // A refused supplier keeps the focus in its field.
            QMetaObject::invokeMethod(DBEditFornecedor, [this] { DBEditFornecedor->setFocus(); }, Qt::QueuedConnection);
            throw;
        }
    };
    onClick(bFornecedor, [this] { bFornecedorClick(bFornecedor); });
    onClick(bCaminho, [this] { bCaminhoClick(bCaminho); });
    onClick(B_Adiciona, [this] { B_AdicionaClick(B_Adiciona); });
    onClick(B_Exclui, [this] { B_ExcluiClick(B_Exclui); });
    onClick(b_adicionaFilial, [this] { b_adicionaFilialClick(b_adicionaFilial); });
    onClick(b_ExcluiFilial, [this] { b_ExcluiFilialClick(b_ExcluiFilial); });
    onClick(bAdicionaIntegração, [this] { bAdicionaIntegraçãoClick(bAdicionaIntegração); });
    connect(cxGridDBTV, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.column() == produtosColumns->gridColumn(QStringLiteral("INTEGRACAO_ATIVA")))
            runHandler(this, [this, row = index.row()] { alternaProdutoAtivo(row); });
    });
    cxGridDBTV->installEventFilter(this);
}

QString TF_IntegracaoNeoGridUnileverDetalhe::pesquisaFornecedorSql()
{
    return ConsoleSql::text(QStringLiteral("pesquisa_fornecedor"));
}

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
    bindMainTable(MTable);
    TCF_DetailGridXE::NovoRegistro(MTable);
}

void TF_IntegracaoNeoGridUnileverDetalhe::AlteraRegistro(Query &MTable)
{
    bindMainTable(MTable);
    TCF_DetailGridXE::AlteraRegistro(MTable);
}

qint64 TF_IntegracaoNeoGridUnileverDetalhe::idIntegracao() const
{
    return MainTable ? MainTable->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asLargeInt() : 0;
}

void TF_IntegracaoNeoGridUnileverDetalhe::reabre(Query &q, TDataSource *source)
{
    q.close();
    q.paramByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).setAsFloat(double(idIntegracao()));
    try {
        q.open();
    } catch (...) {
        source->notifyDataChanged();
        throw;
    }
    source->notifyDataChanged();
}

void TF_IntegracaoNeoGridUnileverDetalhe::FormShow(QObject *)
{
    PageControl1->setCurrentWidget(tbProdutos);
    reabre(Q_Produtos, dsProdutos);
    reabre(q_historico, DsHistorico);
    reabre(Q_Filiais, DsFiliais);
}

void TF_IntegracaoNeoGridUnileverDetalhe::gravaEdicoes()
{
    for (TDBEdit *e : {DBEditFornecedor, DBEditCaminhoArquivo, DBEditSiglaNomeArquivo})
        e->updateRecord();
}

void TF_IntegracaoNeoGridUnileverDetalhe::salvaPrimeiro()
{
    if (!editing())
        return;
    gravaEdicoes();
    Grava();
    Altera();
}

void TF_IntegracaoNeoGridUnileverDetalhe::bFornecedorClick(QObject *)
{
    DBEditFornecedor->setFocus();
    const QVariant codigo = pesquisa().Open(pesquisaFornecedorSql(), 1, 2, 1, pgWordSearch, QString());
    if (codigo.isNull())
        return;
    if (MainTable->state() == Query::State::Browse)
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(codigo);
    DBEditFornecedor->loadFromField();
    DBEditFornecedorWExit(bFornecedor);
}

void TF_IntegracaoNeoGridUnileverDetalhe::DBEditFornecedorWExit(QObject *)
{
    if (!editing())
        return;
    Field &codigo = MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    // The edit stores numbers only: typed text that is none was refused there.
    QVariant chave;
    if (!codigo.isNull())
        chave = codigo.asFloat();

    const QVariant razao = BuscaValorCampo(QStringLiteral("ORBEX_MAT.FORNECEDOR"), QStringLiteral("Razao_social"),
                                           QStringLiteral("CODIGO_FORNECEDOR"), QString(), chave);
    MainTable->fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).setValue(razao);
    DBText1->load();
    if (razao.toString().isEmpty())
        return;

    const QVariant entidade = BuscaValorCampo(QStringLiteral("ORBEX_MAT.FORNECEDOR"), QStringLiteral("id_entidade"),
                                              QStringLiteral("CODIGO_FORNECEDOR"), QString(), chave);
    if (EntidadeAtiva(asNumber(entidade.toString())) == 0) {
        interaction().error(this, QString::fromUtf8(kFornecedorInativo));
        Abort();
    }
}

void TF_IntegracaoNeoGridUnileverDetalhe::bCaminhoClick(QObject *)
{
    if (!editing())
        return;
    QString inicio = DBEditCaminhoArquivo->text().trimmed();
    if (inicio.isEmpty())
        inicio = QCoreApplication::applicationDirPath();
    const QString pasta = interaction().chooseFolder(this, QStringLiteral("Pasta dos arquivos"), inicio);
    if (pasta.isEmpty())
        return;
    gravaEdicoes();
    MainTable->fieldByName(QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO")).setValue(pasta);
    TDataSource::notifyRecordChanged(MainTable);
}

void TF_IntegracaoNeoGridUnileverDetalhe::adiciona(Query &q, TDataSource *source, const QString &field,
                                                   const QVariant &value)
{
    try {
        q.insert();
        q.fieldByName(field).setValue(value.toDouble());
        if (&q == &Q_Produtos)
            q.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).setValue(1);
        q.post();
    } catch (...) {
        if (q.state() != Query::State::Browse)
            q.cancel();
        reabre(q, source);
        throw;
    }
    reabre(q, source);
}

void TF_IntegracaoNeoGridUnileverDetalhe::B_AdicionaClick(QObject *)
{
    salvaPrimeiro();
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
    adiciona(Q_Filiais, DsFiliais, QStringLiteral("CODIGO_FORNECEDOR"), codigo);
}

void TF_IntegracaoNeoGridUnileverDetalhe::exclui(Query &q, TDataSource *source)
{
    if (!q.active() || q.isEmpty())
        return;
    if (!interaction().confirm(this, QStringLiteral("Deseja excluir registro?"), Interaction::ConfirmIcon::Warning))
        Abort();
    try {
        q.remove();
        q.commitUpdates();
    } catch (...) {
        source->notifyDataChanged();
        throw;
    }
    source->notifyDataChanged();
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
    salvaPrimeiro();
    auto periodo = createForm<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(this);
    periodo->vid_integracao_neogrid = int(idIntegracao());
    periodo->ShowModal();
    if (periodo->v_confirmar)
        reabre(q_historico, DsHistorico);
}

void TF_IntegracaoNeoGridUnileverDetalhe::alternaProdutoAtivo(int row)
{
    if (!Q_Produtos.active() || row < 0 || row >= Q_Produtos.visibleRowCount())
        return;
    Q_Produtos.moveTo(row);
    try {
        Q_Produtos.edit();
        Field &ativa = Q_Produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA"));
        ativa.setValue(ativa.asInteger() == 1 ? 0 : 1);
        Q_Produtos.post();
    } catch (...) {
        if (Q_Produtos.state() != Query::State::Browse)
            Q_Produtos.cancel();
        dsProdutos->notifyDataChanged();
        throw;
    }
    dsProdutos->notifyDataChanged();
}

bool TF_IntegracaoNeoGridUnileverDetalhe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGridDBTV && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        const QModelIndex current = cxGridDBTV->currentIndex();
        if (current.isValid() && current.column() == produtosColumns->gridColumn(QStringLiteral("INTEGRACAO_ATIVA"))) {
            runHandler(this, [this, row = current.row()] { alternaProdutoAtivo(row); });
            return true;
        }
    }
    return TCF_DetailGridXE::eventFilter(watched, event);
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_ProdutosAfterInsert(Query &DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_PRODUTO_NEOGRID"))
        .setValue(ProximoSequencial(QStringLiteral("orbex_ven.sq_produto_neogrid")));
    DataSet.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    DataSet.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).setValue(double(idIntegracao()));
}

void TF_IntegracaoNeoGridUnileverDetalhe::aplica(Query &q)
{
    // Stored at once, outside any transaction. A change the database refuses
    // is withdrawn and reported, so the grid never shows what was not stored.
    if (q.applyUpdates(-1) > 0) {
        const QString why = q.lastApplyError();
        q.cancelUpdates();
        throw DbError(QStringLiteral("apply"), why);
    }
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
    DataSet.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID_FILIAIS"))
        .setValue(ProximoSequencial(QStringLiteral("orbex_ven.SQ_INTEGRACAO_NEOGRID_FILIAIS")));
    DataSet.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).setValue(double(idIntegracao()));
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_FiliaisAfterPost(Query &DataSet)
{
    aplica(DataSet);
}

void TF_IntegracaoNeoGridUnileverDetalhe::Q_FiliaisAfterDelete(Query &DataSet)
{
    aplica(DataSet);
}
