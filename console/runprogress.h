#pragma once
#include "export/exportrun.h"
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

// An export run as the period screen shows it. The run stays on the UI
// thread: while it works the screen shows a busy cursor, a progress bar
// (integrations done of all, files of the current one, lines written) and, in
// its status line, the file being written; the windows repaint every few
// hundred lines. Every input that arrives meanwhile is dropped, except the
// cancel button (a click or its Alt key) and a window's close request, which
// asks whether to cancel (a window other than the screen, the list under it,
// then closes after the run, with the windows opened over it). A cancel stops the run as SIGTERM stops the
// command line (RunInterruption): the file being written is discarded, files
// already written stay. The closing message goes through the screens'
// interaction and, after a cancel, starts with what was done.
class ConsoleRunReporter : public QObject, public RunReporter
{
public:
    struct Widgets
    {
        QWidget *screen = nullptr;
        QLabel *status = nullptr;
        QProgressBar *bar = nullptr;
        QAbstractButton *cancel = nullptr;
    };
    // `resumo`: the run writes the NeoGrid summary file too.
    ConsoleRunReporter(const Widgets &widgets, bool resumo);
    ~ConsoleRunReporter() override;

    void runStarted(int integrations) override;
    void integrationStarted(const IntegrationOutcome &o) override;
    void linesWritten(const QString &fileName, int lines) override;
    void fileStaged(const GeneratedFile &f) override;
    void fileWritten(const IntegrationOutcome &o, const GeneratedFile &f) override;
    void integrationFinished(const IntegrationOutcome &o) override;
    void showInformation(const QString &text) override;
    void showError(const QString &text) override;

    // The choice held no integration to export: the run wrote nothing and
    // said so (the screen then stays open for another choice).
    bool nothingToExport() const { return m_nothing; }
    // What a finished run did: integrations, files and their folders.
    QString doneText() const;
    static QString nothingText();

    // Asks the run to stop at its next line.
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // The texts the screen shows.
    static QString startedText(const IntegrationOutcome &o);
    static QString writingText(const IntegrationOutcome &o, const QString &fileName, int lines);
    static QString writtenText(const IntegrationOutcome &o, const GeneratedFile &f);
    QString progressText() const;
    QString cancelSummary() const;
    // The files a run writes for an integration of this layout.
    static int filesOf(const QString &layout, bool resumo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void status(const QString &text);
    void refresh(bool force);
    void endBusy();
    static void closeWithModals(const QPointer<QWidget> &window);
    QString withSummary(const QString &text) const;

    Widgets m_w;
    QPointer<QWidget> m_screen;
    QPointer<QLabel> m_status;
    QPointer<QProgressBar> m_bar;
    QPointer<QAbstractButton> m_cancel;
    QPointer<QWidget> m_closeAfter;   // a window whose close was agreed to during the run
    bool m_resumo;
    bool m_busy = false;
    bool m_cancelled = false;
    bool m_asking = false;
    bool m_interrupted = false;   // an integration was stopped half-way
    bool m_nothing = false;
    QStringList m_folders;   // where files were written, in run order

    IntegrationOutcome m_current;
    int m_integrations = 0;   // selected by the run
    int m_started = 0;
    int m_done = 0;             // finished, with or without error
    int m_filesOfCurrent = 0;   // written in full, not yet published
    int m_filesWritten = 0;     // published, over the whole run
    qint64 m_linesDone = 0;     // in files published
    qint64 m_linesStaged = 0;   // in files written in full, over the whole run
    int m_linesCurrent = 0;     // in the file being written
    QElapsedTimer m_sinceRepaint;
};
