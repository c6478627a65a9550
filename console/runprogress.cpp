#include "console/runprogress.h"
#include "framework/interaction.h"
#include <QApplication>
#include <QEvent>
#include <QLabel>

ConsoleRunReporter::ConsoleRunReporter(QWidget *screen, QLabel *status) : m_screen(screen), m_status(status)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
    m_busy = true;
    this->status(QStringLiteral("Gerando os arquivos..."));
}

ConsoleRunReporter::~ConsoleRunReporter()
{
    endBusy();
}

void ConsoleRunReporter::endBusy()
{
    if (!m_busy)
        return;
    m_busy = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    if (m_status)
        m_status->clear();
}

bool ConsoleRunReporter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        // A close event counts as agreed unless ignored.
        if (!watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        event->ignore();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void ConsoleRunReporter::status(const QString &text)
{
    if (m_status)
        m_status->setText(text);
    // Repaint between files; the filter drops whatever input came meanwhile.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString ConsoleRunReporter::startedText(const IntegrationOutcome &o)
{
    return QStringLiteral("Integração %1 (empresa %2, fornecedor %3): gerando os arquivos...")
        .arg(o.id).arg(o.company).arg(o.supplier);
}

QString ConsoleRunReporter::writtenText(const IntegrationOutcome &o, const GeneratedFile &f)
{
    return QStringLiteral("Integração %1 (empresa %2, fornecedor %3): %4 gravado, %5 linhas")
        .arg(o.id).arg(o.company).arg(o.supplier, f.fileName).arg(f.lines);
}

void ConsoleRunReporter::integrationStarted(const IntegrationOutcome &o)
{
    status(startedText(o));
}

void ConsoleRunReporter::fileWritten(const IntegrationOutcome &o, const GeneratedFile &f)
{
    status(writtenText(o, f));
}

void ConsoleRunReporter::integrationFinished(const IntegrationOutcome &)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ConsoleRunReporter::showInformation(const QString &text)
{
    endBusy();
    interaction().information(m_screen, text);
}

void ConsoleRunReporter::showError(const QString &text)
{
    endBusy();
    interaction().error(m_screen, text);
}
