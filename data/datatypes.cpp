/*
 * Maps a source type to the one the module works with by testing rules in order and returning at
 * the first match, and separately spells a type as text. Neither function keeps state.
 */
#include "data/datatypes.h"

DataType mapDataType(DataType source, int precision, int scale)
{
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    // A scale of 0 fails this test, so FmtBcd (10, 2) becomes Double while (10, 0) stays FmtBcd.
    if (source == DataType::FmtBcd && in(precision, 0, 38) && in(scale, 1, 38))
        return DataType::Double;
    // Each digit range fits its integer: 99 in SByte, 9999 in Int16, 99999999 in Int32. From
    // precision 9 on, the type stays Bcd.
    if (source == DataType::Bcd && scale == 0) {
        if (in(precision, 0, 2))
            return DataType::SByte;
        if (in(precision, 3, 4))
            return DataType::Int16;
        if (in(precision, 5, 8))
            return DataType::Int32;
    }
    if (source == DataType::DateTime)
        return DataType::DateTimeStamp;
    return source;
}

QString dataTypeName(DataType t)
{
    switch (t) {
    case DataType::Unknown: return QStringLiteral("Unknown");
    case DataType::SByte: return QStringLiteral("SByte");
    case DataType::Int16: return QStringLiteral("Int16");
    case DataType::Int32: return QStringLiteral("Int32");
    case DataType::Int64: return QStringLiteral("Int64");
    case DataType::Double: return QStringLiteral("Double");
    case DataType::Bcd: return QStringLiteral("BCD");
    case DataType::FmtBcd: return QStringLiteral("FmtBCD");
    case DataType::String: return QStringLiteral("String");
    case DataType::Memo: return QStringLiteral("Memo");
    case DataType::Date: return QStringLiteral("Date");
    case DataType::DateTime: return QStringLiteral("DateTime");
    case DataType::DateTimeStamp: return QStringLiteral("DateTimeStamp");
    case DataType::Blob: return QStringLiteral("Blob");
    }
    return {};
}
