#include "session/formatsettings.h"

FormatSettings &moduleFormatSettings()
{
    static FormatSettings settings;
    return settings;
}

QChar dateSeparator(const QLocale &locale)
{
    // The C (POSIX) locale writes dates with blanks: it has no separator.
    if (locale.language() == QLocale::C)
        return u'/';
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter())
            return c.isSpace() ? u'/' : c;
    }
    return u'/';
}

QString qtDatePattern(const QString &pattern, const QLocale &locale)
{
    if (pattern.isEmpty())
        return locale.dateFormat(QLocale::ShortFormat);
    // Letters keep their meaning (m is the month in a date pattern); anything
    // else is a literal, quoted so that Qt does not read it as a field.
    QString out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            out += u'\'' + literal + u'\'';
        literal.clear();
    };
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        if (lower == u'd' || lower == u'y') {
            flush();
            out += lower;
        } else if (lower == u'm') {
            flush();
            out += u'M';
        } else if (c == u'/') {
            literal += dateSeparator(locale);
        } else if (c == u'\'') {
            literal += QStringLiteral("''");
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

QString formatDate(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return QString();
    return date.toString(qtDatePattern(moduleFormatSettings().shortDatePattern, locale));
}

QDate parseDate(const QString &text, const QLocale &locale)
{
    QString pattern = qtDatePattern(moduleFormatSettings().shortDatePattern, locale);
    const QString trimmed = text.trimmed();
    QDate d = QDate::fromString(trimmed, pattern);
    if (!d.isValid()) {
        pattern.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
        d = QDate::fromString(trimmed, pattern);
    }
    return d;
}
