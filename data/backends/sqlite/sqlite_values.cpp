/*
 * Turns SQLite values into the texts and numbers the function callbacks work with, and provides
 * the character-counting helpers. Numbers become plain decimal text through numText; decimalOf
 * extends this to numeric text, and numberOf builds on decimalOf when a double is wanted. Both
 * report null, good and bad input separately, so that callers can choose between a null result and
 * an error.
 */
#include "data/backends/sqlite/sqlite_functions_p.h"
#include "data/numbertext.h"
#include <QString>
#include <algorithm>
#include <cmath>

namespace oraclefn {

std::string numText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return std::to_string(sqlite3_value_int64(v));
    return oracleNumberString(sqlite3_value_double(v));
}

// The Oracle text of a value: numbers in plain decimal, null and '' give nullopt.
Text textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return numText(v);
    default: {
        const unsigned char *p = sqlite3_value_text(v);
        // Asked for after sqlite3_value_text, so that it counts the bytes of the UTF-8 form that
        // call produced.
        const int n = sqlite3_value_bytes(v);
        if (!p || n <= 0)
            return std::nullopt;
        return std::string(reinterpret_cast<const char *>(p), size_t(n));
    }
    }
}

namespace {
// A plain decimal text ("-12.50", "3", ".5"); anything else (exponent, spaces inside) is not.
bool isPlainDecimal(const std::string &s)
{
    size_t i = 0, digits = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses a lone sign or point, and the empty text.
    return digits > 0;
}
}

Num decimalOf(sqlite3_value *v, std::string &out)
{
    const int t = sqlite3_value_type(v);
    if (isNullish(v))
        return Num::Null;
    if (isNumberType(t)) {
        out = numText(v);
        return Num::Ok;
    }
    // A blob that is not empty is never read as a number.
    if (t != SQLITE_TEXT)
        return Num::Bad;
    const QString s =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)).trimmed();
    if (isPlainDecimal(s.toStdString())) {
        out = normalizeDecimalText(s).toStdString();
        return Num::Ok;
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    // Keeps infinities and NaN out of the decimal text.
    if (!ok || !std::isfinite(d))
        return Num::Bad;
    out = oracleNumberString(d);
    return Num::Ok;
}

Num numberOf(sqlite3_value *v, double &out)
{
    const int t = sqlite3_value_type(v);
    if (isNullish(v))
        return Num::Null;
    if (t == SQLITE_INTEGER) {
        out = double(sqlite3_value_int64(v));
        return Num::Ok;
    }
    if (t == SQLITE_FLOAT) {
        out = sqlite3_value_double(v);
        return Num::Ok;
    }
    std::string d;
    const Num k = decimalOf(v, d);
    // Otherwise out keeps the caller's value, so the returned state has to be checked first.
    if (k == Num::Ok)
        out = QString::fromStdString(d).toDouble();
    return k;
}

size_t cpCount(std::string_view s)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += charBytes(s, i))
        ++n;
    return n;
}

// Walks from the start on each call, so the cost grows with k. In 'añb' character 2 starts at byte
// 3.
size_t cpOffset(std::string_view s, size_t k)
{
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < k; ++n)
        i += charBytes(s, i);
    return std::min(i, s.size());
}

// Only s is raised to upper case, and only its ASCII letters, so token has to be given in upper
// case.
bool startsWithCI(const std::string &s, size_t pos, const char *token)
{
    for (size_t i = 0; token[i]; ++i) {
        if (pos + i >= s.size())
            return false;
        char c = s[pos + i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != token[i])
            return false;
    }
    return true;
}

}   // namespace oraclefn
