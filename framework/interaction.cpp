/*
 * Puts messages, questions, the folder picker and the clock behind one replaceable object. Callers
 * ask interaction() for it, which gives the replacement installed through setInteraction or, when
 * there is none, a single shared message-box object. The box methods build a dialog on the stack,
 * run it modally and turn the clicked button into a bool or an Answer. Each modal path creates its
 * ModalReturn just before exec(), so the keyboard goes back as soon as the method returns.
 */
#include "framework/interaction.h"
#include "framework/modalreturn.h"
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageBoxInteraction &messageBoxes()
{
    static MessageBoxInteraction boxes;
    return boxes;
}
// Not owned: whoever installs a replacement keeps it alive until another is put in its place. Null
// means the message boxes.
Interaction *g_current = nullptr;

void show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // Destroyed before the box, as locals go in reverse order, so the focus returns once exec()
    // has ended and the box is hidden.
    const ModalReturn back;
    box.exec();
}
}

// Compares the text, not the pointer. Any kind other than the three tested, "confirm" included,
// gets the confirmation title.
QString Interaction::defaultTitle(const char *kind)
{
    const QByteArray k(kind);
    if (k == "information")
        return QStringLiteral("Informação");
    if (k == "warning")
        return QStringLiteral("Aviso");
    if (k == "error")
        return QStringLiteral("Erro");
    return QStringLiteral("Confirmação");
}

Interaction &interaction()
{
    return g_current ? *g_current : messageBoxes();
}

// Nested replacements must be undone in reverse order: with A installed and then B, B's caller
// gets A back and restores it, and A's caller restores null.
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
    QMessageBox box(icon == ConfirmIcon::Warning ? QMessageBox::Warning : QMessageBox::Question,
                    title.isEmpty() ? defaultTitle("confirm") : title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    // A question that destroys or shares something is answered "Sim" only on purpose.
    box.setDefaultButton(icon == ConfirmIcon::Warning ? no : yes);
    // Esc and the window's close button count as "Não", so confirm returns false for them.
    box.setEscapeButton(no);
    const ModalReturn back;
    box.exec();
    return box.clickedButton() == yes;
}

Interaction::Answer MessageBoxInteraction::ask(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? defaultTitle("confirm") : title, text,
                    QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    QPushButton *cancel = box.addButton(QStringLiteral("&Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Esc or closing the window gives Cancelar, kept distinct from an explicit "Não".
    box.setEscapeButton(cancel);
    const ModalReturn back;
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Sim;
    return box.clickedButton() == no ? Answer::Nao : Answer::Cancelar;
}

namespace {
// Qt's translations leave the type of a folder in English ("Folder").
class FolderIcons : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir() && QLocale::system().language() == QLocale::Portuguese)
            return QStringLiteral("Pasta");
        return QFileIconProvider::type(info);
    }
};

// Qt's folder dialog refuses a typed folder that does not exist ("Directory
// not found"); this one returns it, and the caller offers to create it.
class FolderDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;
    // Stays empty until accept() succeeds.
    QString chosen;

protected:
    void showEvent(QShowEvent *event) override
    {
        QFileDialog::showEvent(event);
        // Column titles whole ("Data de modificação" is longer than Qt's width
        // for it), the window widened to show them (the screen permitting).
        int wider = 0;
        for (auto *view : findChildren<QTreeView *>()) {
            QHeaderView *header = view->header();
            // Sections only grow; one already wider than its title keeps its width.
            for (int i = 0; i < header->count(); ++i)
                header->resizeSection(i, qMax(header->sectionSize(i), header->sectionSizeHint(i)));
            wider = qMax(wider, header->length() - view->viewport()->width());
        }
        if (wider > 0) {
            const QScreen *s = screen();
            // Growth stops at the screen's free width: with wider 140, a frame of 800 and 900
            // available, room is 100 and the window grows by 100, not 144. A negative room counts
            // as 0, so the window never shrinks here.
            const int room = s ? s->availableGeometry().width() - frameGeometry().width() : wider;
            resize(width() + qMin(wider + 4, qMax(room, 0)), height());
        }
    }

public:
    void accept() override
    {
        const QStringList files = selectedFiles();
        // A path that does not exist ends the dialog through done(), bypassing the base class's
        // check that would refuse it.
        if (!files.isEmpty() && !files.first().isEmpty() && !QFileInfo::exists(files.first())) {
            chosen = files.first();
            done(QDialog::Accepted);
            return;
        }
        QFileDialog::accept();
        // The base accept() may leave the dialog open, so the result is tested before the path is
        // taken.
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty())
            chosen = selectedFiles().first();
    }
};
}

QString MessageBoxInteraction::chooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    FolderDialog dialog(parent, title, start);
    FolderIcons icons;
    dialog.setIconProvider(&icons);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The column widths, the folder type text and the accept() override act on Qt's own dialog; a
    // native one would bypass them.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const ModalReturn back;
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.chosen;
}

QDateTime MessageBoxInteraction::now()
{
    return QDateTime::currentDateTime();
}
