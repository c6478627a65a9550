#pragma once
#include <QDate>
#include <QLocale>
#include <QString>

// Module-wide format settings. The short date pattern applies to every
// conversion between a date and text that names no pattern of its own. It is
// written with d, m and y ("dd/mm/yyyy"); "/" stands for the locale's date
// separator, which the module leaves as the locale gives it. Empty: the
// locale's own short date format.
struct FormatSettings
{
    QString shortDatePattern;
};

FormatSettings &moduleFormatSettings();

// The pattern as a QDate format string for the given locale.
QString qtDatePattern(const QString &shortDatePattern, const QLocale &locale = QLocale::system());
// The locale's date separator, taken from its short date format; "/" for a
// locale that has none (C, POSIX: blanks).
QChar dateSeparator(const QLocale &locale = QLocale::system());

// Date <-> text with the module's short date pattern.
QString formatDate(const QDate &date, const QLocale &locale = QLocale::system());
// Invalid date when the text does not match; single-digit day and month pass.
QDate parseDate(const QString &text, const QLocale &locale = QLocale::system());
