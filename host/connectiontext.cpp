/*
 * Turns the host's bytes into settings and stores them on a Connection, in three steps: decode,
 * parse, apply. The steps share no state, and each name looked up scans the text anew. Nothing
 * here opens the connection; the caller does that after applying.
 */
#include "host/connectiontext.h"
#include "data/connection.h"
#include <QRegularExpression>
#include <QStringDecoder>

QString decodeHostText(QByteArrayView text)
{
    QStringDecoder decoder(QStringDecoder::System);
    return decoder.decode(text);
}

QString connectionTextValue(const QString &text, const QString &name)
{
    // The CR LF alternative comes first so that the pair counts as one break.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // For "user name=a=b", eq is 9: the name is the first 9 characters and the value, from
        // position 10, is "a=b".
        if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

ConnectionSettings parseConnectionText(const QString &text)
{
    ConnectionSettings s;
    s.serverName = connectionTextValue(text, QStringLiteral("SERVER NAME"));
    s.userName = connectionTextValue(text, QStringLiteral("USER NAME"));
    s.password = connectionTextValue(text, QStringLiteral("PASSWORD"));
    s.defaultCompany = connectionTextValue(text, QStringLiteral("DEFAULT COMPANY"));
    return s;
}

void applyConnectionSettings(Connection &connection, const ConnectionSettings &settings)
{
    connection.setDatabase(settings.serverName);
    connection.setUserName(settings.userName);
    connection.setPassword(settings.password);
    // The same connection is reused on a reconnect, so a company from the earlier text would
    // otherwise remain.
    if (settings.defaultCompany.isEmpty())
        connection.removeParam(QStringLiteral("DEFAULT COMPANY"));
    else
        connection.setParam(QStringLiteral("DEFAULT COMPANY"), settings.defaultCompany);
}
