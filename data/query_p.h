/*
 * Two rules on variants: which parameter type a value binds as, and when two values count as
 * equal.
 */
#pragma once
// Shared by the parts of Query (query.cpp: fields and reading; querytext.cpp:
// text and parameters; queryupdates.cpp: editing's cached updates).
#include <QVariant>
#include "data/dialect.h"
#include "data/numbertext.h"

namespace QueryDetail {

inline ParamType paramTypeOf(const QVariant &v)
{
    // The null test comes first, since a typed null still reports the id of its type and would
    // bind as a date or a number.
    if (v.isNull())
        return ParamType::Null;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return ParamType::Float;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: return ParamType::Integer;
    case QMetaType::QDate: return ParamType::Date;
    case QMetaType::QDateTime: return ParamType::DateTime;
    default: return ParamType::String;
    }
}

inline bool sameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal whatever their types, and a null differs from every value that is set.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (isNumericVariant(a) || isNumericVariant(b))
        return numberText(a) == numberText(b);
    return a == b || a.toString() == b.toString();
}

}   // namespace QueryDetail
