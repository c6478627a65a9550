#pragma once
#include "framework/single_formxe.h"
#include <memory>

namespace Ui {
class IntegracaoNeoGridUnileverPeriodoSelecionadoCampos;
}

class ConsoleRunReporter;
class TDataSource;
class TGlobal_Library;

// The period screen: which integration to export (one, or "< Todas >"), the
// period and whether to write the sell-out summary; "&Gerar" runs the export
// engine. The only place that starts an export from the console.
class TF_IntegracaoNeoGridUnileverPeriodoSelecionado : public TCF_Single_FormXE
{
    Q_OBJECT
public:
    // The integrations are read, and the run made, through `session`.
    explicit TF_IntegracaoNeoGridUnileverPeriodoSelecionado(TGlobal_Library &session, QWidget *parent = nullptr);
    ~TF_IntegracaoNeoGridUnileverPeriodoSelecionado() override;

    // True once the user started a run (cleared when the period is refused and by "&Cancelar").
    bool v_confirmar = false;
    // The integration to export; 0 for all.
    int vid_integracao_neogrid = 0;

    // The run under way, if any ("&Cancelar" then stops it).
    ConsoleRunReporter *runningReport() const { return m_run; }

    // Every active integration of every company, then "< Todas >".
    Query Q_Integracao;
    TDataSource *DsIntegracao = nullptr;

    void FormShow(QObject *Sender) override;
    virtual void DBLookupComboBox1CloseUp(QObject *Sender);
    virtual void b_cancelarClick(QObject *Sender);
    void B_SairClick(QObject *Sender) override;

protected:
    void escapePressed() override;

private:
    // The steps of construction.
    void montaBarra();
    void montaCampos();
    void ligaEventos();
    // The typed period, checked; a refusal tells the user and aborts.
    void verificaPeriodo(const QDate &inicial, const QDate &final_);
    // Runs the export over the period; true when there was nothing to export.
    bool executa(const QDate &inicial, const QDate &final_);

    std::unique_ptr<Ui::IntegracaoNeoGridUnileverPeriodoSelecionadoCampos> ui;
    TCommandButton *b_cancelar = nullptr;
    TGlobal_Library &m_session;
    ConsoleRunReporter *m_run = nullptr;
};
