#include "export/recordwriter.h"
#include "data/query.h"
#include "export/exportfile.h"
#include "export/interruption.h"
#include <QLocale>

namespace {
// One read of the value per field: the files have millions of them.
void appendFieldText(QString &line, const Field &field, QStringView decimalPoint)
{
    bool numeric = false;
    const QString text = field.asString(&numeric);
    const qsizetype dot = numeric ? text.indexOf(u'.') : -1;
    if (dot < 0) {
        line += text;
    } else {
        line += QStringView(text).first(dot);
        line += decimalPoint;
        line += QStringView(text).sliced(dot + 1);
    }
}
}

QString fieldText(const Field &field)
{
    QString text;
    appendFieldText(text, field, QLocale().decimalPoint());
    return text;
}

namespace {
void mend(QChar *begin, QChar *end, bool delimited)
{
    for (QChar *c = begin; c != end; ++c) {
        if (*c == u'\r' || *c == u'\n' || (delimited && *c == u';'))
            *c = u' ';
    }
}
}

QString recordValue(QString text, bool delimited)
{
    mend(text.data(), text.data() + text.size(), delimited);
    return text;
}

namespace {
void addRows(Query &query, ExportFile &lines, const char *separator, const RowProgress &progress)
{
    unsigned rows = 0;
    const int n = query.fieldCount();
    const QByteArray decimalPoint = QLocale().decimalPoint().toUtf8();
    const bool pointIsDot = decimalPoint == ".";
    const bool delimited = *separator != '\0';
    QByteArray line;
    line.reserve(512);
    while (!query.eof()) {
        RunInterruption::check();
        line.resize(0);   // keeps the capacity; clear() would free it
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                line += separator;
            // The value is written as UTF-8 straight into the line and mended
            // where it lands (CR, LF and ';' are single bytes in UTF-8).
            const qsizetype start = line.size();
            bool numeric = false;
            query.field(i).appendUtf8(line, &numeric);
            if (numeric && !pointIsDot) {
                const qsizetype dot = line.indexOf('.', start);
                if (dot >= 0)
                    line.replace(dot, 1, decimalPoint);
            }
            for (char *c = line.data() + start, *end = line.data() + line.size(); c != end; ++c) {
                if (*c == '\r' || *c == '\n' || (delimited && *c == ';'))
                    *c = ' ';
            }
        }
        lines.addLine(line);
        query.next();
        if (progress && (++rows & 255u) == 0)
            progress(lines.lineCount());
    }
}
}

void adicionar_registros_delimitados(Query &query, ExportFile &lines, const RowProgress &progress)
{
    addRows(query, lines, ";", progress);
}

void adicionar_registros_fixos(Query &query, ExportFile &lines, const RowProgress &progress)
{
    addRows(query, lines, "", progress);
}
