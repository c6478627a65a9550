/*
 * Builds a list screen's toolbar, menu and data sources, and keeps its commands in step with the
 * rows of MainTable. The constructor creates the buttons first, then the sources and the menu, and
 * installs the query hooks last. From then on each open, post or delete on MainTable passes
 * through its virtual handler to AtualizaBotoes, which sets the buttons and copies their state to
 * the menu items. Only the exit button gets its click handler here; the other commands are left
 * for a derived screen to connect.
 */
#include "framework/entrygridxe.h"
#include <QFile>
#include <QMenu>

QString TCF_EntryGridXE::qryEmpresaSql()
{
    // The ":/" prefix reads from the resources built into the program, so no file on disk is
    // involved.
    QFile f(QStringLiteral(":/framework/sql/qryEmpresa.sql"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).trimmed();
}

TCF_EntryGridXE::TCF_EntryGridXE(Connection &connection, QWidget *parent)
    : TCF_Global_FormXE(parent), MainTable(&connection), qryEmpresa(&connection)
{
    setObjectName(QStringLiteral("CF_EntryGridXE"));
    setWindowTitle(QStringLiteral("CF_EntryGridXE"));
    setClientSize(852, 466);

    criaBotoes();
    // Both sources start without a query, so controls bound to them stay empty until a derived
    // screen calls setDataSet. Being children of the screen, they are found by detachDataControls.
    dsMainTable = new TDataSource(this);
    dsMainTable->setObjectName(QStringLiteral("dsMainTable"));
    dsEmpresa = new TDataSource(this);
    dsEmpresa->setObjectName(QStringLiteral("dsEmpresa"));
    qryEmpresa.setSql(qryEmpresaSql());
    criaMenu();

    // The hooks come after criaBotoes and criaMenu because AtualizaBotoes dereferences both
    // buttons and menu items. They call virtual methods, so an override in a derived screen runs;
    // it should call the base version to keep the buttons current.
    MainTable.afterOpen = [this](Query &q) { MainTableAfterOpen(q); };
    MainTable.afterPost = [this](Query &q) { MainTableAfterPost(q); };
    MainTable.afterDelete = [this](Query &q) { MainTableAfterDelete(q); };
    onClick(btnSair, [this] { btnSairClick(btnSair); });
}

void TCF_EntryGridXE::criaBotoes()
{
    btnNovo = addCommandButton(QStringLiteral("btnNovo"), QStringLiteral("&Novo"),
                               QStringLiteral("Cria um novo registro"), QStringLiteral("novo"));
    btnAltera = addCommandButton(QStringLiteral("btnAltera"), QStringLiteral("&Altera"),
                                 QStringLiteral("Altera o registro corrente"), QStringLiteral("altera"));
    btnExclui = addCommandButton(QStringLiteral("btnExclui"), QStringLiteral("&Exclui"),
                                 QStringLiteral("Exclui o registro corrente"), QStringLiteral("exclui"));
    ToolButton1 = ToolBar1->addSeparator(QStringLiteral("ToolButton1"), 8);
    btnLocaliza = addCommandButton(QStringLiteral("btnLocaliza"), QStringLiteral("&Localiza"),
                                   QStringLiteral("Localiza um registro"), QStringLiteral("localiza"));
    btnPesquisa = addCommandButton(QStringLiteral("btnPesquisa"), QStringLiteral("&Pesquisa"),
                                   QStringLiteral("Localiza um registro"), QStringLiteral("pesquisa"));
    btnPesquisa->setVisible(false);
    btnFiltro = addCommandButton(QStringLiteral("btnFiltro"), QStringLiteral("&Filtro"),
                                 QStringLiteral("Filtra os dados"), QStringLiteral("filtro"));
    btnImprime = addCommandButton(QStringLiteral("btnImprime"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprime relatório de conferência"), QStringLiteral("imprime"));
    ToolButton2 = ToolBar1->addSeparator(QStringLiteral("ToolButton2"), 8);
    btnSair = addCommandButton(QStringLiteral("btnSair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                               QStringLiteral("sair"));
}

void TCF_EntryGridXE::criaMenu()
{
    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Novo1 = addMenuItem(Main_PopupMenu, QStringLiteral("Novo1"), QStringLiteral("&Novo"), Qt::Key_Insert);
    Altera1 =
        addMenuItem(Main_PopupMenu, QStringLiteral("Altera1"), QStringLiteral("&Altera"), Qt::ALT | Qt::Key_Return);
    Exclui1 =
        addMenuItem(Main_PopupMenu, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), Qt::CTRL | Qt::Key_Delete);
    N3 = addMenuSeparator(Main_PopupMenu, QStringLiteral("N3"));
    Localizar = addMenuItem(Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"), Qt::Key_F9);
    LimparFiltro =
        addMenuItem(Main_PopupMenu, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"), Qt::Key_F10);
    N1 = addMenuSeparator(Main_PopupMenu, QStringLiteral("N1"));
    Imprime1 =
        addMenuItem(Main_PopupMenu, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), Qt::CTRL | Qt::Key_P);
    N2 = addMenuSeparator(Main_PopupMenu, QStringLiteral("N2"));
    Sair1 = addMenuItem(Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"), Qt::CTRL | Qt::Key_F4);
}

TCF_EntryGridXE::~TCF_EntryGridXE()
{
    // MainTable is a member and is destroyed only after this body. The hooks capture this screen,
    // so they are dropped first and nothing the query does while going away can call back into it.
    MainTable.afterOpen = nullptr;
    MainTable.afterInsert = nullptr;
    MainTable.afterPost = nullptr;
    MainTable.afterDelete = nullptr;
}

void TCF_EntryGridXE::FormCreate(QObject *Sender)
{
    TCF_Global_FormXE::FormCreate(Sender);
    // A derived screen that offers either item must show it after this call, or it is hidden
    // again.
    Localizar->setVisible(false);
    LimparFiltro->setVisible(false);
}

void TCF_EntryGridXE::MainTableAfterOpen(Query &)
{
    AtualizaBotoes();
}

void TCF_EntryGridXE::MainTableAfterPost(Query &)
{
    // A first row posted into an empty query makes the commands that need a row available.
    AtualizaBotoes();
}

void TCF_EntryGridXE::MainTableAfterDelete(Query &)
{
    // Deleting the last row turns those commands off again.
    AtualizaBotoes();
}

void TCF_EntryGridXE::btnSairClick(QObject *)
{
    close();
}

void TCF_EntryGridXE::AtualizaBotoes()
{
    // The restriction flags are read only when this runs, so set them before MainTable opens or
    // call this again afterwards.
    btnNovo->setEnabled(!notInsert);
    // isHidden: the button's own setting, whether or not the screen is shown yet.
    if (!MainTable.isEmpty()) {
        if (!btnAltera->isHidden())
            btnAltera->setEnabled(true);
        if (!btnExclui->isHidden() && !notDelete)
            btnExclui->setEnabled(true);
        if (!btnImprime->isHidden())
            btnImprime->setEnabled(true);
    } else {
        // After the only row is deleted, these three go grey while btnNovo still follows
        // notInsert, so a new row can be started in an empty list.
        for (TCommandButton *b : {btnAltera, btnExclui, btnImprime})
            if (!b->isHidden())
                b->setEnabled(false);
    }
    // Copied last, once the buttons are settled, so that a menu item and its button agree.
    Novo1->setEnabled(btnNovo->isEnabled());
    Altera1->setEnabled(btnAltera->isEnabled());
    Exclui1->setEnabled(btnExclui->isEnabled());
    Imprime1->setEnabled(btnImprime->isEnabled());
}
