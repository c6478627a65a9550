#pragma once
#include "export/exportrun.h"
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

// An export run as a screen shows it. The run stays on the UI thread: while
// it works the screen shows a busy cursor and, in its status line, the
// integration and the file just written; between files the windows repaint,
// and every input that arrives meanwhile (keys, clicks, closing a window) is
// dropped. The closing message goes through the screens' interaction.
class ConsoleRunReporter : public QObject, public RunReporter
{
public:
    ConsoleRunReporter(QWidget *screen, QLabel *status);
    ~ConsoleRunReporter() override;

    void integrationStarted(const IntegrationOutcome &o) override;
    void fileWritten(const IntegrationOutcome &o, const GeneratedFile &f) override;
    void integrationFinished(const IntegrationOutcome &o) override;
    void showInformation(const QString &text) override;
    void showError(const QString &text) override;

    // The texts of the status line.
    static QString startedText(const IntegrationOutcome &o);
    static QString writtenText(const IntegrationOutcome &o, const GeneratedFile &f);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void status(const QString &text);
    void endBusy();

    QPointer<QWidget> m_screen;
    QPointer<QLabel> m_status;
    bool m_busy = false;
};
