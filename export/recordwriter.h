#pragma once
#include "data/dberror.h"
#include <QString>
#include <functional>
#include <stdexcept>

class ReadCursor;
class ExportFile;

// A value that does not fit its fixed-width field: the message names the
// file, the field, the value and the record.
class FieldOverflowError : public TextError
{
public:
    explicit FieldOverflowError(const QString &message) : TextError(message) {}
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
