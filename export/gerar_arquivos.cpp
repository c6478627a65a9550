#include "data/dberror.h"
#include "export/exportfile.h"
#include "export/exportrun.h"
#include "export/folderlock.h"
#include "export/interruption.h"
#include "export/integracaoneogriddatamodule.h"
#include "session/dbhelpers.h"
#include "session/hostdatabase.h"
#include <QDateTime>
#include <QScopeGuard>

bool RunOutcome::allSucceeded() const
{
    for (const IntegrationOutcome &o : integrations)
        if (!o.succeeded())
            return false;
    return true;
}

bool RunOutcome::historyComplete() const
{
    for (const IntegrationOutcome &o : integrations)
        if (!o.historyError.isEmpty())
            return false;
    return true;
}

void TF_IntegracaoNeoGridDataModule::Q_historicoAfterInsert(Query &q)
{
    q.fieldByName(QStringLiteral("id_historico_neogrid"))
        .setValue(proximoSequencial(QStringLiteral("orbex_ven.sq_historico_neogrid")));
}

void TF_IntegracaoNeoGridDataModule::Q_historicoAfterPost(Query &q)
{
    // Stored at once, before the next integration starts; errors are
    // counted, not raised, and reported by the run.
    if (q.applyUpdates(-1) > 0)
        throw DbError(QStringLiteral("history"), q.lastApplyError());
    q.commitUpdates();
}

double TF_IntegracaoNeoGridDataModule::proximoSequencial(const QString &name)
{
    return ProximoSequencial(m_connection, HostDatabase::forBackend(m_connection.backend()), name);
}

void TF_IntegracaoNeoGridDataModule::runIntegration(IntegrationOutcome &out, const QDate &from, const QDate &to,
                                                    bool GerarResumo)
{
    Query &s = Q_EmpresaSelecionada;
    auto name = [&](const char *column) { return s.fieldByName(QString::fromLatin1(column)).asString(); };
    auto wrote = [&](const GeneratedFile &f) {
        out.files << f;
        if (m_reporter)
            m_reporter->fileWritten(out, f);
    };
    const int id = out.id;
    const QString &folder = out.folder;

    // Two runs never write one folder at once.
    FolderLock lock(folder, m_folderLockTimeoutMs, [&] {
        if (m_reporter)
            m_reporter->waitingForFolder(out, m_folderLockTimeoutMs / 1000);
    });
    m_folderLock = &lock;
    const auto release = qScopeGuard([this] { m_folderLock = nullptr; });

    if (out.layout == QLatin1String("N")) {
        wrote(gerar_cadprod(id, folder, name("nome_arquivo_produtos")));
        wrote(gerar_cadsite(id, folder, name("nome_arquivo_cds")));
        wrote(gerar_posestq(id, folder, name("nome_arquivo_estoque"), from, to));
        wrote(gerar_sellout(id, folder, name("nome_arquivo_vendas"), from, to));
        wrote(gerar_pdvs(id, folder, name("nome_arquivo_clientes"), from, to));
        if (GerarResumo)
            wrote(gerar_selloutall(id, folder, name("nome_arquivo_vendas_resumo"), from, to));
    } else {
        wrote(gerar_mtrix_vendas(id, folder, name("mtrix_arquivo_vendas"), from, to));
        wrote(gerar_mtrix_estoque(id, folder, name("mtrix_arquivo_estoque"), from, to));
        wrote(gerar_mtrix_clientes(id, folder, name("mtrix_arquivo_clientes"), from, to));
        wrote(gerar_mtrix_forcavendas(id, folder, name("mtrix_arquivo_forcavendas"), from, to));
        wrote(gerar_mtrix_produtos(id, folder, name("mtrix_arquivo_produtos"), from, to));
    }
}

void TF_IntegracaoNeoGridDataModule::writeHistory(IntegrationOutcome &out, const QDate &from, const QDate &to,
                                                  bool Automatico)
{
    try {
        Query &h = Q_historico;
        h.close();
        h.open();
        h.insert();
        h.fieldByName(QStringLiteral("data_integracao")).setValue(QDateTime::currentDateTime());
        h.fieldByName(QStringLiteral("id_integracao_neogrid")).setValue(out.id);
        h.fieldByName(QStringLiteral("codigo_empresa")).setValue(out.company);
        h.fieldByName(QStringLiteral("data_inicial")).setValue(from);
        h.fieldByName(QStringLiteral("data_final")).setValue(to);
        h.fieldByName(QStringLiteral("automatico")).setValue(Automatico ? 1 : 0);
        h.fieldByName(QStringLiteral("caminho_arquivos")).setValue(out.folder);
        h.fieldByName(QStringLiteral("mensagem_integracao")).setValue(out.error.isEmpty() ? QVariant() : QVariant(out.error));
        h.post();
    } catch (const std::exception &e) {
        // The run goes on; the closing message and the exit status say it.
        out.historyError = errorText(e);
        Q_historico.cancelUpdates();
    }
}

RunOutcome TF_IntegracaoNeoGridDataModule::gerar_arquivos(int id_integracao_neogrid, const QDate &data_inicial,
                                                          const QDate &data_final, bool Automatico, bool GerarResumo)
{
    RunOutcome run;
    Query &s = Q_EmpresaSelecionada;
    s.close();
    s.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(id_integracao_neogrid);
    s.paramByName(QStringLiteral("data_final")).setAsDate(data_final);
    s.open();   // a failure here reaches the caller: no file, no history, no message

    try {
        for (s.first(); !s.eof() && !RunInterruption::requested(); s.next()) {
            IntegrationOutcome out;
            out.id = s.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger();
            out.company = s.fieldByName(QStringLiteral("codigo_empresa")).asInteger();
            out.supplier = s.fieldByName(QStringLiteral("codigo_fornecedor")).asString();
            out.layout = s.fieldByName(QStringLiteral("layout_integracao")).asString();
            out.folder = s.fieldByName(QStringLiteral("integracao_neogrid_caminho")).asString();
            if (m_reporter)
                m_reporter->integrationStarted(out);
            try {
                runIntegration(out, data_inicial, data_final, GerarResumo);
            } catch (const RunInterrupted &) {
                out.error = QStringLiteral("Erro: ") + RunInterruption::description();
            } catch (const std::exception &e) {
                out.error = QStringLiteral("Erro: ") + errorText(e);
            }
            writeHistory(out, data_inicial, data_final, Automatico);
            if (m_reporter)
                m_reporter->integrationFinished(out);
            run.integrations << out;
        }
    } catch (...) {
        s.close();
        throw;
    }
    s.close();
    run.interruptedBy = RunInterruption::requested();

    // Success is told only when every integration succeeded and was recorded.
    QStringList failures;
    for (const IntegrationOutcome &o : run.integrations) {
        const QString who = QStringLiteral("Integração %1 (empresa %2, fornecedor %3)").arg(o.id).arg(o.company).arg(o.supplier);
        if (!o.succeeded())
            failures << who + QStringLiteral(": ") + o.error;
        if (!o.historyError.isEmpty())
            failures << who + QStringLiteral(": histórico não gravado: ") + o.historyError;
    }
    run.closingIsError = !failures.isEmpty();
    run.closingMessage = failures.isEmpty() ? ExportRunText::success()
                                            : ExportRunText::failureTitle() + QChar(13) + failures.join(QChar(13));
    if (!Automatico && m_reporter) {
        if (run.closingIsError)
            m_reporter->showError(run.closingMessage);
        else
            m_reporter->showInformation(run.closingMessage);
    }
    return run;
}
