#include "export/recordwriter.h"
#include "data/query.h"
#include "export/exportfile.h"
#include "export/interruption.h"
#include <QLocale>

QString fieldText(const Field &field)
{
    if (field.isNull())
        return QString();
    QString text = field.asString();
    if (field.isNumeric()) {
        const qsizetype dot = text.indexOf(u'.');
        if (dot >= 0)
            text.replace(dot, 1, QLocale().decimalPoint());
    }
    return text;
}

QString recordValue(QString text, bool delimited)
{
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\n' || (delimited && c == u';'))
            c = u' ';
    }
    return text;
}

namespace {
void addRows(Query &query, ExportFile &lines, QStringView separator)
{
    const int n = query.fieldCount();
    const bool delimited = !separator.isEmpty();
    QString line;
    while (!query.eof()) {
        RunInterruption::check();
        line.clear();
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                line += separator;
            line += recordValue(fieldText(query.field(i)), delimited);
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
