#pragma once
#include "data/query.h"
#include "framework/global_formxe.h"

class TGlobal_Library;

// The record editor: a modal screen over one row of a query that belongs to
// its caller (with cached updates). The entry operations read the user's
// restrictions, put the query into insert or edit state, show the screen and
// discard what was not stored when it closes. Grava stores the row inside a
// transaction on the query's connection. The restrictions are read through
// the session it is given, which must outlive it.
class TCF_DetailGridXE : public TCF_Global_FormXE
{
    Q_OBJECT
public:
    explicit TCF_DetailGridXE(TGlobal_Library &session, QWidget *parent = nullptr);

    // The caller's query being edited; not owned.
    Query *MainTable = nullptr;
    // The user's restrictions as the host reports them; loaded by each entry operation.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Entry operations: show the screen modally on a new row / the current row.
    virtual void NovoRegistro(Query &MTable);
    virtual void AlteraRegistro(Query &MTable);

    // Row operations.
    virtual void Novo();
    virtual void Altera();
    virtual void Grava();
    virtual void Cancela();
    virtual void ExecutaOnExit();

    // Handlers.
    virtual void B_NovoClick(QObject *Sender);
    virtual void B_GravaClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    void FormKeyPress(QObject *Sender, QChar &Key) override;

    // The row differs from what was last stored or begun (typing in an edit
    // box counts): closing the screen then asks whether to store it.
    virtual bool temAlteracoes() const;

    // The session the screen was created with.
    TGlobal_Library &session() const { return m_session; }

protected:
    TCommandButton *B_Novo = nullptr;
    TCommandButton *B_Grava = nullptr;
    QWidget *Template_Separator2 = nullptr;
    TCommandButton *B_Sair = nullptr;

    // MainTable, or an error when no entry operation set it.
    Query &table() const;
    // Reads NO_Insert, NO_Update and NO_Delete through a temporary query.
    void readRestrictions();
    // The caller's query is in insert or edit state.
    bool editing() const;
    // Tells the data sources of MainTable that its row or state changed.
    void notifyMainTable();
    // Remembers the row's values as they stand (begun or stored).
    void lembraValores();
    void closeEvent(QCloseEvent *event) override;
    // Esc leaves as "&Sair" does.
    void escapePressed() override;
    // ExecutaOnExit's steps for the focused control.
    void finishFocusedControl();

    // The entry operations' last step, run however the screen closes.
    struct DiscardUnsaved
    {
        TCF_DetailGridXE *form;
        ~DiscardUnsaved();
    };

private:
    TGlobal_Library &m_session;
    QVariantList m_valores;
};
