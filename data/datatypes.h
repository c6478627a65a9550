#pragma once
#include <QString>

// Field data types, after the connection's mapping rules.
enum class DataType {
    Unknown,
    SByte,
    Int16,
    Int32,
    Int64,
    Double,
    Bcd,
    FmtBcd,
    String,
    Memo,
    Date,
    DateTime,
    DateTimeStamp,
    Blob
};

// Mapping rules of the main connection: format-BCD with a scale becomes
// double, small whole BCD numbers become 8/16/32-bit integers, date-times
// become date-time stamps. Every other type is kept.
DataType mapDataType(DataType source, int precision, int scale);
QString dataTypeName(DataType t);
