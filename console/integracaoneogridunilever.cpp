/*
 * Runs the list screen of integrations for one company at a time. Showing the form loads the
 * companies, selects one and opens the main table for it; closing the company box reopens the
 * table for the company then current. Creating and altering hand the main table to a detail
 * editor, after which the list is reopened on the row the editor left. Changes of dataset are
 * announced through the data sources, on which the combo and the grid depend for their contents.
 */
#include "console/integracaoneogridunilever.h"
#include "console/consolesql.h"
#include "console/dbcontrols.h"
#include "console/gridcolumns.h"
#include "console/integracaoneogridunileverdetalhe.h"
#include "console/integracaoregras.h"
#include "framework/errordisplay.h"
#include "framework/grids.h"
#include "session/dbhelpers.h"
#include "session/global_library.h"
#include "ui_integracaoneogridunilever.h"

// Turns null by itself when the form is destroyed, so a test for null tells whether the screen
// exists.
QPointer<TF_IntegracaoNeoGridUnilever> F_IntegracaoNeoGridUnilever;

TF_IntegracaoNeoGridUnilever::TF_IntegracaoNeoGridUnilever(TGlobal_Library &session, QWidget *parent)
    : TCF_EntryGridXE(session.DBXConnection, parent), ui(std::make_unique<Ui::IntegracaoNeoGridUnileverCampos>()),
      m_session(session)
{
    setObjectName(QStringLiteral("F_IntegracaoNeoGridUnilever"));
    setWindowTitle(QStringLiteral("Console Integração NeoGrid - Mtrix"));

    btnExclui->setVisible(false);
    btnFiltro->setVisible(false);
    btnImprime->setVisible(false);
    // Their pop-up items would offer commands the screen does not have.
    Exclui1->setVisible(false);
    Imprime1->setVisible(false);

    preparaMainTable();
    montaCampos();
    // Needs the controls created by montaCampos; before setupUi the ui pointers are not set.
    ligaEventos();
    setPopupMenu(this, Main_PopupMenu);
}

// Defined here, where the generated Ui class is complete, as the unique_ptr member needs to delete
// it.
TF_IntegracaoNeoGridUnilever::~TF_IntegracaoNeoGridUnilever() = default;

void TF_IntegracaoNeoGridUnilever::preparaMainTable()
{
    // Written back to the integration table only; rows are found by the key
    // together with the company (MainTableAfterOpen).
    MainTable.setSql(ConsoleSql::text(QStringLiteral("MainTable")));
    // Edits stay in the dataset's cache until they are applied, instead of going to the database
    // with each post.
    MainTable.setCachedUpdates(true);
    MainTable.setUpdateTableName(QStringLiteral("orbex_ven.integracao_neogrid"));
    MainTable.setKeyFields({QStringLiteral("ID_INTEGRACAO_NEOGRID")});
    MainTable.setCheckRequired(false);
    MainTable.afterInsert = [this](Query &q) { MainTableAfterInsert(q); };
    dsMainTable->setDataSet(&MainTable);
    dsEmpresa->setDataSet(&qryEmpresa);
}

void TF_IntegracaoNeoGridUnilever::montaCampos()
{
    // The fixed controls come from the Designer form; what they show is bound here.
    ui->setupUi(clientArea());
    ui->DBLookupComboBox1->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    ui->DBLookupComboBox1->setListField(QStringLiteral("RAZAO_SOCIAL"));
    ui->DBLookupComboBox1->setListSource(dsEmpresa);

    // Must precede the GridColumns below, which connects to the grid's data source in its
    // constructor.
    ui->cxGridDBTV->setDataSource(dsMainTable);
    // The numbers are relative shares of the grid's width, not pixels. The object is a child of
    // the grid and is freed with it.
    cxGridDBTVColumns = new GridColumns(ui->cxGridDBTV,
                                        {
                                            {QStringLiteral("cxGridDBTVCODIGO_FORNECEDOR"), QStringLiteral("Código"),
                                             QStringLiteral("CODIGO_FORNECEDOR"), 54, GridColumn::Number},
                                            {QStringLiteral("cxGridDBTVRAZAO_SOCIAL"), QStringLiteral("Fornecedor"),
                                             QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), 627, GridColumn::Text},
                                            {QStringLiteral("cxGridDBTVLayout"), QStringLiteral("Integração"),
                                             QStringLiteral("DESCRICAO_LAYOUT"), 92, GridColumn::Text},
                                            {QStringLiteral("cxGridDBTVAtivo"), QStringLiteral("Ativo"),
                                             QStringLiteral("ATIVO"), 77, GridColumn::Check},
                                        });
    cxGridDBTVColumns->setObjectName(QStringLiteral("cxGridDBTVColumns"));
}

void TF_IntegracaoNeoGridUnilever::ligaEventos()
{
    connect(ui->DBLookupComboBox1, &TDBLookupComboBox::closeUp, this,
            [this] { runHandler(this, [this] { DBLookupComboBox1CloseUp(ui->DBLookupComboBox1); }); });
    onClick(btnNovo, [this] { btnNovoClick(btnNovo); });
    onClick(btnAltera, [this] { btnAlteraClick(btnAltera); });
    onClick(btnLocaliza, [this] { btnLocalizaClick(btnLocaliza); });
    // The menu items click the buttons instead of calling the handlers, so both ways take the same
    // path and a disabled button also stops its menu command.
    onTrigger(Novo1, [this] { btnNovo->click(); });
    onTrigger(Altera1, [this] { btnAltera->click(); });
    onTrigger(Sair1, [this] { btnSair->click(); });
    connect(ui->cxGridDBTV, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            runHandler(this, [this] { cxGridDBTVCellDblClick(ui->cxGridDBTV); });
    });
}

// Reads the current row of the company dataset, which the combo box moves when an entry is chosen.
// Gives 0 when the dataset is closed or empty.
int TF_IntegracaoNeoGridUnilever::empresaSelecionada()
{
    if (!qryEmpresa.active() || qryEmpresa.isEmpty())
        return 0;
    return qryEmpresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
}

// Reopens the list for a company and, if manter holds an id, returns to that row. The company is
// remembered so that later refreshes use the one the list was opened for. A row that no longer
// exists is not treated as an error.
void TF_IntegracaoNeoGridUnilever::abreMainTable(int codigoEmpresa, const QVariant &manter)
{
    m_codigoEmpresa = codigoEmpresa;
    MainTable.close();
    MainTable.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    try {
        MainTable.open();
        if (!manter.isNull())
            MainTable.locate({QStringLiteral("ID_INTEGRACAO_NEOGRID")}, {manter});
    } catch (...) {
        // The views are told of a failed open too, so they do not go on showing the previous
        // company's rows; the error still reaches the caller.
        dsMainTable->notifyDataChanged();
        throw;
    }
    // Sent after locate, so the grid reloads with the wanted row already current.
    dsMainTable->notifyDataChanged();
}

void TF_IntegracaoNeoGridUnilever::FormShow(QObject *)
{
    // Closed first so that each showing of the form reads the companies again.
    qryEmpresa.close();
    qryEmpresa.open();
    // The host's company when the user may work with it, else the first one.
    const QVariant empresa = GetEmpresa(m_session);
    if (!qryEmpresa.locate({QStringLiteral("CODIGO_EMPRESA")}, {empresa}))
        qryEmpresa.first();
    // Fills the combo's entries, and so has to come before setKeyValue, which searches them.
    dsEmpresa->notifyDataChanged();
    // Changes only what the box shows; the dataset was put on the same row by the locate or first
    // above.
    ui->DBLookupComboBox1->setKeyValue(
        qryEmpresa.isEmpty() ? QVariant() : qryEmpresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    abreMainTable(empresaSelecionada());
    // The keyboard starts on the list: arrows there move between
    // integrations, not between companies.
    ui->cxGridDBTV->setFocus();
}

void TF_IntegracaoNeoGridUnilever::DBLookupComboBox1CloseUp(QObject *)
{
    // The picked entry has already moved qryEmpresa by the time closeUp is raised. Closing the
    // list without a pick also gets here and reads the same company again.
    abreMainTable(empresaSelecionada());
}

void TF_IntegracaoNeoGridUnilever::btnLocalizaClick(QObject *)
{
    // Queries the shown company again without asking for a particular row.
    abreMainTable(m_codigoEmpresa);
}

// Runs one session of the detail editor: entry decides whether it inserts or alters. On success
// and on failure alike, the editor is destroyed first and the list reopened after, so the editor
// is gone when its table is closed.
template <typename Entry>
void TF_IntegracaoNeoGridUnilever::editaRegistro(Entry entry)
{
    auto editor = createForm<TF_IntegracaoNeoGridUnileverDetalhe>(m_session, this);
    // Back on the list, the row the editor stood on (a new one once stored)
    // is current again and the list has the keyboard.
    auto volta = [this] {
        // Taken before abreMainTable closes the table and loses the position. An empty list gives
        // a null id, which skips the locate.
        const QVariant id = MainTable.active() && !MainTable.isEmpty()
            ? MainTable.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).value()
            : QVariant();
        ui->cxGridDBTV->setFocus();
        abreMainTable(m_codigoEmpresa, id);
    };
    try {
        entry(*editor);
    } catch (...) {
        // Holds the editor's error while the list is restored, so a second failure during the
        // reopening cannot replace it.
        const std::exception_ptr error = std::current_exception();
        editor.reset();
        try {
            volta();
        } catch (...) {
            // The first error is the one the user needs to see.
        }
        std::rethrow_exception(error);
    }
    editor.reset();
    volta();
}

void TF_IntegracaoNeoGridUnilever::btnNovoClick(QObject *)
{
    editaRegistro([this](TF_IntegracaoNeoGridUnileverDetalhe &editor) { editor.NovoRegistro(MainTable); });
}

void TF_IntegracaoNeoGridUnilever::btnAlteraClick(QObject *)
{
    editaRegistro([this](TF_IntegracaoNeoGridUnileverDetalhe &editor) { editor.AlteraRegistro(MainTable); });
}

void TF_IntegracaoNeoGridUnilever::cxGridDBTVCellDblClick(QObject *)
{
    // Goes through the button, so a double click behaves just like pressing it.
    btnAltera->click();
}

// Called from the table's afterInsert hook, while the new record is still being filled. The
// company comes from the combo's dataset, and is 0 when there is none.
void TF_IntegracaoNeoGridUnilever::MainTableAfterInsert(Query &DataSet)
{
    IntegracaoRegras::novaIntegracao(m_session, DataSet, empresaSelecionada());
}

// Adds the company to the key after the base class has done its own work on the opened table. The
// supplier's name and the layout's description get an empty set of flags, as they are not columns
// to be written to the integration table.
void TF_IntegracaoNeoGridUnilever::MainTableAfterOpen(Query &DataSet)
{
    TCF_EntryGridXE::MainTableAfterOpen(DataSet);
    SetFlagKey(MainTable, {QStringLiteral("CODIGO_EMPRESA")});
    SetFlagField(MainTable, {QStringLiteral("razao_social_fornecedor"), QStringLiteral("descricao_layout")}, {});
}
