#include "framework/interaction.h"
#include "framework/modalreturn.h"
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageBoxInteraction &messageBoxes()
{
    static MessageBoxInteraction boxes;
    return boxes;
}
Interaction *g_current = nullptr;

void show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    const ModalReturn back;
    box.exec();
}
}

QString Interaction::defaultTitle(const char *kind)
{
    const QByteArray k(kind);
    if (k == "information") return QStringLiteral("Informação");
    if (k == "warning") return QStringLiteral("Aviso");
    if (k == "error") return QStringLiteral("Erro");
    return QStringLiteral("Confirmação");
}

Interaction &interaction()
{
    return g_current ? *g_current : messageBoxes();
}

Interaction *setInteraction(Interaction *replacement)
{
    Interaction *previous = g_current;
    g_current = replacement;
    return previous;
}

void MessageBoxInteraction::information(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, QMessageBox::Information, title.isEmpty() ? defaultTitle("information") : title, text);
}

void MessageBoxInteraction::warning(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, QMessageBox::Warning, title.isEmpty() ? defaultTitle("warning") : title, text);
}

void MessageBoxInteraction::error(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, QMessageBox::Critical, title.isEmpty() ? defaultTitle("error") : title, text);
}

bool MessageBoxInteraction::confirm(QWidget *parent, const QString &text, ConfirmIcon icon, const QString &title)
{
    QMessageBox box(icon == ConfirmIcon::Warning ? QMessageBox::Warning : QMessageBox::Question, title.isEmpty() ? defaultTitle("confirm") : title, text,
                    QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    const ModalReturn back;
    box.exec();
    return box.clickedButton() == yes;
}

QString MessageBoxInteraction::chooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    const ModalReturn back;
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QDateTime MessageBoxInteraction::now()
{
    return QDateTime::currentDateTime();
}
