#pragma once
// What the SQLite function files share: reading arguments as Oracle does
// and giving results back. Small helpers are inline, as they run per row.
#include "data/utf8text.h"
#include <QDate>
#include <QTime>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace oraclefn {

using Text = std::optional<std::string>;

constexpr double kMaxWidth = 1e7;   // lpad/rpad/chr sanity limit

inline bool isNumberType(int t)
{
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A number's plain decimal text (15 significant digits for REAL).
std::string numText(sqlite3_value *v);

// Null or '' (Oracle has no empty text).
inline bool isNullish(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return true;
    if (t == SQLITE_TEXT || t == SQLITE_BLOB)
        return sqlite3_value_bytes(v) == 0;
    return false;
}

// The Oracle text of a value: numbers in plain decimal, null and '' give nullopt.
Text textOf(sqlite3_value *v);

// The Oracle text of an argument without a copy: a view of SQLite's own text,
// or of a number's text kept here. Null and '' are null. The functions below
// run for every row of an export, so they avoid building strings twice.
class Arg
{
public:
    explicit Arg(sqlite3_value *v)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            m_own = numText(v);
            m_view = m_own;
            break;
        default: {
            const unsigned char *p = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            if (!p || n <= 0)
                return;
            m_view = std::string_view(reinterpret_cast<const char *>(p), size_t(n));
            break;
        }
        }
        m_null = false;
    }
    explicit Arg(std::string_view literal) : m_null(literal.empty()), m_view(literal) {}
    Arg(const Arg &) = delete;
    Arg &operator=(const Arg &) = delete;

    bool null() const { return m_null; }
    std::string_view view() const { return m_view; }

private:
    bool m_null = true;
    std::string m_own;
    std::string_view m_view;
};

inline void resultText(sqlite3_context *ctx, std::string_view s)
{
    if (s.empty())
        sqlite3_result_null(ctx);   // Oracle: '' is null
    else
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

inline void invalidNumber(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
}

// The plain decimal text of a numeric argument (INTEGER, REAL or numeric TEXT).
enum class Num { Null, Ok, Bad };
Num decimalOf(sqlite3_value *v, std::string &out);
Num numberOf(sqlite3_value *v, double &out);

// Characters as the export's writer counts them (data/utf8text.h): a byte
// outside any well-formed sequence is one character.
inline size_t charBytes(std::string_view s, size_t i)
{
    return utf8CharBytes(reinterpret_cast<const unsigned char *>(s.data()) + i, s.size() - i);
}
size_t cpCount(std::string_view s);
// Byte offset where character k (0-based) starts; s.size() past the end.
size_t cpOffset(std::string_view s, size_t k);

bool startsWithCI(const std::string &s, size_t pos, const char *token);

struct OraDate
{
    QDate date;
    QTime time{0, 0, 0};
    bool hasTime = false;
};

// 'YYYY-MM-DD', optionally followed by ' ' or 'T' and HH:MM[:SS[.fff]].
std::optional<OraDate> parseDate(const std::string &s);
std::optional<OraDate> dateArg(sqlite3_value *v);
std::string dateText(const OraDate &d);
// Oracle datetime format model: the common elements, separators and "quoted text".
bool formatDate(const OraDate &d, const std::string &fmt, std::string &out, std::string &err);
// Oracle number format model: FM, 9, 0, ".", "D", ",", "G", leading or trailing S, trailing MI.
bool formatNumber(const std::string &dec, const std::string &fmt, std::string &out, std::string &err);

using SqlFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

// Text: user data of pad 1 = lpad; of trim 1 = left, 2 = right, 3 = both; of case 1 = upper.
void padFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void substrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void lengthFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void instrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void nvlFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void decodeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void concatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void chrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void replaceFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void trimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void caseFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Numbers.
void truncFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void roundFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Dates.
void addMonthsFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void addDaysFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv);

}   // namespace oraclefn
