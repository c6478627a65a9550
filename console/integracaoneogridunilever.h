#pragma once
#include "framework/entrygridxe.h"
#include <QPointer>
#include <memory>

namespace Ui {
class IntegracaoNeoGridUnileverCampos;
}

class GridColumns;
class TGlobal_Library;

// The console: the integrations of one company, picked in the filter above
// the list, and the commands that open the integration editor over the list's
// current row. MainTable is the dataset in which integrations are created and
// changed; the editor edits its current row. Everything runs through the
// session it is given, which it hands on to the screens it opens.
class TF_IntegracaoNeoGridUnilever : public TCF_EntryGridXE
{
    Q_OBJECT
public:
    explicit TF_IntegracaoNeoGridUnilever(TGlobal_Library &session, QWidget *parent = nullptr);
    ~TF_IntegracaoNeoGridUnilever() override;

    void FormShow(QObject *Sender) override;
    virtual void DBLookupComboBox1CloseUp(QObject *Sender);
    virtual void btnLocalizaClick(QObject *Sender);
    virtual void btnNovoClick(QObject *Sender);
    virtual void btnAlteraClick(QObject *Sender);
    virtual void cxGridDBTVCellDblClick(QObject *Sender);
    virtual void MainTableAfterInsert(Query &DataSet);
    void MainTableAfterOpen(Query &DataSet) override;

    // The company the filter stands on (0 when the user may access none).
    int empresaSelecionada();

private:
    // The steps of construction.
    void preparaMainTable();
    void montaCampos();
    void ligaEventos();
    // Reopens MainTable for a company and tells the grid; the row of the
    // integration `manter` stays current when it is still listed.
    void abreMainTable(int codigoEmpresa, const QVariant &manter = QVariant());
    // Runs the editor over MainTable; afterwards, also after an error, the
    // editor is released and the list re-queried.
    template <typename Entry>
    void editaRegistro(Entry entry);

    std::unique_ptr<Ui::IntegracaoNeoGridUnileverCampos> ui;
    GridColumns *cxGridDBTVColumns = nullptr;
    TGlobal_Library &m_session;
    int m_codigoEmpresa = 0;
};

// The console the last Ex_F_IntegracaoNeoGridUnilever call created (cleared
// when that console is destroyed).
extern QPointer<TF_IntegracaoNeoGridUnilever> F_IntegracaoNeoGridUnilever;
