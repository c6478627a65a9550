#pragma once
#include "data/query.h"
#include "framework/datasource.h"
#include "framework/global_formxe.h"

class QMenu;

// The list screen: toolbar of commands over a main query, the companies the
// user may access, and the rule that keeps the commands' enabled states in
// step with the main query. A derived screen adds the grid, writes MainTable's
// SQL, points the data sources at their queries and connects its commands.
// Its queries run on the connection it is given, which must outlive it.
class TCF_EntryGridXE : public TCF_Global_FormXE
{
    Q_OBJECT
public:
    explicit TCF_EntryGridXE(Connection &connection, QWidget *parent = nullptr);
    ~TCF_EntryGridXE() override;

    // On the connection given at creation. MainTable has no SQL in the base.
    Query MainTable;
    TDataSource *dsMainTable = nullptr;   // the derived screen points it at MainTable
    Query qryEmpresa;
    TDataSource *dsEmpresa = nullptr;   // the derived screen points it at qryEmpresa

    // Restrictions: creating / deleting rows not allowed. False at creation.
    bool notInsert = false;
    bool notDelete = false;

    void FormCreate(QObject *Sender) override;
    virtual void MainTableAfterOpen(Query &DataSet);
    virtual void MainTableAfterPost(Query &DataSet);
    virtual void MainTableAfterDelete(Query &DataSet);
    virtual void btnSairClick(QObject *Sender);

    // The SQL text of qryEmpresa.
    static QString qryEmpresaSql();

protected:
    // Keeps the commands' enabled states in step with the main query.
    void AtualizaBotoes();

    // The commands; a derived screen connects the ones it keeps and hides the others.
    TCommandButton *btnNovo = nullptr;
    TCommandButton *btnAltera = nullptr;
    TCommandButton *btnExclui = nullptr;
    QWidget *ToolButton1 = nullptr;   // 8-wide divider after "&Exclui"
    TCommandButton *btnLocaliza = nullptr;
    TCommandButton *btnPesquisa = nullptr;   // hidden
    TCommandButton *btnFiltro = nullptr;
    TCommandButton *btnImprime = nullptr;
    QWidget *ToolButton2 = nullptr;   // 8-wide divider after "&Imprime"
    TCommandButton *btnSair = nullptr;

    QMenu *Main_PopupMenu = nullptr;   // not the window's pop-up in the base
    QAction *Novo1 = nullptr;          // Ins
    QAction *Altera1 = nullptr;        // Alt+Enter
    QAction *Exclui1 = nullptr;        // Ctrl+Del
    QAction *N3 = nullptr;
    QAction *Localizar = nullptr;      // F9
    QAction *LimparFiltro = nullptr;   // F10
    QAction *N1 = nullptr;
    QAction *Imprime1 = nullptr;   // Ctrl+P
    QAction *N2 = nullptr;
    QAction *Sair1 = nullptr;   // Ctrl+F4

private:
    // The steps of construction.
    void criaBotoes();
    void criaMenu();
};
