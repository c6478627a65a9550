#pragma once
#include "export/integracaoneogriddatamodule.h"
#include <QDate>
#include <QList>
#include <QString>

// What the run did for one integration.
struct IntegrationOutcome
{
    int id = 0;
    int company = 0;
    QString supplier;
    QString layout;
    QString folder;
    QList<GeneratedFile> files;   // those published: none, or the whole set
    QString error;                // "Erro: ..." text, empty after success
    QString historyError;         // why the history row (or the set's manifest) was not written, empty when it was
    bool succeeded() const { return error.isEmpty(); }
};

struct RunOutcome
{
    QList<IntegrationOutcome> integrations;
    QString closingMessage;
    bool closingIsError = false;
    int interruptedBy = 0;   // the signal that stopped the run, 0 when none
    bool allSucceeded() const;
    bool historyComplete() const;
};

// How a run reaches the user: the screens show message boxes, the command
// line prints text. Every callback but the two messages is optional.
class RunReporter
{
public:
    virtual ~RunReporter() = default;
    // The run selected this many integrations.
    virtual void runStarted(int /*integrations*/) {}
    virtual void integrationStarted(const IntegrationOutcome &) {}
    // Another run holds the integration's folder; this one waits up to `seconds`.
    virtual void waitingForFolder(const IntegrationOutcome &, int seconds) {}
    // Now and then while a file is written: the lines it has so far. A screen
    // repaints here and may ask the run to stop (RunInterruption).
    virtual void linesWritten(const QString & /*fileName*/, int /*lines*/) {}
    // A file of the integration is written in full, not yet published.
    virtual void fileStaged(const GeneratedFile &) {}
    // A file was published (all of an integration's files are, together,
    // once every one of them is written).
    virtual void fileWritten(const IntegrationOutcome &, const GeneratedFile &) {}
    // A run of one day of a longer catch-up: the day of the outcome told next.
    virtual void integrationDay(const QDate & /*day*/) {}
    virtual void integrationFinished(const IntegrationOutcome &) {}
    // A message of the run that is no integration's outcome: a fallback, days
    // left out, a connection lost.
    enum class Notice { Info, Warning, Error };
    virtual void runNotice(Notice, const QString & /*text*/) {}
    virtual void showInformation(const QString &text) = 0;
    virtual void showError(const QString &text) = 0;
};

namespace ExportRunText {
inline QString success()
{
    return QStringLiteral("Arquivos gerados com suceso!");
}
inline QString failureTitle()
{
    return QStringLiteral("Erro na geração dos Arquivos NeoGrid/Unilever!");
}
}
