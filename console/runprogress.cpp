#include "console/runprogress.h"
#include "export/interruption.h"
#include "export/layouts.h"
#include "framework/interaction.h"
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {
// How often the windows repaint while a file is written.
constexpr int kRepaintMs = 50;
}

ConsoleRunReporter::ConsoleRunReporter(const Widgets &widgets, bool resumo)
    : m_w(widgets), m_screen(widgets.screen), m_status(widgets.status), m_bar(widgets.bar), m_cancel(widgets.cancel),
      m_resumo(resumo)
{
    // A request left from an earlier run would stop this one at once.
    RunInterruption::clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Installed on the application, not on the screen, so that it sees the events of every widget,
    // those of other open windows included.
    qApp->installEventFilter(this);
    m_busy = true;
    if (m_bar) {
        // A range of 0 to 0 makes the bar show activity without a percentage, until the number of
        // integrations is known.
        m_bar->setRange(0, 0);
        m_bar->setValue(0);
        m_bar->setFormat(QString());
        m_bar->show();
    }
    // Must run before the first status: that call refreshes, and refresh restarts this timer,
    // which is only defined for a started one.
    m_sinceRepaint.start();
    status(QStringLiteral("Gerando os arquivos..."));
}

ConsoleRunReporter::~ConsoleRunReporter()
{
    endBusy();
    RunInterruption::clear();
    if (m_closeAfter) {
        QPointer<QWidget> window = m_closeAfter;
        QTimer::singleShot(0, window, [window] { closeWithModals(window); });
    }
}

void ConsoleRunReporter::closeWithModals(const QPointer<QWidget> &window)
{
    if (!window)
        return;
    // The modal windows opened over it close first, one a turn of the loop,
    // so that each modal loop returns before the window under it goes.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window) {
        for (QWidget *w = modal->parentWidget(); w; w = w->parentWidget()) {
            if (w != window)
                continue;
            if (modal->close())
                QTimer::singleShot(0, window, [window] { closeWithModals(window); });
            return;
        }
    }
    window->close();
}

// May be called twice: the closing messages call it before their box and the destructor calls it
// again. The flag makes the second call do nothing, so the override cursor is popped only once.
void ConsoleRunReporter::endBusy()
{
    if (!m_busy)
        return;
    m_busy = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    if (m_status)
        m_status->clear();
    if (m_bar)
        m_bar->hide();
}

void ConsoleRunReporter::cancel()
{
    if (!m_busy || m_cancelled)
        return;
    // Set before the text below, because from now on status() and linesWritten() leave the label
    // alone and the notice of the interruption stays visible. A second cancel returns above.
    m_cancelled = true;
    RunInterruption::request(RunInterruption::ByUser);
    if (m_status)
        m_status->setText(QStringLiteral("Interrompendo a exportação..."));
}

bool ConsoleRunReporter::eventFilter(QObject *watched, QEvent *event)
{
    // The question whether to cancel is a modal box of its own: it takes input.
    // Events for a window system window go on to its widgets, where they are
    // sorted (a click on the cancel button reaches its window first).
    if (m_asking || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
        // The cancel button is the one control that works during a run.
        if (watched == m_cancel)
            return QObject::eventFilter(watched, event);
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_C && k->modifiers() == Qt::AltModifier && m_cancel && !k->isAutoRepeat())
            m_cancel->click();
        return true;
    }
    case QEvent::Shortcut:
        // The button's own Alt key arrives as its shortcut: clicked at once,
        // not animated, so that the run stops at its next line.
        if (watched == m_cancel && m_cancel->isEnabled())
            m_cancel->click();
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: return true;
    case QEvent::Close: {
        // A close event counts as agreed unless ignored.
        if (!watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        event->ignore();
        auto *window = static_cast<QWidget *>(watched);
        if (!m_cancelled && window->isVisible()) {
            m_asking = true;
            const bool stop =
                interaction().confirm(window, QStringLiteral("Deseja interromper a exportação em andamento?"),
                                      Interaction::ConfirmIcon::Warning);
            m_asking = false;
            if (stop) {
                cancel();
                // The screen closes once the run has returned; another window
                // (the list under it) is closed then, as was asked.
                if (window != m_screen)
                    m_closeAfter = window;
            }
        }
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

int ConsoleRunReporter::filesOf(const QString &layout, bool resumo)
{
    return exportLayout(layout).fileCount(resumo);
}

QString ConsoleRunReporter::progressText() const
{
    const QLocale l;
    // The limits keep the text sensible at the edges: after the sixth of six files the next number
    // would be 7 and is cut to 6. With three files staged out of six it reads "arquivo 4 de 6".
    return QStringLiteral("Integração %1 de %2 · arquivo %3 de %4 · %5 linhas gravadas")
        .arg(qMin(m_started, qMax(m_integrations, 1)))
        .arg(m_integrations)
        .arg(qMin(m_filesOfCurrent + 1, filesOf(m_current.layout, m_resumo)))
        .arg(filesOf(m_current.layout, m_resumo))
        .arg(l.toString(m_linesStaged + m_linesCurrent));
}

void ConsoleRunReporter::refresh(bool force)
{
    // Callers that report often pass force as false and are held to one repaint per 50 ms; a
    // change of state passes true.
    if (!force && m_sinceRepaint.elapsed() < kRepaintMs)
        return;
    m_sinceRepaint.restart();
    if (m_bar && m_integrations > 0) {
        const int per = 1000;
        const int files = filesOf(m_current.layout, m_resumo);
        m_bar->setRange(0, m_integrations * per);
        // Each integration is worth 1000 steps, shared among its files. With 3 integrations, one
        // done and the second at 2 of 5 files, the value is 1000 + 400 = 1400 of 3000. When
        // started equals done the file part is left out, or the finished integration's files would
        // count twice.
        m_bar->setValue(
            qMin(m_integrations * per, m_done * per + (m_started > m_done ? m_filesOfCurrent * per / files : 0)));
        m_bar->setFormat(progressText());
    }
    // Repaint; the filter drops whatever input came meanwhile, but for the cancel.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Refreshes even when the text is held back after a cancel, so the windows go on repainting until
// the export stops.
void ConsoleRunReporter::status(const QString &text)
{
    if (m_status && !m_cancelled)
        m_status->setText(text);
    refresh(true);
}

QString ConsoleRunReporter::startedText(const IntegrationOutcome &o)
{
    return QStringLiteral("Integração %1 (empresa %2, fornecedor %3): gerando os arquivos...")
        .arg(o.id)
        .arg(o.company)
        .arg(o.supplier);
}

QString ConsoleRunReporter::writingText(const IntegrationOutcome &o, const QString &fileName, int lines)
{
    // The last three values go in with a single call, so a "%" followed by a digit in a supplier
    // or file name is not taken for a placeholder.
    return QStringLiteral("Integração %1 (empresa %2, fornecedor %3): gravando %4, %5 linhas")
        .arg(o.id)
        .arg(o.company)
        .arg(o.supplier, fileName, QLocale().toString(lines));
}

QString ConsoleRunReporter::writtenText(const IntegrationOutcome &o, const GeneratedFile &f)
{
    return QStringLiteral("Integração %1 (empresa %2, fornecedor %3): %4 gravado, %5 linhas")
        .arg(o.id)
        .arg(o.company)
        .arg(o.supplier, f.fileName, QLocale().toString(f.lines));
}

void ConsoleRunReporter::runStarted(int integrations)
{
    // A total of 0 leaves the bar without a percentage and later makes showInformation report that
    // there was nothing to export.
    m_integrations = qMax(integrations, 0);
    refresh(true);
}

void ConsoleRunReporter::integrationStarted(const IntegrationOutcome &o)
{
    m_current = o;
    // While an integration is under way this count is one ahead of m_done, which is how refresh
    // knows that its files must be added. The resets below come before status(), because that call
    // already draws with them.
    ++m_started;
    m_filesOfCurrent = 0;
    m_linesCurrent = 0;
    status(startedText(o));
}

void ConsoleRunReporter::linesWritten(const QString &fileName, int lines)
{
    // The count is the current file's running total, so it replaces the last one. It is kept even
    // when the repaint is skipped, and the text is built only when it will be shown.
    m_linesCurrent = lines;
    if (m_sinceRepaint.elapsed() < kRepaintMs)
        return;
    if (m_status && !m_cancelled)
        m_status->setText(writingText(m_current, fileName, lines));
    refresh(true);
}

void ConsoleRunReporter::fileStaged(const GeneratedFile &f)
{
    ++m_filesOfCurrent;
    m_linesStaged += f.lines;
    // The file's lines have just moved into the staged total; leaving them here would show a file
    // of 300 lines as 600.
    m_linesCurrent = 0;
    status(writtenText(m_current, f));
}

void ConsoleRunReporter::fileWritten(const IntegrationOutcome &o, const GeneratedFile &f)
{
    // An integration's files are published together once all are written:
    // only these count as written in the closing message.
    ++m_filesWritten;
    if (!m_folders.contains(o.folder))
        m_folders << o.folder;
    // Kept apart from m_linesStaged, which also holds lines of files that were written but never
    // published.
    m_linesDone += f.lines;
}

void ConsoleRunReporter::integrationFinished(const IntegrationOutcome &o)
{
    ++m_done;
    // The integration that the cancel broke off is recognised by the interruption's description in
    // its error; one that failed for another reason is not marked.
    if (m_cancelled && o.error.contains(RunInterruption::description()))
        m_interrupted = true;
    m_linesCurrent = 0;
    refresh(true);
}

QString ConsoleRunReporter::cancelSummary() const
{
    // The interrupted integration was also counted in m_done. With 5 integrations and a stop
    // during the third, m_done is 3 and the text says 2 of 5.
    const int complete = m_done - (m_interrupted ? 1 : 0);
    return QStringLiteral("Exportação interrompida pelo usuário.\r"
                          "Integrações concluídas: %1 de %2. Arquivos gravados: %3 (%4 linhas); "
                          "o arquivo em gravação foi descartado e nenhuma outra integração foi iniciada.")
        .arg(QLocale().toString(qMax(complete, 0)), QLocale().toString(m_integrations),
             QLocale().toString(m_filesWritten), QLocale().toString(m_linesDone));
}

QString ConsoleRunReporter::withSummary(const QString &text) const
{
    // A cancel that came after the last integration stopped nothing.
    const bool stopped = m_cancelled && (m_interrupted || m_done < m_integrations);
    return stopped ? cancelSummary() + QChar(13) + QChar(13) + text : text;
}

QString ConsoleRunReporter::nothingText()
{
    return QStringLiteral("Nenhum arquivo foi gerado: a escolha não tem integração ativa com produtos habilitados.");
}

QString ConsoleRunReporter::doneText() const
{
    const QLocale l;
    QString text = QStringLiteral("Integrações: %1. Arquivos: %2 (%3 linhas).")
                       .arg(l.toString(m_done), l.toString(m_filesWritten), l.toString(m_linesDone));
    if (!m_folders.isEmpty())
        text += (m_folders.size() == 1 ? QStringLiteral("\rPasta: ") : QStringLiteral("\rPastas: "))
            + m_folders.join(QStringLiteral(", "));
    return text;
}

void ConsoleRunReporter::showInformation(const QString &text)
{
    // Must come before the box, or the filter would swallow the click that closes it and the wait
    // cursor would stay.
    endBusy();
    // A choice with nothing to export is no success.
    if (m_integrations == 0 && !m_cancelled) {
        m_nothing = true;
        interaction().warning(m_screen, nothingText());
        return;
    }
    interaction().information(m_screen, withSummary(text) + QStringLiteral("\r\r") + doneText());
}

// Unlike showInformation it adds no totals of its own; the counts appear only when the run was
// also cancelled, ahead of the error text.
void ConsoleRunReporter::showError(const QString &text)
{
    endBusy();
    interaction().error(m_screen, withSummary(text));
}
