#include "console/integracaoneogridunileverperiodoselecionado.h"
#include "console/consolesql.h"
#include "console/dateedit.h"
#include "console/dbcontrols.h"
#include "console/runprogress.h"
#include "export/folderlock.h"
#include "export/runexport.h"
#include "framework/datasource.h"
#include "framework/errordisplay.h"
#include "framework/interaction.h"
#include "session/global_library.h"
#include "ui_integracaoneogridunileverperiodoselecionado.h"

TF_IntegracaoNeoGridUnileverPeriodoSelecionado::TF_IntegracaoNeoGridUnileverPeriodoSelecionado(TGlobal_Library &session,
                                                                                               QWidget *parent)
    : TCF_Single_FormXE(parent), Q_Integracao(&session.DBXConnection),
      ui(std::make_unique<Ui::IntegracaoNeoGridUnileverPeriodoSelecionadoCampos>()), m_session(session)
{
    setObjectName(QStringLiteral("F_IntegracaoNeoGridUnileverPeriodoSelecionado"));
    setWindowTitle(QStringLiteral("Console Integração NeoGrid - Mtrix"));
    setClientSize(597, 273);

    // The order matters: the bar creates b_cancelar, which ligaEventos connects, and DsIntegracao
    // must exist before montaCampos gives it to the combo. The query only gets its statement here;
    // FormShow opens it.
    montaBarra();
    Q_Integracao.setSql(ConsoleSql::text(QStringLiteral("Q_Integracao")));
    DsIntegracao = new TDataSource(this, &Q_Integracao);
    DsIntegracao->setObjectName(QStringLiteral("DsIntegracao"));
    montaCampos();
    ligaEventos();
}

// Defaulted here and not in the header, because the unique_ptr needs the complete Ui class to
// delete it and the header only declares that class.
TF_IntegracaoNeoGridUnileverPeriodoSelecionado::~TF_IntegracaoNeoGridUnileverPeriodoSelecionado() = default;

// Only the look of the inherited button changes. Its click arrives through the B_SairClick
// override, so ligaEventos has nothing to connect for it.
void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::montaBarra()
{
    // "&Sair" becomes the run; Ctrl+F4 follows it.
    B_Sair->setCaption(QStringLiteral("&Gerar"));
    B_Sair->setHint(QStringLiteral("Gerar os arquivos"));
    B_Sair->setGlyph(QStringLiteral("ok"));
    b_cancelar = addCommandButton(QStringLiteral("b_cancelar"), QStringLiteral("&Cancelar"),
                                  QStringLiteral("Fechar a janela"), QStringLiteral("cancela"));
    ToolBar1->addSeparator(QStringLiteral("ToolButton1"), 8);
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::montaCampos()
{
    // The fixed controls come from the Designer form; what they show is bound here.
    ui->setupUi(clientArea());
    ui->DBLookupComboBox1->setKeyField(QStringLiteral("ID_INTEGRACAO_NEOGRID"));
    ui->DBLookupComboBox1->setListField(QStringLiteral("NOME_INTEGRACAO"));
    ui->DBLookupComboBox1->setListSource(DsIntegracao);
    // Reserves one text line plus 4 pixels, so that the label keeps its height while it is empty
    // and the controls do not move when the run writes its first status.
    ui->lblAndamento->setMinimumHeight(ui->lblAndamento->fontMetrics().height() + 4);
    // Hidden until a run begins: the reporter shows the bar when it is created and hides it again
    // when the run ends.
    ui->pbAndamento->hide();

    // The date edits' own line edits take the focus, not the composite controls.
    setTabOrder(ui->DBLookupComboBox1, ui->cxDateEditInicial->edit());
    setTabOrder(ui->cxDateEditInicial->edit(), ui->cxDateEditFinal->edit());
    setTabOrder(ui->cxDateEditFinal->edit(), ui->ChckBxResumoVendas);
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::ligaEventos()
{
    connect(ui->DBLookupComboBox1, &TDBLookupComboBox::closeUp, this,
            [this] { runHandler(this, [this] { DBLookupComboBox1CloseUp(ui->DBLookupComboBox1); }); });
    onClick(b_cancelar, [this] { b_cancelarClick(b_cancelar); });
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::FormShow(QObject *)
{
    // Both dates get the same day, so an untouched screen exports a one-day period. The clock is
    // read once, which keeps the two equal even around midnight.
    const QDate hoje = interaction().now().date();
    ui->cxDateEditInicial->setDate(hoje);
    ui->cxDateEditFinal->setDate(hoje);
    // Closed first so that a second showing reads the table again instead of keeping the earlier
    // rows.
    Q_Integracao.close();
    try {
        Q_Integracao.open();
    } catch (...) {
        // The combo is told of the failed reading as well, before the error goes on, so that it
        // does not keep showing rows of the closed query.
        DsIntegracao->notifyDataChanged();
        throw;
    }
    DsIntegracao->notifyDataChanged();
    // An inactive integration is not in the list: nothing is shown, yet it stays the one to export.
    const QVariant id = vid_integracao_neogrid;
    ui->DBLookupComboBox1->setKeyValue(
        Q_Integracao.locate({QStringLiteral("ID_INTEGRACAO_NEOGRID")}, {id}) ? id : QVariant());
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::DBLookupComboBox1CloseUp(QObject *)
{
    // Closed without an entry shown: the row the list stands on is none the user chose.
    if (ui->DBLookupComboBox1->currentIndex() < 0 || Q_Integracao.isEmpty())
        return;
    // The key comes from the row the query stands on, not from the combo's text, so this depends
    // on the list moving the query to the chosen entry.
    vid_integracao_neogrid = Q_Integracao.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger();
}

// While m_run is set the export is still on the call stack and this click was delivered from
// inside it; closing here would take the window away under the running export. v_confirmar
// therefore stays true in that case.
void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::b_cancelarClick(QObject *)
{
    // During a run the button stops the run; the screen closes when it returns.
    if (m_run) {
        m_run->cancel();
        return;
    }
    v_confirmar = false;
    close();
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::escapePressed()
{
    // Esc leaves as "&Cancelar" does (during a run the run takes the keys).
    if (!m_run)
        b_cancelar->click();
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::B_SairClick(QObject *)
{
    // Set before the checks; verificaPeriodo takes it back on each refusal.
    v_confirmar = true;
    // A date still being typed is taken over as its edit loses the focus.
    if (ui->cxDateEditInicial->editHasFocus())
        ui->cxDateEditFinal->edit()->setFocus();
    else if (ui->cxDateEditFinal->editHasFocus())
        ui->cxDateEditInicial->edit()->setFocus();

    // Read only after the focus has moved, or a date still being typed would be missed and the old
    // value exported.
    const QDate inicial = ui->cxDateEditInicial->date();
    const QDate final_ = ui->cxDateEditFinal->date();
    verificaPeriodo(inicial, final_);
    if (!interaction().confirm(this, QStringLiteral("Confirma a Geração dos Arquivos NeoGrid/Mtrix ?")))
        Abort();
    // Nothing to export: the screen stays for another choice.
    if (!executa(inicial, final_))
        close();
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::verificaPeriodo(const QDate &inicial, const QDate &final_)
{
    for (auto [edit, name] :
         {std::pair{ui->cxDateEditInicial, "Data Inicial"}, std::pair{ui->cxDateEditFinal, "Data Final"}}) {
        if (!edit->hasValidText()) {
            interaction().warning(this,
                                  QStringLiteral("Atenção! A %1 \"%2\" não é uma data válida (dd/mm/aaaa)!")
                                      .arg(QLatin1String(name), edit->text()));
            v_confirmar = false;
            edit->edit()->setFocus();
            Abort();
        }
    }
    if (!inicial.isValid() || !final_.isValid()) {
        // The keyboard goes back to the date that is missing.
        (inicial.isValid() ? ui->cxDateEditFinal : ui->cxDateEditInicial)->edit()->setFocus();
        interaction().warning(this, QStringLiteral("Atenção! Informe a Data Inicial e a Data Final!"));
        v_confirmar = false;
        Abort();
    }
    if (final_ < inicial) {
        interaction().warning(this, QStringLiteral("Atenção! Data Inicial não pode ser maior que a Data Final!"));
        v_confirmar = false;
        Abort();
    }
}

bool TF_IntegracaoNeoGridUnileverPeriodoSelecionado::executa(const QDate &inicial, const QDate &final_)
{
    const bool resumo = ui->ChckBxResumoVendas->isChecked();
    ConsoleRunReporter reporter({this, ui->lblAndamento, ui->pbAndamento, b_cancelar}, resumo);
    m_run = &reporter;
    struct Running
    {
        ConsoleRunReporter *&slot;
        ~Running() { slot = nullptr; }
    } running{m_run};
    // The same run as the command line's, on the session's connection alone.
    ExportRunSettings settings;
    settings.integration = vid_integracao_neogrid;
    settings.period = {inicial, final_};
    settings.summary = resumo;
    settings.automatic = false;
    settings.lockWaitMs = FolderLock::defaultTimeoutMs();
    ExportRunInfo info;
    runExport(m_session.DBXConnection, settings, reporter, {}, info);
    return reporter.nothingToExport();
}
