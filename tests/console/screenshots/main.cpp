// Renders the console's screens over the demo database into PNG files,
// offscreen: the list, the editor on each of its tabs, the period screen, a
// run's progress, a run cancelled with its closing message and the error box
// of a failed run. What scripts/screenshots.sh runs after the
// framework's pictures. The runs it makes first give the history real rows.
#include "console/dateedit.h"
#include "console/dbcontrols.h"
#include "console/integracaoneogridunilever.h"
#include "console/integracaoneogridunileverdetalhe.h"
#include "console/integracaoneogridunileverperiodoselecionado.h"
#include "data/query.h"
#include "export/exportrun.h"
#include "export/integracaoneogriddatamodule.h"
#include "framework/dbedit.h"
#include "framework/errordisplay.h"
#include "framework/grids.h"
#include "framework/interaction.h"
#include "host/consolecalls.h"
#include "host/hostcalls.h"
#include "schema/sqlite_host_functions.h"
#include "session/global_library.h"
#include "controls.h"
#include "screenshot.h"
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

using screenshot::save;

// Runs `steps` inside the next modal loop whose window is a W.
template <typename W>
void whenModal(std::function<void(W *)> steps)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, steps] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        steps(w);
    });
    timer->start();
}

// The production message boxes, except that confirmations are answered
// "Sim" and information boxes are not waited for; an error box is saved.
class ShotInteraction : public MessageBoxInteraction
{
public:
    QString errorShot;
    QString confirmShot;   // a confirmation saved, then answered "Não"
    QString askShot;       // a three-way question saved, then answered "Cancelar"
    QString folder;        // what the folder dialog returns
    void information(QWidget *, const QString &, const QString & = QString()) override {}
    bool confirm(QWidget *parent, const QString &text, ConfirmIcon icon = ConfirmIcon::Question,
                 const QString &title = QString()) override
    {
        if (confirmShot.isEmpty())
            return true;
        const QString name = std::exchange(confirmShot, QString());
        whenModal<QMessageBox>([name](QMessageBox *box) {
            save(box, name);
            box->reject();
        });
        return MessageBoxInteraction::confirm(parent, text, icon, title);
    }
    Answer ask(QWidget *parent, const QString &text, const QString &title = QString()) override
    {
        if (askShot.isEmpty())
            return Answer::Nao;
        const QString name = std::exchange(askShot, QString());
        whenModal<QMessageBox>([name](QMessageBox *box) {
            save(box, name);
            box->reject();
        });
        return MessageBoxInteraction::ask(parent, text, title);
    }
    QString chooseFolder(QWidget *, const QString &, const QString &) override { return folder; }
    void error(QWidget *parent, const QString &text, const QString &title = QString()) override
    {
        if (!errorShot.isEmpty()) {
            const QString name = std::exchange(errorShot, QString());
            whenModal<QMessageBox>([name](QMessageBox *box) {
                save(box, name);
                box->accept();
            });
        }
        MessageBoxInteraction::error(parent, text, title);
    }
};

// "&Gerar" on the period screen for one integration and a month; with a
// name, the screen is saved while the run reports its first written file
// (its progress bar showing), and with `cancel` "&Cancelar" is clicked then.
void run(int id, const QDate &from, const QDate &to, const QString &progressShot = QString(), bool cancel = false)
{
    auto p = createForm<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(globalLibrary());
    p->vid_integracao_neogrid = id;
    p->show();
    control<TcxDateEdit>(p, "cxDateEditInicial")->setDate(from);
    control<TcxDateEdit>(p, "cxDateEditFinal")->setDate(to);
    control<QCheckBox>(p, "ChckBxResumoVendas")->setChecked(true);
    QTimer watch;
    if (!progressShot.isEmpty()) {
        // Timers run while the run repaints between files.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!control<QLabel>(p, "lblAndamento")->text().contains(QStringLiteral("gravado")))
                return;
            watch.stop();
            save(p.get(), progressShot);
            if (cancel)
                control<TCommandButton>(p, "b_cancelar")->click();
        });
        watch.start();
    }
    runHandler(p.get(), [&] { p->B_SairClick(control<TCommandButton>(p, "B_Sair")); });
}

void render(const QString &server, const QString &user)
{
    // This program plays the ERP host: on SQLite the host's functions are its own.
    installSqliteHostFunctions();
    Module::startUp(qApp);
    Module::createLookupDialog();
    const QString text = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=1\r\n")
                             .arg(server, user, qEnvironmentVariable("ORBEX_PASSWORD"));
    Module::dbSync(text.toLocal8Bit().constData());
    ShotInteraction boxes;
    setInteraction(&boxes);

    // History: an unattended run of May, a failed June run of integration 1
    // (its folder gone meanwhile), then the June runs started from the console.
    {
        TF_IntegracaoNeoGridDataModule automatic(Global_Library->DBXConnection);
        automatic.gerar_arquivos(0, QDate(2024, 5, 1), QDate(2024, 5, 31), true, true);
    }
    Query folder(&Global_Library->DBXConnection);
    folder.setSql(QStringLiteral(
        "select integracao_neogrid_caminho from orbex_ven.integracao_neogrid where id_integracao_neogrid = 1"));
    folder.open();
    const QString kept = folder.fieldByName(QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO")).asString();
    const QString gone = QDir(QDir(kept).absolutePath()).filePath(QStringLiteral("../removida"));
    Query move(&Global_Library->DBXConnection);
    move.setSql(QStringLiteral(
        "update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = :p where id_integracao_neogrid = 1"));
    move.paramByName(QStringLiteral("p")).setAsString(QDir::cleanPath(gone) + QStringLiteral("/saida"));
    move.execSql();
    QFile(QDir::cleanPath(gone)).open(QIODevice::WriteOnly);   // a file where the folder's parent should be
    boxes.errorShot = QStringLiteral("console_error_box");
    run(1, QDate(2024, 6, 1), QDate(2024, 6, 30));
    QFile::remove(QDir::cleanPath(gone));
    move.paramByName(QStringLiteral("p")).setAsString(kept);
    move.execSql();
    run(1, QDate(2024, 6, 1), QDate(2024, 6, 30), QStringLiteral("console_periodo_gerando"));
    // A run stopped by "&Cancelar" after its first file, and its closing message.
    boxes.errorShot = QStringLiteral("console_cancelada_box");
    run(2, QDate(2024, 6, 1), QDate(2024, 6, 30), QStringLiteral("console_periodo_cancelando"), true);
    run(2, QDate(2024, 6, 1), QDate(2024, 6, 30));

    auto list = createForm<TF_IntegracaoNeoGridUnilever>(globalLibrary());
    list->show();
    save(list.get(), QStringLiteral("console_list"));
    // The list starts on its grid: its focus frame whole around it.
    list->activateWindow();
    control<TcxGrid>(list, "cxGridDBTV")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    save(list.get(), QStringLiteral("console_list_foco_grade"));

    whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&boxes](TF_IntegracaoNeoGridUnileverDetalhe *editor) {
        save(editor, QStringLiteral("console_editor_produtos"));
        control<QTabWidget>(editor, "PageControl1")->setCurrentWidget(control<QWidget>(editor, "TabSheet1"));
        save(editor, QStringLiteral("console_editor_filiais"));
        control<QTabWidget>(editor, "PageControl1")->setCurrentWidget(control<QWidget>(editor, "TabSheet2"));
        save(editor, QStringLiteral("console_editor_historico"));
        // The failed run's message, whole under the history.
        auto *history = control<TcxGrid>(editor, "cxGridDBTableView1");
        for (int row = 0; row < history->model()->rowCount(); ++row) {
            const QString message =
                history->dataSet()
                    ->valueAt(row, history->dataSet()->fieldByName(QStringLiteral("MENSAGEM_INTEGRACAO")).index())
                    .toString();
            if (message.contains(QStringLiteral("Não foi possível"))) {
                history->setCurrentIndex(history->model()->index(row, 0));
                break;
            }
        }
        QCoreApplication::processEvents();
        save(editor, QStringLiteral("console_editor_historico_mensagem"));
        // The focus frame: on a field, then on the product grid.
        control<QTabWidget>(editor, "PageControl1")->setCurrentWidget(control<QWidget>(editor, "tbProdutos"));
        editor->activateWindow();
        control<TDBEdit>(editor, "DBEditCaminhoArquivo")->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        save(editor, QStringLiteral("console_editor_foco_campo"));
        control<TcxGrid>(editor, "cxGridDBTV")->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        save(editor, QStringLiteral("console_editor_foco_grade"));
        // Tab into the layout: the chosen button has the focus.
        control<QWidget>(editor, "DBCheckBox1")->setFocus(Qt::TabFocusReason);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        QCoreApplication::processEvents();
        save(editor, QStringLiteral("console_editor_foco_layout"));
        // The folder button with a folder that does not exist: the question to create it.
        boxes.folder = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/orbex-pasta-que-nao-existe/saida"));
        boxes.confirmShot = QStringLiteral("console_criar_pasta_box");
        control<QToolButton>(editor, "bCaminho")->click();
        // Sair with typing not stored: the question, answered "Cancelar", then left with "Não".
        control<TDBEdit>(editor, "DBEditSiglaNomeArquivo")->setFocus();
        control<TDBEdit>(editor, "DBEditSiglaNomeArquivo")->setText(QStringLiteral("NOVA"));
        control<TDBEdit>(editor, "DBEditSiglaNomeArquivo")->setModified(true);
        boxes.askShot = QStringLiteral("console_gravar_alteracoes_box");
        control<TCommandButton>(editor, "B_Sair")->click();
        editor->close();
    });
    runHandler(list.get(), [&] { list->btnAlteraClick(control<TCommandButton>(list, "btnAltera")); });

    auto period = createForm<TF_IntegracaoNeoGridUnileverPeriodoSelecionado>(globalLibrary());
    period->vid_integracao_neogrid = 1;
    period->show();
    control<TcxDateEdit>(period, "cxDateEditInicial")->setDate(QDate(2024, 6, 1));
    control<TcxDateEdit>(period, "cxDateEditFinal")->setDate(QDate(2024, 6, 30));
    save(period.get(), QStringLiteral("console_periodo"));
    // The integration list open: every entry whole.
    auto *integracoes = control<TDBLookupComboBox>(period, "DBLookupComboBox1");
    integracoes->showPopup();
    QCoreApplication::processEvents();
    save(integracoes->view()->window(), QStringLiteral("console_periodo_lista"));
    integracoes->hidePopup();
    period.reset();
    list.reset();

    setInteraction(nullptr);
    Module::destroyWindows();
    Module::libExit();
}

}   // namespace

int main(int argc, char **argv)
{
    OrbexApplication app(argc, argv);
    return screenshot::run(app, "console-screenshots", QStringLiteral("Renders the console's screens into PNG files."),
                           render);
}
