#pragma once
#include <QString>
#include <stdexcept>

// Every database failure is raised as a DbError: the operation, the driver's
// message and the SQL text (never bound values, so no secret leaks through it).
class DbError : public std::runtime_error
{
public:
    DbError(const QString &operation, const QString &driverMessage, const QString &sql = {},
            const QString &nativeCode = {});
    explicit DbError(const QString &message);

    QString operation() const { return m_operation; }
    QString driverMessage() const { return m_driverMessage; }
    QString sql() const { return m_sql; }
    // The server's own code (PostgreSQL's SQLSTATE, Oracle's ORA number),
    // empty when the error did not come from a statement.
    QString nativeCode() const { return m_nativeCode; }
    // The text a user sees: the driver's message (or the plain message).
    QString message() const { return m_message; }

private:
    QString m_operation;
    QString m_driverMessage;
    QString m_sql;
    QString m_nativeCode;
    QString m_message;
};

// An error whose text is kept whole: what() is a C string, which a NUL in a
// folder or a tag would cut short.
class TextError : public std::runtime_error
{
public:
    explicit TextError(const QString &message) : std::runtime_error(message.toStdString()), m_text(message) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Anything thrown by the module, as text.
QString errorText(const std::exception &e);
