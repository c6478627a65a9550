#pragma once
#include <QDateTime>
#include <QString>

class QWidget;

// Everything a screen does that would wait for a person or read the local
// clock goes through this one interface, so that tests can answer it.
// Production shows QMessageBox / QFileDialog with the Portuguese captions.
class Interaction
{
public:
    virtual ~Interaction() = default;

    // A confirmation's icon: the question mark, or the warning sign for one
    // that destroys or shares something, whose default answer (Enter) is "Não".
    enum class ConfirmIcon { Question, Warning };

    virtual void information(QWidget *parent, const QString &text, const QString &title = QString()) = 0;
    virtual void warning(QWidget *parent, const QString &text, const QString &title = QString()) = 0;
    virtual void error(QWidget *parent, const QString &text, const QString &title = QString()) = 0;
    // A confirmation: true only on "Sim".
    virtual bool confirm(QWidget *parent, const QString &text, ConfirmIcon icon = ConfirmIcon::Question,
                         const QString &title = QString()) = 0;
    // A question with three answers: "Sim", "Não" and "Cancelar" (Esc).
    enum class Answer { Sim, Nao, Cancelar };
    virtual Answer ask(QWidget *parent, const QString &text, const QString &title = QString()) = 0;
    // A folder chosen by the user; empty when cancelled. The folder may be
    // one typed that does not exist yet: the caller offers to create it.
    virtual QString chooseFolder(QWidget *parent, const QString &title, const QString &start) = 0;
    // The local clock.
    virtual QDateTime now() = 0;

    static QString defaultTitle(const char *kind);
};

// The interface in force (the message boxes unless a test put another in place).
Interaction &interaction();
// Puts `replacement` in force (nullptr restores the message boxes); returns the previous one.
Interaction *setInteraction(Interaction *replacement);

// QMessageBox with icon and named buttons, QFileDialog, the system clock.
class MessageBoxInteraction : public Interaction
{
public:
    void information(QWidget *parent, const QString &text, const QString &title = QString()) override;
    void warning(QWidget *parent, const QString &text, const QString &title = QString()) override;
    void error(QWidget *parent, const QString &text, const QString &title = QString()) override;
    bool confirm(QWidget *parent, const QString &text, ConfirmIcon icon = ConfirmIcon::Question,
                 const QString &title = QString()) override;
    Answer ask(QWidget *parent, const QString &text, const QString &title = QString()) override;
    QString chooseFolder(QWidget *parent, const QString &title, const QString &start) override;
    QDateTime now() override;
};

// For tests: records every message and answers from a script, without waiting.
class RecordingInteraction : public Interaction
{
public:
    struct Message
    {
        QString kind;   // "information", "warning", "error", "confirm"
        QString text;
        QString title;
        ConfirmIcon icon = ConfirmIcon::Question;   // of a confirmation
    };

    RecordingInteraction() : m_previous(setInteraction(this)) {}
    ~RecordingInteraction() override { setInteraction(m_previous); }

    QList<Message> messages;
    bool confirmAnswer = true;        // answer to every confirmation
    Answer askAnswer = Answer::Nao;   // answer to every three-way question
    QString folderAnswer;             // answer to chooseFolder
    QDateTime clock;                  // invalid: the system clock

    void information(QWidget *, const QString &text, const QString &title = QString()) override
    {
        messages << Message{QStringLiteral("information"), text, title};
    }
    void warning(QWidget *, const QString &text, const QString &title = QString()) override
    {
        messages << Message{QStringLiteral("warning"), text, title};
    }
    void error(QWidget *, const QString &text, const QString &title = QString()) override
    {
        messages << Message{QStringLiteral("error"), text, title};
    }
    bool confirm(QWidget *, const QString &text, ConfirmIcon icon = ConfirmIcon::Question,
                 const QString &title = QString()) override
    {
        messages << Message{QStringLiteral("confirm"), text, title, icon};
        return confirmAnswer;
    }
    Answer ask(QWidget *, const QString &text, const QString &title = QString()) override
    {
        messages << Message{QStringLiteral("ask"), text, title};
        return askAnswer;
    }
    QString chooseFolder(QWidget *, const QString &, const QString &) override { return folderAnswer; }
    QDateTime now() override { return clock.isValid() ? clock : QDateTime::currentDateTime(); }

    // Texts of the messages of one kind, in order.
    QStringList texts(const QString &kind) const
    {
        QStringList out;
        for (const Message &m : messages)
            if (m.kind == kind)
                out << m.text;
        return out;
    }

private:
    Interaction *m_previous;
};
