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

namespace {
void addRows(Query &query, ExportFile &lines, QStringView separator)
{
    const int n = query.fieldCount();
    QString line;
    while (!query.eof()) {
        RunInterruption::check();
        line.clear();
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                line += separator;
            line += fieldText(query.field(i));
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
