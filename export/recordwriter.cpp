#include "export/recordwriter.h"
#include "data/readcursor.h"
#include "export/exportfile.h"
#include "export/interruption.h"
#include <QLocale>

namespace {
// A value as a record holds it: a CR or LF would split the record, a NUL
// ends the text for many readers, and in the delimited form a ";" would add a
// field, so each becomes one blank. Nothing else changes and the length
// stays, so fixed widths hold. (All four are single bytes in UTF-8.)
void blankBreaks(char *begin, char *end, bool delimited)
{
    for (char *c = begin; c != end; ++c) {
        if (*c == '\r' || *c == '\n' || *c == '\0' || (delimited && *c == ';'))
            *c = ' ';
    }
}

// The index of the first control column, or -1.
int overflowColumn(ReadCursor &query)
{
    // Case is ignored because databases differ in the case they return column names in.
    for (int i = 0; i < query.fieldCount(); ++i)
        if (query.field(i).fieldName().compare(QLatin1String("ESTOURO_CAMPO"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

[[noreturn]] void overflow(ReadCursor &query, int column, const ExportFile &lines)
{
    // A control column missing from the query gives an empty text, so the error is still raised
    // with what is known.
    auto text = [&](int i) { return i < query.fieldCount() ? query.field(i).asString() : QString(); };
    throw FieldOverflowError(QStringLiteral("%1: o valor %2 não cabe no campo %3 (%4)")
                                 .arg(lines.path(), text(column + 1), text(column), text(column + 2)));
}

// Oracle's NUMBER holds at most 38 digits; a wider one cannot be a value of
// the ERP's and no receiver reads it.
constexpr qsizetype kMaxIntegerDigits = 38;

// Plain decimal text: "-", digits, "." and digits. A backend's NaN or
// infinity ("NaN", "inf", "Infinity") or a huge double written out in full
// would reach a receiver as a number it refuses or misreads.
bool isPlainNumber(const char *begin, const char *end)
{
    const char *c = begin + (begin != end && *begin == '-' ? 1 : 0);
    const char *digits = c;
    while (c != end && *c >= '0' && *c <= '9')
        ++c;
    if (c == digits || c - digits > kMaxIntegerDigits)
        return false;
    if (c != end && *c == '.')
        for (++c; c != end && *c >= '0' && *c <= '9';)
            ++c;
    return c == end;
}

// Fails the file as an overflow does, naming the value, the field and the record.
[[noreturn]] void notANumber(ReadCursor &query, int column, const ExportFile &lines, const QByteArray &value)
{
    QString text = QString::fromUtf8(value);
    if (text.size() > 48)
        text = text.left(20) + QStringLiteral("... (%1 caracteres)").arg(text.size());
    throw FieldOverflowError(QStringLiteral("%1: o valor %2 não cabe no campo %3 (registro %4)")
                                 .arg(lines.path(), text, query.field(column).fieldName().toLower())
                                 .arg(lines.lineCount() + 1));
}

void addRows(ReadCursor &query, ExportFile &lines, const char *separator, const RowProgress &progress)
{
    unsigned rows = 0;
    const int control = overflowColumn(query);
    const int n = control < 0 ? query.fieldCount() : control;
    const QByteArray decimalPoint = QLocale().decimalPoint().toUtf8();
    const bool pointIsDot = decimalPoint == ".";
    const bool delimited = *separator != '\0';
    QByteArray line;
    line.reserve(512);
    while (!query.eof()) {
        RunInterruption::check();
        if (control >= 0 && !query.field(control).isNull())
            overflow(query, control, lines);
        line.resize(0);   // keeps the capacity; clear() would free it
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                line += separator;
            // The value is written as UTF-8 straight into the line and mended
            // where it lands.
            const qsizetype start = line.size();
            bool numeric = false;
            query.field(i).appendUtf8(line, &numeric);
            if (numeric && !isPlainNumber(line.constData() + start, line.constData() + line.size()))
                notANumber(query, i, lines, line.mid(start));
            if (numeric && !pointIsDot) {
                const qsizetype dot = line.indexOf('.', start);
                if (dot >= 0)
                    line.replace(dot, 1, decimalPoint);
            }
            blankBreaks(line.data() + start, line.data() + line.size(), delimited);
        }
        lines.addLine(line);
        query.next();
        if (progress && (++rows & 255u) == 0)
            progress(lines.lineCount());
    }
}
}

void adicionar_registros_delimitados(ReadCursor &query, ExportFile &lines, const RowProgress &progress)
{
    addRows(query, lines, ";", progress);
}

void adicionar_registros_fixos(ReadCursor &query, ExportFile &lines, const RowProgress &progress)
{
    // The empty separator also tells addRows() to leave ";" inside values alone. Nothing is padded
    // here, so each query must deliver its fields at full width.
    addRows(query, lines, "", progress);
}
