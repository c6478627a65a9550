/*
 * Builds the two error kinds' fields and reads a caught exception back as text, preferring the
 * stored QString over what().
 */
#include "data/dberror.h"

DbError::DbError(const QString &operation, const QString &driverMessage, const QString &sql, const QString &nativeCode)
    : std::runtime_error(driverMessage.toStdString()), m_operation(operation), m_driverMessage(driverMessage),
      m_sql(sql), m_nativeCode(nativeCode), m_message(driverMessage)
{
}

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString()), m_driverMessage(message), m_message(message)
{
}

QString errorText(const std::exception &e)
{
    if (auto db = dynamic_cast<const DbError *>(&e))
        return db->message();
    if (auto text = dynamic_cast<const TextError *>(&e))
        return text->text();
    // Both classes fill what() through toStdString(), which writes UTF-8, so other exceptions are
    // read the same way.
    return QString::fromUtf8(e.what());
}
