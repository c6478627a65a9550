#pragma once
#include "framework/detailgridxe.h"
#include <functional>
#include <memory>

namespace Ui {
class IntegracaoNeoGridUnileverDetalheCampos;
}

class GridColumns;
class TDataSource;

// The integration editor: the integration's supplier, folder, file-name tag,
// layout and active flag over the console's current row, and on three tabs
// its enabled products, its further supplier codes ("Filiais") and its run
// history, from which a new run starts. Products and branches are stored as
// soon as they change; the upper fields wait for "&Grava".
class TF_IntegracaoNeoGridUnileverDetalhe : public TCF_DetailGridXE
{
    Q_OBJECT
public:
    explicit TF_IntegracaoNeoGridUnileverDetalhe(TGlobal_Library &session, QWidget *parent = nullptr);
    ~TF_IntegracaoNeoGridUnileverDetalhe() override;

    // The console's row: the upper fields are bound to MainTable through it.
    TDataSource *dsMainTable = nullptr;

    // On the session's main connection; products and branches with cached
    // updates applied after every post and delete, the history read-only.
    Query Q_Produtos;
    Query Q_Filiais;
    Query q_historico;
    Query q_historico_arquivos;
    TDataSource *dsProdutos = nullptr;
    TDataSource *DsFiliais = nullptr;
    TDataSource *DsHistorico = nullptr;
    TDataSource *DsHistoricoArquivos = nullptr;

    void NovoRegistro(Query &MTable) override;
    void AlteraRegistro(Query &MTable) override;

    void FormShow(QObject *Sender) override;
    // Checks the row as a store needs it, whatever happened to the focus
    // (the supplier's text and check, the folder, the names another active
    // integration writes into that folder), then stores it. A refusal puts
    // the focus on the field and stores nothing.
    void Grava() override;
    // After "&Novo" the keyboard is in the new row's first field.
    void B_NovoClick(QObject *Sender) override;
    virtual void bFornecedorClick(QObject *Sender);
    virtual void DBEditFornecedorWExit(QObject *Sender);
    virtual void bCaminhoClick(QObject *Sender);
    virtual void B_AdicionaClick(QObject *Sender);
    virtual void B_ExcluiClick(QObject *Sender);
    virtual void b_adicionaFilialClick(QObject *Sender);
    virtual void b_ExcluiFilialClick(QObject *Sender);
    virtual void bAdicionaIntegraçãoClick(QObject *Sender);
    virtual void Q_ProdutosAfterInsert(Query &DataSet);
    virtual void Q_ProdutosAfterPost(Query &DataSet);
    virtual void Q_ProdutosAfterDelete(Query &DataSet);
    virtual void Q_FiliaisAfterInsert(Query &DataSet);
    virtual void Q_FiliaisAfterPost(Query &DataSet);
    virtual void Q_FiliaisAfterDelete(Query &DataSet);

    // A click on a product's "Ativo" cell: the row's flag is switched and stored.
    void alternaProdutoAtivo(int row);

    // The lookup statements, for the integration being edited.
    static QString pesquisaFornecedorSql();
    static QString pesquisaProdutoSql(qint64 idIntegracao);
    static QString pesquisaFilialSql(qint64 idIntegracao);

protected:
    // Space on a product's "Ativo" cell switches it, as a click does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The steps of construction.
    void preparaConsultas();
    void montaCampos();
    void ligaCampos();
    void montaGrades();
    void montaHistorico();
    void ligaEventos();
    void bindMainTable(Query &MTable);
    // The integration's key, from the console's current row.
    qint64 idIntegracao() const;
    // Stores the integration (and returns to editing) when it is being edited,
    // with every check of a store, so that child rows refer to a stored row.
    void salvaPrimeiro();
    // Writes the text typed into the upper edits into their fields.
    void gravaEdicoes();
    // Runs a change of a child query; on any error a half-made row is
    // withdrawn; then (reopen) the query is read again and, always, its grid
    // told, before the error goes on.
    void altera(Query &q, TDataSource *source, const std::function<void()> &change, bool reopen = false);
    void reabre(Query &q);
    void reabre(Query &q, TDataSource *source);
    void verificaRegistro();
    // A folder that does not exist is created when the user agrees; false
    // (focus in the folder field) when not. A failure raises.
    bool criaPasta(const QString &pasta);
    // The keys of the icon buttons and of the tabs.
    void criaAtalhos();
    // The files of the history's current run.
    void abreArquivos();
    // Adds one row through a lookup's result.
    void adiciona(Query &q, TDataSource *source, const QString &field, const QVariant &value);
    void exclui(Query &q, TDataSource *source);
    // Sends the query's pending change to the database at once.
    void aplica(Query &q);

    std::unique_ptr<Ui::IntegracaoNeoGridUnileverDetalheCampos> ui;
    GridColumns *produtosColumns = nullptr;
    GridColumns *filiaisColumns = nullptr;
    GridColumns *historicoColumns = nullptr;
    // The files the history's current run published.
    GridColumns *arquivosColumns = nullptr;
    // A shared folder the user chose to keep (asked once while the editor is open).
    QString m_pastaAceita;
};
