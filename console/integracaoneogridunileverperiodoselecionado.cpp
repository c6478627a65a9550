#include "console/integracaoneogridunileverperiodoselecionado.h"
#include "console/consolesql.h"
#include "console/dateedit.h"
#include "console/dbcontrols.h"
#include "console/runprogress.h"
#include "export/integracaoneogriddatamodule.h"
#include "framework/datasource.h"
#include "framework/errordisplay.h"
#include "framework/interaction.h"
#include "session/global_library.h"
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TF_IntegracaoNeoGridUnileverPeriodoSelecionado::TF_IntegracaoNeoGridUnileverPeriodoSelecionado(TGlobal_Library &session,
                                                                                               QWidget *parent)
    : TCF_Single_FormXE(parent), Q_Integracao(&session.DBXConnection), m_session(session)
{
    setObjectName(QStringLiteral("F_IntegracaoNeoGridUnileverPeriodoSelecionado"));
    setWindowTitle(QStringLiteral("Console Integração NeoGrid - Mtrix"));
    setClientSize(597, 273);

    // "&Sair" becomes the run; Ctrl+F4 follows it.
    B_Sair->setCaption(QStringLiteral("&Gerar"));
    B_Sair->setHint(QStringLiteral("Gerar os arquivos"));
    B_Sair->setGlyph(QStringLiteral("ok"));
    b_cancelar = addCommandButton(QStringLiteral("b_cancelar"), QStringLiteral("&Cancelar"),
                                  QStringLiteral("Fechar a janela"), QStringLiteral("cancela"));
    ToolBar1->addSeparator(QStringLiteral("ToolButton1"), 8);

    Q_Integracao.setSql(ConsoleSql::text(QStringLiteral("Q_Integracao")));
    DsIntegracao = new TDataSource(this, &Q_Integracao);
    DsIntegracao->setObjectName(QStringLiteral("DsIntegracao"));

    auto *form = new QGridLayout(clientArea());
    form->setContentsMargins(16, 16, 16, 8);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);

    DBLookupComboBox1 = new TDBLookupComboBox(clientArea());
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setFixedWidth(460);
    DBLookupComboBox1->setKeyField(QStringLiteral("ID_INTEGRACAO_NEOGRID"));
    DBLookupComboBox1->setListField(QStringLiteral("NOME_INTEGRACAO"));
    DBLookupComboBox1->setListSource(DsIntegracao);
    auto *integracao = new QLabel(QStringLiteral("Integração"), clientArea());
    integracao->setBuddy(DBLookupComboBox1);
    form->addWidget(integracao, 0, 0);
    form->addWidget(DBLookupComboBox1, 0, 1, Qt::AlignLeft);

    cxDateEditInicial = new TcxDateEdit(clientArea());
    cxDateEditInicial->setObjectName(QStringLiteral("cxDateEditInicial"));
    cxDateEditInicial->setFixedWidth(200);
    auto *inicial = new QLabel(QStringLiteral("Data Inicial"), clientArea());
    inicial->setBuddy(cxDateEditInicial);
    form->addWidget(inicial, 1, 0);
    form->addWidget(cxDateEditInicial, 1, 1, Qt::AlignLeft);

    cxDateEditFinal = new TcxDateEdit(clientArea());
    cxDateEditFinal->setObjectName(QStringLiteral("cxDateEditFinal"));
    cxDateEditFinal->setFixedWidth(200);
    auto *final_ = new QLabel(QStringLiteral("Data Final"), clientArea());
    final_->setBuddy(cxDateEditFinal);
    form->addWidget(final_, 2, 0);
    form->addWidget(cxDateEditFinal, 2, 1, Qt::AlignLeft);

    ChckBxResumoVendas = new QCheckBox(QStringLiteral("Gerar Resumo das Movimentações de Saída (Sell Out)"), clientArea());
    ChckBxResumoVendas->setObjectName(QStringLiteral("ChckBxResumoVendas"));
    form->addWidget(ChckBxResumoVendas, 3, 1);
    form->setRowStretch(4, 1);

    auto *line = new QFrame(clientArea());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    form->addWidget(line, 5, 0, 1, 2);
    lblAndamento = new QLabel(clientArea());
    lblAndamento->setObjectName(QStringLiteral("lblAndamento"));
    lblAndamento->setTextFormat(Qt::PlainText);
    lblAndamento->setMinimumHeight(lblAndamento->fontMetrics().height() + 4);
    form->addWidget(lblAndamento, 6, 0, 1, 2);
    pbAndamento = new QProgressBar(clientArea());
    pbAndamento->setObjectName(QStringLiteral("pbAndamento"));
    pbAndamento->setTextVisible(true);
    pbAndamento->setAlignment(Qt::AlignCenter);
    pbAndamento->hide();
    form->addWidget(pbAndamento, 7, 0, 1, 2);
    form->setColumnStretch(1, 1);

    setTabOrder(DBLookupComboBox1, cxDateEditInicial->edit());
    setTabOrder(cxDateEditInicial->edit(), cxDateEditFinal->edit());
    setTabOrder(cxDateEditFinal->edit(), ChckBxResumoVendas);

    connect(DBLookupComboBox1, &TDBLookupComboBox::closeUp, this, [this] {
        runHandler(this, [this] { DBLookupComboBox1CloseUp(DBLookupComboBox1); });
    });
    onClick(b_cancelar, [this] { b_cancelarClick(b_cancelar); });
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::FormShow(QObject *)
{
    const QDate hoje = interaction().now().date();
    cxDateEditInicial->setDate(hoje);
    cxDateEditFinal->setDate(hoje);
    Q_Integracao.close();
    try {
        Q_Integracao.open();
    } catch (...) {
        DsIntegracao->notifyDataChanged();
        throw;
    }
    DsIntegracao->notifyDataChanged();
    // An inactive integration is not in the list: nothing is shown, yet it stays the one to export.
    const QVariant id = vid_integracao_neogrid;
    DBLookupComboBox1->setKeyValue(Q_Integracao.locate({QStringLiteral("ID_INTEGRACAO_NEOGRID")}, {id}) ? id : QVariant());
}

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::DBLookupComboBox1CloseUp(QObject *)
{
    // Closed without an entry shown: the row the list stands on is none the user chose.
    if (DBLookupComboBox1->currentIndex() < 0 || Q_Integracao.isEmpty())
        return;
    vid_integracao_neogrid = Q_Integracao.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger();
}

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

void TF_IntegracaoNeoGridUnileverPeriodoSelecionado::B_SairClick(QObject *)
{
    v_confirmar = true;
    // A date still being typed is taken over as its edit loses the focus.
    if (cxDateEditInicial->editHasFocus())
        cxDateEditFinal->edit()->setFocus();
    else if (cxDateEditFinal->editHasFocus())
        cxDateEditInicial->edit()->setFocus();

    const QDate inicial = cxDateEditInicial->date();
    const QDate final_ = cxDateEditFinal->date();
    for (auto [edit, name] : {std::pair{cxDateEditInicial, "Data Inicial"}, std::pair{cxDateEditFinal, "Data Final"}}) {
        if (!edit->hasValidText()) {
            interaction().warning(this, QStringLiteral("Atenção! A %1 \"%2\" não é uma data válida (dd/mm/aaaa)!")
                                            .arg(QLatin1String(name), edit->text()));
            v_confirmar = false;
            edit->edit()->setFocus();
            Abort();
        }
    }
    if (!inicial.isValid() || !final_.isValid()) {
        interaction().warning(this, QStringLiteral("Atenção! Informe a Data Inicial e a Data Final!"));
        v_confirmar = false;
        Abort();
    }
    if (final_ < inicial) {
        interaction().warning(this, QStringLiteral("Atenção! Data Inicial não pode ser maior que a Data Final!"));
        v_confirmar = false;
        Abort();
    }
    if (!interaction().confirm(this, QStringLiteral("Confirma a Geração dos Arquivos NeoGrid/Mtrix ?")))
        Abort();

    bool nada = false;
    {
        TF_IntegracaoNeoGridDataModule F_IntegracaoNeoGridDataModule(m_session.DBXConnection);
        ConsoleRunReporter reporter({this, lblAndamento, pbAndamento, b_cancelar}, ChckBxResumoVendas->isChecked());
        m_run = &reporter;
        struct Running {
            ConsoleRunReporter *&slot;
            ~Running() { slot = nullptr; }
        } running{m_run};
        F_IntegracaoNeoGridDataModule.setReporter(&reporter);
        F_IntegracaoNeoGridDataModule.gerar_arquivos(vid_integracao_neogrid, inicial, final_, false,
                                                     ChckBxResumoVendas->isChecked());
        nada = reporter.nothingToExport();
    }
    // Nothing to export: the screen stays for another choice.
    if (!nada)
        close();
}
