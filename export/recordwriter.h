#pragma once
#include <QString>
#include <functional>
#include <stdexcept>

class Field;
class ReadCursor;
class ExportFile;

// The text of one field as the export files carry it: null as empty, CHAR
// columns without trailing blanks, numbers in plain decimal notation with the
// locale's decimal separator when not integral, other texts unchanged.
QString fieldText(const Field &field);

// A field text as a record holds it: a CR or LF would split the record, a NUL
// ends the text for many readers, and in the delimited form a ";" would add a
// field, so each becomes one blank.
// Nothing else changes and the number of characters stays, so fixed widths
// hold.
QString recordValue(QString text, bool delimited);

// A value that does not fit its fixed-width field: the message names the
// file, the field, the value and the record.
class FieldOverflowError : public std::runtime_error
{
public:
    explicit FieldOverflowError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Append one line per row of the query, from its current row to its last.
// Delimited: fields joined by ";". Fixed: fields joined with nothing.
// A query may end with the control columns ESTOURO_CAMPO, ESTOURO_VALOR and
// ESTOURO_REGISTRO, which are not written: when ESTOURO_CAMPO is not null the
// row holds a value too large for that field, and the rows raise
// FieldOverflowError instead of writing a cut value. So does a number that
// is not plain decimal text of at most 38 integer digits (NaN, an infinity,
// a huge double), naming the field and the record's line.
// `progress`, when set, hears the file's line count every few hundred lines.
using RowProgress = std::function<void(int lines)>;
void adicionar_registros_delimitados(ReadCursor &query, ExportFile &lines, const RowProgress &progress = {});
void adicionar_registros_fixos(ReadCursor &query, ExportFile &lines, const RowProgress &progress = {});
