#include "data/backends/sqlite/sqlite_functions.h"
#include "data/numbertext.h"
#include "data/utf8text.h"
#include <QDate>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringDecoder>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdint>
#include <vector>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Text = std::optional<std::string>;

constexpr double kMaxWidth = 1e7;   // lpad/rpad/chr sanity limit

// ---------------------------------------------------------------- values

bool isNumberType(int t) { return t == SQLITE_INTEGER || t == SQLITE_FLOAT; }

std::string numText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return std::to_string(sqlite3_value_int64(v));
    return oracleNumberString(sqlite3_value_double(v));
}

// Null or '' (Oracle has no empty text).
bool isNullish(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return true;
    if (t == SQLITE_TEXT || t == SQLITE_BLOB)
        return sqlite3_value_bytes(v) == 0;
    return false;
}

// The Oracle text of a value: numbers in plain decimal, null and '' give nullopt.
Text textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return numText(v);
    default: {
        const unsigned char *p = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        if (!p || n <= 0)
            return std::nullopt;
        return std::string(reinterpret_cast<const char *>(p), size_t(n));
    }
    }
}

// The Oracle text of an argument without a copy: a view of SQLite's own text,
// or of a number's text kept here. Null and '' are null. The functions below
// run for every row of an export, so they avoid building strings twice.
class Arg
{
public:
    explicit Arg(sqlite3_value *v)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return;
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

void resultText(sqlite3_context *ctx, std::string_view s)
{
    if (s.empty())
        sqlite3_result_null(ctx);   // Oracle: '' is null
    else
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void invalidNumber(sqlite3_context *ctx) { sqlite3_result_error(ctx, "ORA-01722: invalid number", -1); }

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
    return digits > 0;
}

// The plain decimal text of a numeric argument (INTEGER, REAL or numeric TEXT).
enum class Num { Null, Ok, Bad };
Num decimalOf(sqlite3_value *v, std::string &out)
{
    const int t = sqlite3_value_type(v);
    if (isNullish(v))
        return Num::Null;
    if (isNumberType(t)) {
        out = numText(v);
        return Num::Ok;
    }
    if (t != SQLITE_TEXT)
        return Num::Bad;
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                         sqlite3_value_bytes(v)).trimmed();
    if (isPlainDecimal(s.toStdString())) {
        out = normalizeDecimalText(s).toStdString();
        return Num::Ok;
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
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
    if (k == Num::Ok)
        out = QString::fromStdString(d).toDouble();
    return k;
}

// ---------------------------------------------------------------- UTF-8

// Characters as the export's writer counts them (data/utf8text.h): a byte
// outside any well-formed sequence is one character.
size_t charBytes(std::string_view s, size_t i)
{
    return utf8CharBytes(reinterpret_cast<const unsigned char *>(s.data()) + i, s.size() - i);
}

size_t cpCount(std::string_view s)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += charBytes(s, i))
        ++n;
    return n;
}

// Byte offset where character k (0-based) starts; s.size() past the end.
size_t cpOffset(std::string_view s, size_t k)
{
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < k; ++n)
        i += charBytes(s, i);
    return std::min(i, s.size());
}

std::vector<std::string> codePoints(const std::string &s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = charBytes(s, i);
        out.emplace_back(s, i, n);
        i += n;
    }
    return out;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// ---------------------------------------------------------------- dates

struct OraDate
{
    QDate date;
    QTime time{0, 0, 0};
    bool hasTime = false;
};

bool digitsAt(const std::string &s, size_t pos, size_t n, int &value)
{
    if (pos + n > s.size())
        return false;
    value = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// 'YYYY-MM-DD', optionally followed by ' ' or 'T' and HH:MM[:SS[.fff]].
std::optional<OraDate> parseDate(const std::string &s)
{
    int y, mo, d;
    if (s.size() < 10 || !digitsAt(s, 0, 4, y) || s[4] != '-' || !digitsAt(s, 5, 2, mo) || s[7] != '-'
        || !digitsAt(s, 8, 2, d))
        return std::nullopt;
    OraDate r;
    r.date = QDate(y, mo, d);
    if (!r.date.isValid())
        return std::nullopt;
    if (s.size() == 10)
        return r;
    int h, mi, sec = 0;
    if ((s[10] != ' ' && s[10] != 'T') || !digitsAt(s, 11, 2, h) || s.size() < 16 || s[13] != ':'
        || !digitsAt(s, 14, 2, mi))
        return std::nullopt;
    size_t pos = 16;
    if (pos < s.size() && s[pos] == ':') {
        if (!digitsAt(s, 17, 2, sec))
            return std::nullopt;
        pos = 19;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
                ++pos;   // fractions of a second are dropped, as in an Oracle DATE
        }
    }
    if (pos < s.size() && s[pos] == 'Z')
        ++pos;
    if (pos != s.size() || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    r.time = QTime(h, mi, sec);
    r.hasTime = true;
    return r;
}

std::optional<OraDate> dateArg(sqlite3_value *v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return parseDate(std::string(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                 size_t(sqlite3_value_bytes(v))));
}

std::string dateText(const OraDate &d)
{
    const QString s = d.hasTime
        ? d.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + d.time.toString(QStringLiteral("HH:mm:ss"))
        : d.date.toString(QStringLiteral("yyyy-MM-dd"));
    return s.toStdString();
}

void notADate(sqlite3_context *ctx) { sqlite3_result_error(ctx, "ORA-01858: not a valid date text (expected YYYY-MM-DD[ HH:MI:SS])", -1); }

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

std::string zeroPad(long long v, int width, bool fm)
{
    std::string s = std::to_string(v);
    if (!fm && int(s.size()) < width)
        s.insert(0, size_t(width - int(s.size())), '0');
    return s;
}

// Name case follows the format: "MON" -> "JAN", "Mon" -> "Jan", "mon" -> "jan".
std::string nameCase(const std::string &name, const std::string &fmt, size_t pos, bool padTo9, bool fm)
{
    const bool firstUpper = fmt[pos] >= 'A' && fmt[pos] <= 'Z';
    const bool secondUpper = pos + 1 < fmt.size() && fmt[pos + 1] >= 'A' && fmt[pos + 1] <= 'Z';
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        const bool up = firstUpper && (i == 0 || secondUpper);
        out[i] = up ? char(std::toupper(static_cast<unsigned char>(out[i])))
                    : char(std::tolower(static_cast<unsigned char>(out[i])));
    }
    if (padTo9 && !fm && out.size() < 9)
        out.append(9 - out.size(), ' ');
    return out;
}

// Oracle datetime format model: the common elements, separators and "quoted text".
bool formatDate(const OraDate &d, const std::string &fmt, std::string &out, std::string &err)
{
    static const char *const months[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                         "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    static const char *const days[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    const int y = d.date.year(), mo = d.date.month(), dd = d.date.day();
    const int h = d.time.hour(), mi = d.time.minute(), s = d.time.second();
    const int dow = d.date.dayOfWeek() % 7;   // 0 = Sunday
    bool fm = false;
    out.clear();
    size_t i = 0;
    auto take = [&](const char *token) {
        if (!startsWithCI(fmt, i, token))
            return false;
        return true;
    };
    while (i < fmt.size()) {
        const char c = fmt[i];
        if (c == '"') {
            const size_t end = fmt.find('"', i + 1);
            if (end == std::string::npos) {
                err = "ORA-01821: date format not recognized (unterminated quote)";
                return false;
            }
            out += fmt.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (!std::isalnum(static_cast<unsigned char>(c))) {
            out += c;
            ++i;
        } else if (take("FM")) {
            fm = !fm;
            i += 2;
        } else if (take("SSSSS")) {
            out += zeroPad(h * 3600 + mi * 60 + s, 5, fm);
            i += 5;
        } else if (take("SYYYY")) {
            out += (y < 0 ? "-" : (fm ? "" : " ")) + zeroPad(std::abs(y), 4, fm);
            i += 5;
        } else if (take("YYYY") || take("RRRR")) {
            out += zeroPad(y, 4, fm);
            i += 4;
        } else if (take("YYY")) {
            out += zeroPad(y % 1000, 3, fm);
            i += 3;
        } else if (take("YY") || take("RR")) {
            out += zeroPad(y % 100, 2, fm);
            i += 2;
        } else if (take("Y")) {
            out += zeroPad(y % 10, 1, fm);
            i += 1;
        } else if (take("MONTH")) {
            out += nameCase(months[mo - 1], fmt, i, true, fm);
            i += 5;
        } else if (take("MON")) {
            out += nameCase(std::string(months[mo - 1]).substr(0, 3), fmt, i, false, fm);
            i += 3;
        } else if (take("MM")) {
            out += zeroPad(mo, 2, fm);
            i += 2;
        } else if (take("MI")) {
            out += zeroPad(mi, 2, fm);
            i += 2;
        } else if (take("DAY")) {
            out += nameCase(days[dow], fmt, i, true, fm);
            i += 3;
        } else if (take("DDD")) {
            out += zeroPad(d.date.dayOfYear(), 3, fm);
            i += 3;
        } else if (take("DD")) {
            out += zeroPad(dd, 2, fm);
            i += 2;
        } else if (take("DY")) {
            out += nameCase(std::string(days[dow]).substr(0, 3), fmt, i, false, fm);
            i += 2;
        } else if (take("D")) {
            out += std::to_string(dow + 1);
            i += 1;
        } else if (take("HH24")) {
            out += zeroPad(h, 2, fm);
            i += 4;
        } else if (take("HH12") || take("HH")) {
            out += zeroPad(h % 12 == 0 ? 12 : h % 12, 2, fm);
            i += take("HH12") ? 4 : 2;
        } else if (take("SS")) {
            out += zeroPad(s, 2, fm);
            i += 2;
        } else if (take("A.M.") || take("P.M.")) {
            out += nameCase(h < 12 ? "A.M." : "P.M.", fmt, i, false, true);
            i += 4;
        } else if (take("AM") || take("PM")) {
            out += nameCase(h < 12 ? "AM" : "PM", fmt, i, false, true);
            i += 2;
        } else if (take("Q")) {
            out += std::to_string((mo - 1) / 3 + 1);
            i += 1;
        } else if (take("J")) {
            out += zeroPad(d.date.toJulianDay(), 7, fm);
            i += 1;
        } else {
            err = "ORA-01821: date format not recognized: " + fmt.substr(i);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- number format

// Splits a plain decimal text into sign, integer digits (no leading zeros, "" for 0) and fraction.
void splitDecimal(const std::string &dec, bool &neg, std::string &intDigits, std::string &frac)
{
    std::string s = dec;
    neg = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        s.erase(0, 1);
    const size_t dot = s.find('.');
    intDigits = dot == std::string::npos ? s : s.substr(0, dot);
    frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    const size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

// Oracle number format model: FM, 9, 0, ".", "D", ",", "G", leading or trailing S, trailing MI.
bool formatNumber(const std::string &dec, const std::string &fmt, std::string &out, std::string &err)
{
    size_t i = 0;
    bool fm = false, leadS = false, trailS = false, trailMI = false, point = false;
    std::string intMask, fracMask;
    if (startsWithCI(fmt, i, "FM")) {
        fm = true;
        i += 2;
    }
    if (i < fmt.size() && (fmt[i] == 'S' || fmt[i] == 's')) {
        leadS = true;
        ++i;
    }
    for (; i < fmt.size(); ++i) {
        const char c = char(std::toupper(static_cast<unsigned char>(fmt[i])));
        if (c == '9' || c == '0') {
            (point ? fracMask : intMask) += c;
        } else if ((c == ',' || c == 'G') && !point) {
            intMask += ',';
        } else if ((c == '.' || c == 'D') && !point) {
            point = true;
        } else if (c == 'S' && !leadS && i + 1 == fmt.size()) {
            trailS = true;
        } else if (startsWithCI(fmt, i, "MI") && i + 2 == fmt.size()) {
            trailMI = true;
            ++i;
        } else {
            err = "ORA-01481: invalid number format model: " + fmt;
            return false;
        }
    }
    bool neg;
    std::string intDigits, frac;
    splitDecimal(dec, neg, intDigits, frac);

    // Round half away from zero to the mask's decimals.
    const size_t nFrac = fracMask.size();
    const bool roundUp = frac.size() > nFrac && frac[nFrac] >= '5';
    frac = frac.substr(0, std::min(frac.size(), nFrac));
    frac.append(nFrac - frac.size(), '0');
    if (roundUp) {
        std::string all = intDigits + frac;
        int k = int(all.size()) - 1;
        while (k >= 0 && all[size_t(k)] == '9')
            all[size_t(k--)] = '0';
        if (k < 0)
            all.insert(0, 1, '1');
        else
            ++all[size_t(k)];
        intDigits = all.substr(0, all.size() - nFrac);
        frac = all.substr(all.size() - nFrac);
    }
    if (intDigits.empty() && frac.find_first_not_of('0') == std::string::npos)
        neg = false;

    size_t nInt = 0;
    for (char c : intMask)
        if (c != ',')
            ++nInt;
    const size_t width = intMask.size() + (point ? 1 + nFrac : 0) + (fm ? 0 : 1);
    if (intDigits.size() > nInt) {
        out.assign(std::max<size_t>(width, 1), '#');
        return true;
    }
    if (intDigits.empty() && nFrac == 0 && nInt > 0)
        intDigits = "0";
    const size_t firstZero = intMask.find('0');
    std::string body(intMask.size(), ' ');
    long di = long(intDigits.size()) - 1;
    long leftmost = -1;
    for (long p = long(intMask.size()) - 1; p >= 0; --p) {
        if (intMask[size_t(p)] == ',')
            continue;
        if (di >= 0)
            body[size_t(p)] = intDigits[size_t(di--)];
        else if (firstZero != std::string::npos && size_t(p) >= firstZero)
            body[size_t(p)] = '0';
        else
            continue;
        leftmost = p;
    }
    for (size_t p = 0; p < intMask.size(); ++p)
        if (intMask[p] == ',' && leftmost >= 0 && long(p) > leftmost)
            body[p] = ',';
    if (point) {
        std::string f = frac;
        if (fm)
            while (!f.empty() && fracMask[f.size() - 1] == '9' && f.back() == '0')
                f.pop_back();
        body += '.' + f;
    }
    auto insertSign = [&](char sign) {
        size_t p = body.find_first_not_of(' ');
        if (p == std::string::npos)
            p = body.size();
        body.insert(p, 1, sign);
    };
    if (leadS)
        insertSign(neg ? '-' : '+');
    else if (trailS)
        body += neg ? '-' : '+';
    else if (trailMI)
        body += neg ? '-' : ' ';
    else
        insertSign(neg ? '-' : ' ');
    if (fm) {
        const size_t a = body.find_first_not_of(' ');
        body = a == std::string::npos ? std::string() : body.substr(a);
        while (!body.empty() && body.back() == ' ')
            body.pop_back();
    }
    out = body;
    return true;
}

// ---------------------------------------------------------------- functions

void padFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const bool left = sqlite3_user_data(ctx) != nullptr;
    double nd = 0;
    const Num k = numberOf(argv[1], nd);
    if (k == Num::Bad)
        return invalidNumber(ctx);
    const Arg x(argv[0]);
    const Arg pad = argc > 2 ? Arg(argv[2]) : Arg(std::string_view(" "));
    if (x.null() || k == Num::Null || pad.null())
        return sqlite3_result_null(ctx);
    const double nt = std::trunc(nd);
    if (nt < 1)
        return sqlite3_result_null(ctx);
    if (nt > kMaxWidth)
        return sqlite3_result_error(ctx, "lpad/rpad: width too large", -1);
    const size_t n = size_t(nt);
    const std::string_view text = x.view(), fill = pad.view();
    const size_t len = cpCount(text);
    if (len >= n)
        return resultText(ctx, text.substr(0, cpOffset(text, n)));
    size_t need = n - len;
    const size_t fillLen = cpCount(fill);
    std::string out;
    out.reserve(text.size() + need * std::max<size_t>(1, fill.size() / fillLen) + 4);
    if (!left)
        out += text;
    for (; need >= fillLen; need -= fillLen)
        out += fill;
    out += fill.substr(0, cpOffset(fill, need));
    if (left)
        out += text;
    resultText(ctx, out);
}

void substrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    double sd = 0, ld = 0;
    const Num ks = numberOf(argv[1], sd);
    const Num kl = argc > 2 ? numberOf(argv[2], ld) : Num::Ok;
    if (ks == Num::Bad || kl == Num::Bad)
        return invalidNumber(ctx);
    const Arg x(argv[0]);
    if (x.null() || ks == Num::Null || kl == Num::Null)
        return sqlite3_result_null(ctx);
    const std::string_view text = x.view();
    const double len = double(cpCount(text));
    double start = std::trunc(sd);
    if (start == 0)
        start = 1;
    else if (start < 0)
        start = len + start + 1;
    if (start < 1 || start > len)
        return sqlite3_result_null(ctx);
    double count = len - start + 1;
    if (argc > 2) {
        const double l = std::trunc(ld);
        if (l < 1)
            return sqlite3_result_null(ctx);
        count = std::min(count, l);
    }
    const size_t a = cpOffset(text, size_t(start - 1));
    const size_t b = cpOffset(text, size_t(start - 1 + count));
    resultText(ctx, text.substr(a, b - a));
}

void lengthFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNullish(argv[0]))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
        return sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    sqlite3_result_int64(ctx, sqlite3_int64(cpCount(*textOf(argv[0]))));
}

// Oracle's instr(text, search): the character position of the first match, 0
// when none; SQLite's own would count characters another way.
void instrFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Arg x(argv[0]), search(argv[1]);
    if (x.null() || search.null())
        return sqlite3_result_null(ctx);
    const std::string_view text = x.view(), what = search.view();
    sqlite3_int64 position = 1;
    for (size_t i = 0; i + what.size() <= text.size(); i += charBytes(text, i), ++position)
        if (text.compare(i, what.size(), what) == 0)
            return sqlite3_result_int64(ctx, position);
    sqlite3_result_int64(ctx, 0);
}

void resultValueOrNull(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNullish(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, v);
}

void nvlFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValueOrNull(ctx, isNullish(argv[0]) ? argv[1] : argv[0]);
}

bool sameValue(sqlite3_value *a, sqlite3_value *b)
{
    const bool an = isNullish(a), bn = isNullish(b);
    if (an || bn)
        return an && bn;
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    if (isNumberType(ta) || isNumberType(tb)) {
        // Oracle compares a number with a text by turning the text into a number.
        std::string da, db;
        if (decimalOf(a, da) != Num::Ok || decimalOf(b, db) != Num::Ok)
            return false;
        return da == db;
    }
    return *textOf(a) == *textOf(b);
}

void decodeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3)
        return sqlite3_result_error(ctx, "decode: at least 3 arguments", -1);
    const int pairs = (argc - 1) / 2;
    for (int p = 0; p < pairs; ++p)
        if (sameValue(argv[0], argv[1 + 2 * p]))
            return resultValueOrNull(ctx, argv[2 + 2 * p]);
    if ((argc - 1) % 2 == 1)
        return resultValueOrNull(ctx, argv[argc - 1]);
    sqlite3_result_null(ctx);
}

void toCharFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNullish(argv[0]))
        return sqlite3_result_null(ctx);
    const int t = sqlite3_value_type(argv[0]);
    if (argc == 1)
        return resultText(ctx, *textOf(argv[0]));
    const Text fmt = textOf(argv[1]);
    if (!fmt)
        return sqlite3_result_null(ctx);
    std::string out, err;
    bool ok;
    if (isNumberType(t)) {
        ok = formatNumber(numText(argv[0]), *fmt, out, err);
    } else if (const auto d = dateArg(argv[0])) {
        ok = formatDate(*d, *fmt, out, err);
    } else {
        std::string dec;
        if (decimalOf(argv[0], dec) != Num::Ok)
            return invalidNumber(ctx);
        ok = formatNumber(dec, *fmt, out, err);
    }
    if (!ok)
        return sqlite3_result_error(ctx, err.c_str(), -1);
    resultText(ctx, out);
}

void truncFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNullish(argv[0]))
        return sqlite3_result_null(ctx);
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_TEXT) {
        if (auto d = dateArg(argv[0])) {
            if (argc > 1)
                return sqlite3_result_error(ctx, "trunc(date, format) is not supported", -1);
            d->hasTime = false;
            return resultText(ctx, dateText(*d));
        }
    }
    double digitsD = 0;
    if (argc > 1) {
        const Num k = numberOf(argv[1], digitsD);
        if (k == Num::Bad)
            return invalidNumber(ctx);
        if (k == Num::Null)
            return sqlite3_result_null(ctx);
    }
    const long long digits = (long long)std::trunc(digitsD);
    if (t == SQLITE_INTEGER && digits >= 0)
        return sqlite3_result_value(ctx, argv[0]);
    std::string dec;
    if (decimalOf(argv[0], dec) != Num::Ok)
        return invalidNumber(ctx);
    // Truncate the decimal text (15 significant digits for REAL), so 1.15 stays 1.15.
    bool neg;
    std::string intDigits, frac;
    splitDecimal(dec, neg, intDigits, frac);
    if (digits >= 0) {
        if (frac.size() > size_t(digits))
            frac.resize(size_t(digits));
    } else {
        frac.clear();
        const size_t k = size_t(-digits);
        if (k >= intDigits.size())
            intDigits.clear();
        else
            intDigits.replace(intDigits.size() - k, k, k, '0');
    }
    std::string txt = (neg ? "-" : "") + (intDigits.empty() ? std::string("0") : intDigits);
    if (!frac.empty())
        txt += '.' + frac;
    const char *begin = txt.data(), *end = txt.data() + txt.size();
    if (t == SQLITE_INTEGER) {
        long long v = 0;
        const auto r = std::from_chars(begin, end, v);
        if (r.ec == std::errc() && r.ptr == end)
            return sqlite3_result_int64(ctx, v);
    }
    // A REAL stays REAL (integer division must not appear where Oracle divides exactly).
    double d = 0;
    std::from_chars(begin, end, d);
    sqlite3_result_double(ctx, d == 0 ? 0.0 : d);
}

// Oracle's round(n[, d]) on numbers: decimal, half away from zero, on the
// number's decimal text (15 significant digits for REAL), so 2.12345 * 10000
// gives 21235 and not the 21234 that binary 21234.4999... would.
void roundFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNullish(argv[0]))
        return sqlite3_result_null(ctx);
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_TEXT && dateArg(argv[0]))
        return sqlite3_result_error(ctx, "round(date) is not supported", -1);
    double digitsD = 0;
    if (argc > 1) {
        const Num k = numberOf(argv[1], digitsD);
        if (k == Num::Bad)
            return invalidNumber(ctx);
        if (k == Num::Null)
            return sqlite3_result_null(ctx);
    }
    const long long digits = (long long)std::trunc(digitsD);
    if (t == SQLITE_INTEGER && digits >= 0)
        return sqlite3_result_value(ctx, argv[0]);
    if (t == SQLITE_FLOAT && digits == 0) {
        // Below 10^9 the 15-digit text is within 10^-6 of the double, so
        // unless the fraction is that close to a half the binary rounding
        // is the decimal one (every line's quantity comes this way).
        const double v = sqlite3_value_double(argv[0]);
        const double f = std::fabs(v - std::trunc(v));
        if (std::fabs(v) < 1e9 && std::fabs(f - 0.5) > 1e-6) {
            const double r = std::round(v);
            return sqlite3_result_double(ctx, r == 0 ? 0.0 : r);
        }
    }
    std::string dec;
    if (decimalOf(argv[0], dec) != Num::Ok)
        return invalidNumber(ctx);
    bool neg;
    std::string intDigits, frac;
    splitDecimal(dec, neg, intDigits, frac);
    std::string all = intDigits + frac;
    long long point = (long long)intDigits.size();
    const long long keep = point + digits;   // digits kept, counted from the first
    if (keep < (long long)all.size()) {
        const bool up = keep >= 0 && all[size_t(keep)] >= '5';
        all.resize(size_t(std::max(keep, 0LL)));
        if (up) {
            long long i = (long long)all.size() - 1;
            for (; i >= 0 && all[size_t(i)] == '9'; --i)
                all[size_t(i)] = '0';
            if (i < 0) {
                all.insert(all.begin(), '1');
                ++point;
            } else {
                ++all[size_t(i)];
            }
        }
        if ((long long)all.size() < point)
            all.append(size_t(point - (long long)all.size()), '0');
    }
    intDigits = all.substr(0, size_t(point));
    frac = all.substr(size_t(point));
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    const bool zero = intDigits.find_first_not_of('0') == std::string::npos && frac.empty();
    std::string txt = (neg && !zero ? "-" : "") + (intDigits.empty() ? std::string("0") : intDigits);
    if (!frac.empty())
        txt += '.' + frac;
    const char *begin = txt.data(), *end = txt.data() + txt.size();
    if (t == SQLITE_INTEGER) {
        long long v = 0;
        const auto r = std::from_chars(begin, end, v);
        if (r.ec == std::errc() && r.ptr == end)
            return sqlite3_result_int64(ctx, v);
    }
    // A REAL stays REAL, as in trunc.
    double d = 0;
    std::from_chars(begin, end, d);
    sqlite3_result_double(ctx, d == 0 ? 0.0 : d);
}

void addMonthsFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double nd = 0;
    const Num k = numberOf(argv[1], nd);
    if (k == Num::Bad)
        return invalidNumber(ctx);
    if (isNullish(argv[0]) || k == Num::Null)
        return sqlite3_result_null(ctx);
    auto d = dateArg(argv[0]);
    if (!d)
        return notADate(ctx);
    const long long n = (long long)std::trunc(nd);
    const int y = d->date.year(), m = d->date.month(), day = d->date.day();
    const long long total = (long long)y * 12 + (m - 1) + n;
    const int ty = int(total >= 0 ? total / 12 : (total - 11) / 12);
    const int tm = int(total - (long long)ty * 12) + 1;
    const int last = QDate(ty, tm, 1).daysInMonth();
    const int td = day == d->date.daysInMonth() ? last : std::min(day, last);
    d->date = QDate(ty, tm, td);
    if (!d->date.isValid())
        return notADate(ctx);
    resultText(ctx, dateText(*d));
}

void addDaysFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double nd = 0;
    const Num k = numberOf(argv[1], nd);
    if (k == Num::Bad)
        return invalidNumber(ctx);
    if (isNullish(argv[0]) || k == Num::Null)
        return sqlite3_result_null(ctx);
    auto d = dateArg(argv[0]);
    if (!d)
        return notADate(ctx);
    const QDateTime dt = QDateTime(d->date, d->time, Qt::UTC).addMSecs(qint64(std::llround(nd * 86400000.0)));
    d->date = dt.date();
    // A date stays a date (the day of d + n, as PostgreSQL's date version); a date-time keeps its time.
    if (d->hasTime)
        d->time = QTime(dt.time().hour(), dt.time().minute(), dt.time().second());
    resultText(ctx, dateText(*d));
}

void concatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2)
        return sqlite3_result_error(ctx, "concat: at least 2 arguments", -1);
    std::string out;
    for (int i = 0; i < argc; ++i) {
        const Arg t(argv[i]);
        out += t.view();
    }
    resultText(ctx, out);
}

void chrFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double nd = 0;
    const Num k = numberOf(argv[0], nd);
    if (k == Num::Bad)
        return invalidNumber(ctx);
    if (k == Num::Null)
        return sqlite3_result_null(ctx);
    const double n = std::trunc(nd);
    if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        return sqlite3_result_error(ctx, "chr: invalid character code", -1);
    std::string out;
    appendUtf8(out, char32_t(n));
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

void replaceFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Arg x(argv[0]);
    if (x.null())
        return sqlite3_result_null(ctx);
    const Arg search(argv[1]);
    if (search.null())
        return resultText(ctx, x.view());
    const Arg repl = argc > 2 ? Arg(argv[2]) : Arg(std::string_view());
    const std::string_view text = x.view(), what = search.view();
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t hit = text.find(what, pos);
        if (hit == std::string_view::npos)
            break;
        out += text.substr(pos, hit - pos);
        out += repl.view();
        pos = hit + what.size();
    }
    out += text.substr(pos);
    resultText(ctx, out);
}

// trim / ltrim / rtrim; user data: 1 = left, 2 = right, 3 = both.
void trimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int mode = int(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    const Text x = textOf(argv[0]);
    const Text set = argc > 1 ? textOf(argv[1]) : Text(std::string(" "));
    if (!x || !set)
        return sqlite3_result_null(ctx);
    const std::vector<std::string> cps = codePoints(*x);
    const std::vector<std::string> setCps = codePoints(*set);
    auto inSet = [&](const std::string &c) { return std::find(setCps.begin(), setCps.end(), c) != setCps.end(); };
    size_t a = 0, b = cps.size();
    if (mode & 1)
        while (a < b && inSet(cps[a]))
            ++a;
    if (mode & 2)
        while (b > a && inSet(cps[b - 1]))
            --b;
    std::string out;
    for (size_t i = a; i < b; ++i)
        out += cps[i];
    resultText(ctx, out);
}

void caseFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const Text x = textOf(argv[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    // A leading U+FEFF stays; a byte outside UTF-8 becomes one U+FFFD, as in the export.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QString s = decode(QByteArrayView(x->data(), qsizetype(x->size())));
    resultText(ctx, (upper ? s.toUpper() : s.toLower()).toStdString());
}

// ---------------------------------------------------------------- server clock

struct ClockState
{
    sqlite3 *db = nullptr;
    QDateTime fixed;
};

QMutex &clockMutex()
{
    static QMutex m;
    return m;
}

QHash<sqlite3 *, ClockState *> &clockStates()
{
    static QHash<sqlite3 *, ClockState *> h;
    return h;
}

void destroyClockState(void *p)
{
    auto *state = static_cast<ClockState *>(p);
    {
        QMutexLocker lock(&clockMutex());
        auto &h = clockStates();
        auto it = h.find(state->db);
        if (it != h.end() && it.value() == state)
            h.erase(it);
    }
    delete state;
}

void serverNowFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *state = static_cast<ClockState *>(sqlite3_user_data(ctx));
    QDateTime now;
    {
        QMutexLocker lock(&clockMutex());
        now = state->fixed;
    }
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    resultText(ctx, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
}

void reg(sqlite3 *db, const char *name, int nArg, void (*fn)(sqlite3_context *, int, sqlite3_value **),
         void *userData = nullptr)
{
    sqlite3_create_function_v2(db, name, nArg, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, userData,
                               fn, nullptr, nullptr, nullptr);
}

} // namespace

void registerOracleFunctions(sqlite3 *db)
{
    if (!db)
        return;
    void *const yes = reinterpret_cast<void *>(1);
    for (int n : {2, 3}) {
        reg(db, "lpad", n, padFunc, yes);
        reg(db, "rpad", n, padFunc, nullptr);
        reg(db, "substr", n, substrFunc);
        reg(db, "replace", n, replaceFunc);
    }
    reg(db, "length", 1, lengthFunc);
    reg(db, "instr", 2, instrFunc);
    reg(db, "nvl", 2, nvlFunc);
    reg(db, "decode", -1, decodeFunc);
    reg(db, "to_char", 1, toCharFunc);
    reg(db, "to_char", 2, toCharFunc);
    reg(db, "trunc", 1, truncFunc);
    reg(db, "trunc", 2, truncFunc);
    // Replaces SQLite's own round, which rounds the binary double.
    reg(db, "round", 1, roundFunc);
    reg(db, "round", 2, roundFunc);
    reg(db, "add_months", 2, addMonthsFunc);
    reg(db, "add_days", 2, addDaysFunc);
    reg(db, "concat", -1, concatFunc);
    reg(db, "chr", 1, chrFunc);
    reg(db, "trim", 1, trimFunc, reinterpret_cast<void *>(intptr_t(3)));
    for (int n : {1, 2}) {
        reg(db, "ltrim", n, trimFunc, reinterpret_cast<void *>(intptr_t(1)));
        reg(db, "rtrim", n, trimFunc, reinterpret_cast<void *>(intptr_t(2)));
    }
    reg(db, "upper", 1, caseFunc, yes);
    reg(db, "lower", 1, caseFunc, nullptr);

    auto *state = new ClockState;
    state->db = db;
    {
        QMutexLocker lock(&clockMutex());
        auto &h = clockStates();
        if (ClockState *old = h.value(db))
            state->fixed = old->fixed;   // re-registration keeps a fixed clock
        h.insert(db, state);
    }
    // Not deterministic: the clock moves. The destructor runs when the connection closes.
    sqlite3_create_function_v2(db, "server_now", 0, SQLITE_UTF8, state, serverNowFunc, nullptr, nullptr,
                               destroyClockState);
}

void setSqliteServerClock(sqlite3 *db, const QDateTime &clock)
{
    QMutexLocker lock(&clockMutex());
    if (ClockState *state = clockStates().value(db))
        state->fixed = clock;
}

void createSqliteDual(sqlite3 *db)
{
    if (!db)
        return;
    sqlite3_exec(db, "CREATE TEMP VIEW IF NOT EXISTS dual AS SELECT 'X' AS DUMMY", nullptr, nullptr, nullptr);
}
