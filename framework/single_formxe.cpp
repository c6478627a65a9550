/*
 * Adds the exit button and a pop-up menu to the base form; both exits end in B_SairClick, which
 * closes the window.
 */
#include "framework/single_formxe.h"
#include <QMenu>

TCF_Single_FormXE::TCF_Single_FormXE(QWidget *parent) : TCF_Global_FormXE(parent)
{
    setObjectName(QStringLiteral("CF_Single_FormXE"));
    setWindowTitle(QStringLiteral("<coloque um título aqui>"));

    B_Sair = addCommandButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                              QStringLiteral("sair"));

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Localizar = addMenuItem(Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"), Qt::Key_F9);
    LimparFiltro =
        addMenuItem(Main_PopupMenu, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"), Qt::Key_F10);
    N2 = addMenuSeparator(Main_PopupMenu, QStringLiteral("N2"));
    Sair1 = addMenuItem(Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"), Qt::CTRL | Qt::Key_F4);
    setPopupMenu(this, Main_PopupMenu);

    // Both handlers are virtual and called at click time, so a derived screen changes them by
    // overriding, without connecting again.
    onClick(B_Sair, [this] { B_SairClick(B_Sair); });
    onTrigger(Sair1, [this] { Sair1Click(Sair1); });
}

void TCF_Single_FormXE::FormCreate(QObject *Sender)
{
    TCF_Global_FormXE::FormCreate(Sender);
    // A derived screen that wants these items must show them after calling this FormCreate, since
    // it hides them again.
    Localizar->setVisible(false);
    LimparFiltro->setVisible(false);
}

void TCF_Single_FormXE::B_SairClick(QObject *)
{
    // close() sends a close event, which can be refused, so the window may still be open
    // afterwards.
    close();
}

void TCF_Single_FormXE::Sair1Click(QObject *)
{
    B_Sair->click();
}
