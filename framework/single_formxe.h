#pragma once
#include "framework/global_formxe.h"

class QMenu;

// The single-record screen: "&Sair" in the toolbar and the window's pop-up
// menu, whose "&Sair" item (Ctrl+F4) clicks B_Sair, so that it does whatever
// the screen's B_Sair does.
class TCF_Single_FormXE : public TCF_Global_FormXE
{
    Q_OBJECT
public:
    explicit TCF_Single_FormXE(QWidget *parent = nullptr);

    void FormCreate(QObject *Sender) override;
    virtual void B_SairClick(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

protected:
    TCommandButton *B_Sair = nullptr;
    QMenu *Main_PopupMenu = nullptr;
    QAction *Localizar = nullptr;      // F9, hidden at creation
    QAction *LimparFiltro = nullptr;   // F10, hidden at creation
    QAction *N2 = nullptr;
    QAction *Sair1 = nullptr;   // Ctrl+F4
};
