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
void addRows(Query &query, ExportFile &lines, QStringView separator)
{
    const int n = query.fieldCount();
    const QString decimalPoint = QLocale().decimalPoint();
    const bool delimited = !separator.isEmpty();
    QString line;
    while (!query.eof()) {
        RunInterruption::check();
        line.clear();
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                line += separator;
            // The value is mended where it lands in the line.
            const qsizetype start = line.size();
            appendFieldText(line, query.field(i), decimalPoint);
            mend(line.data() + start, line.data() + line.size(), delimited);
        }
        lines.addLine(line);
        query.next();
    }
}
}

void adicionar_registros_delimitados(Query &query, ExportFile &lines)
{
    addRows(query, lines, u";");
}

void adicionar_registros_fixos(Query &query, ExportFile &lines)
{
    addRows(query, lines, u"");
}
