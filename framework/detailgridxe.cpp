#include "framework/detailgridxe.h"
#include "data/dberror.h"
#include "framework/dbedit.h"
#include "framework/datasource.h"
#include "framework/errordisplay.h"
#include "framework/grids.h"
#include "framework/interaction.h"
#include <QCloseEvent>
#include "session/global_library.h"
#include "data/hostdatabase.h"
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

TCF_DetailGridXE::TCF_DetailGridXE(TGlobal_Library &session, QWidget *parent)
    : TCF_Global_FormXE(parent), m_session(session)
{
    setObjectName(QStringLiteral("CF_DetailGridXE"));
    setWindowTitle(QStringLiteral("CF_DetailGridXE"));

    B_Novo = addCommandButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                              QStringLiteral("Gravar e inserir um registro"), QStringLiteral("novo"));
    B_Grava = addCommandButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                               QStringLiteral("Gravar e fechar a tela"), QStringLiteral("grava"));
    Template_Separator2 = ToolBar1->addSeparator(QStringLiteral("Template_Separator2"), 8);
    B_Sair = addCommandButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                              QStringLiteral("sair"));

    onClick(B_Novo, [this] { B_NovoClick(B_Novo); });
    onClick(B_Grava, [this] { B_GravaClick(B_Grava); });
    onClick(B_Sair, [this] { B_SairClick(B_Sair); });
}

void TCF_DetailGridXE::readRestrictions()
{
    Query q(&m_session.DBXConnection);
    m_session.hostDatabase().prepareRestrictionFlags(q);
    q.open();
    NO_Insert = q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    NO_Update = q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    NO_Delete = q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
}

bool TCF_DetailGridXE::editing() const
{
    return MainTable && (MainTable->state() == Query::State::Insert || MainTable->state() == Query::State::Edit);
}

void TCF_DetailGridXE::notifyMainTable()
{
    if (MainTable)
        TDataSource::notifyDataChanged(MainTable);
}

// Whatever happened while the screen was shown, what was not stored does not
// outlive it: the row being typed is cancelled, and a row that a failed store
// left in the change log is discarded too, so that the caller's query neither
// shows it nor sends it with a later store.
TCF_DetailGridXE::DiscardUnsaved::~DiscardUnsaved()
{
    if (!form->MainTable)
        return;
    if (form->editing())
        form->MainTable->cancel();
    if (form->MainTable->updatesPending())
        form->Cancela();
    form->notifyMainTable();
}

void TCF_DetailGridXE::NovoRegistro(Query &MTable)
{
    ensureCreated();
    MainTable = &MTable;
    readRestrictions();
    Novo();
    const DiscardUnsaved discard{this};
    exec();
}

void TCF_DetailGridXE::AlteraRegistro(Query &MTable)
{
    ensureCreated();
    MainTable = &MTable;
    readRestrictions();
    Altera();
    lembraValores();
    const DiscardUnsaved discard{this};
    exec();
}

Query &TCF_DetailGridXE::table() const
{
    if (!MainTable)
        throw DbError(QStringLiteral("edit"), QStringLiteral("The screen has no query to edit"));
    return *MainTable;
}

void TCF_DetailGridXE::Novo()
{
    table().insert();
    notifyMainTable();
    lembraValores();
}

void TCF_DetailGridXE::Altera()
{
    table().edit();
    notifyMainTable();
}

void TCF_DetailGridXE::lembraValores()
{
    m_valores.clear();
    if (!MainTable || !MainTable->active())
        return;
    for (int i = 0; i < MainTable->fieldCount(); ++i)
        m_valores << MainTable->field(i).value();
}

bool TCF_DetailGridXE::temAlteracoes() const
{
    if (!editing())
        return false;
    const auto edits = findChildren<TDBEdit *>();
    for (const TDBEdit *e : edits)
        if (e->isModified() && e->dataSource() && e->dataSource()->dataSet() == MainTable)
            return true;
    if (m_valores.size() != MainTable->fieldCount())
        return true;
    for (int i = 0; i < MainTable->fieldCount(); ++i) {
        const QVariant now = MainTable->field(i).value();
        const QVariant &before = m_valores.at(i);
        if (now.isNull() != before.isNull() || (!now.isNull() && now != before && now.toString() != before.toString()))
            return true;
    }
    return false;
}

void TCF_DetailGridXE::closeEvent(QCloseEvent *event)
{
    // Leaving with typing not stored asks first: "Sim" stores (and stays
    // when the store is refused), "Não" discards, "Cancelar" stays.
    if (temAlteracoes()) {
        switch (interaction().ask(this, QStringLiteral("Deseja gravar as alterações?"))) {
        case Interaction::Answer::Cancelar: event->ignore(); return;
        case Interaction::Answer::Sim:
            if (!runHandler(this, [this] {
                    ExecutaOnExit();
                    Grava();
                })) {
                event->ignore();
                return;
            }
            break;
        case Interaction::Answer::Nao: break;
        }
    }
    TCF_Global_FormXE::closeEvent(event);
}

void TCF_DetailGridXE::Grava()
{
    Connection *c = table().connection();
    if (!c)
        throw DbError(QStringLiteral("store"), QStringLiteral("Query has no connection"));
    c->ensureOpen();
    try {
        // The store ends the transaction it runs in, one the caller opened
        // too: committed after the apply, rolled back on any error.
        Transaction transaction(*c, Transaction::JoinOpen);
        MainTable->post();
        // An apply that fails on a row reports it by count; the store must
        // not commit and clear the change log as if it had succeeded.
        if (MainTable->applyUpdates(-1) > 0)
            throw DbError(QStringLiteral("apply"), MainTable->lastApplyError());
        transaction.commit();
    } catch (...) {
        // Rolled back by now: the row goes back to edit for the user.
        try {
            Altera();
        } catch (...) {
        }
        notifyMainTable();
        throw;
    }
    MainTable->commitUpdates();
    notifyMainTable();
    lembraValores();
}

void TCF_DetailGridXE::Cancela()
{
    table().cancelUpdates();
    notifyMainTable();
}

void TCF_DetailGridXE::ExecutaOnExit()
{
    finishFocusedControl();
    // Typing not yet written (a control left while its text was refused) is
    // written now, so that the store sees what the screen shows; refused
    // text takes the focus back to its control.
    const auto edits = findChildren<TDBEdit *>();
    for (TDBEdit *edit : edits) {
        if (!edit->isModified())
            continue;
        try {
            edit->updateRecord();
        } catch (...) {
            edit->setFocus();
            throw;
        }
    }
}

void TCF_DetailGridXE::finishFocusedControl()
{
    QWidget *control = QApplication::focusWidget();
    if (control && control->window() != this)
        control = nullptr;
    auto *edit = qobject_cast<TDBEdit *>(control);
    std::function<void(QObject *)> exitHandler;
    if (edit)
        exitHandler = std::exchange(edit->OnExit, nullptr);
    struct Restore
    {
        TDBEdit *edit;
        QWidget *control;
        std::function<void(QObject *)> &handler;
        ~Restore()
        {
            if (edit)
                edit->OnExit = handler;
            if (control && control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus)
                control->setFocus();
        }
    } restore{edit, control, exitHandler};
    // The edit box writes first (also when the window did not have the focus
    // to lose), so that text it refuses raises here, once; other controls
    // write their value as they lose the focus.
    if (edit)
        edit->updateRecord();
    if (control)
        control->clearFocus();
    if (exitHandler)
        exitHandler(edit);
}

void TCF_DetailGridXE::B_NovoClick(QObject *Sender)
{
    ExecutaOnExit();
    Grava();
    Novo();
    FormShow(Sender);
}

void TCF_DetailGridXE::B_GravaClick(QObject *)
{
    ExecutaOnExit();
    Grava();
    close();
}

void TCF_DetailGridXE::B_SairClick(QObject *)
{
    close();
}

void TCF_DetailGridXE::escapePressed()
{
    if (B_Sair && B_Sair->isVisible() && B_Sair->isEnabled())
        B_Sair->click();
}

void TCF_DetailGridXE::FormKeyPress(QObject *, QChar &Key)
{
    if (Key != QChar(13))
        return;
    QWidget *focused = focusedControl();
    if (moveGridColumn(focused))
        return;
    if (qobject_cast<TcxGrid *>(focused) || qobject_cast<QPlainTextEdit *>(focused)
        || qobject_cast<QTextEdit *>(focused))
        return;
    Key = QChar();
    focusNextControl();
}
