#include "data/backends/sqlite/sqlite_functions_p.h"
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace oraclefn {

namespace {
// A plain decimal text split into sign, integer digits (no leading zeros,
// "" for 0) and fraction.
struct Decimal
{
    bool neg = false;
    std::string intDigits, frac;
};

Decimal splitDecimal(const std::string &dec)
{
    Decimal r;
    std::string s = dec;
    r.neg = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        s.erase(0, 1);
    const size_t dot = s.find('.');
    r.intDigits = dot == std::string::npos ? s : s.substr(0, dot);
    r.frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    const size_t nz = r.intDigits.find_first_not_of('0');
    r.intDigits = nz == std::string::npos ? std::string() : r.intDigits.substr(nz);
    return r;
}

// Rounds half away from zero to `digits` decimals (negative: to tens,
// hundreds...), on the digits themselves.
void roundDecimal(Decimal &n, long long digits)
{
    std::string all = n.intDigits + n.frac;
    long long point = (long long)n.intDigits.size();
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
    n.intDigits = all.substr(0, size_t(point));
    n.frac = all.substr(size_t(point));
}

void truncDecimal(Decimal &n, long long digits)
{
    if (digits >= 0) {
        if (n.frac.size() > size_t(digits))
            n.frac.resize(size_t(digits));
        return;
    }
    n.frac.clear();
    const size_t k = size_t(-digits);
    if (k >= n.intDigits.size())
        n.intDigits.clear();
    else
        n.intDigits.replace(n.intDigits.size() - k, k, k, '0');
}

// The result of trunc and round: an INTEGER stays INTEGER when it fits, and a
// REAL stays REAL (integer division must not appear where Oracle divides exactly).
void resultDecimal(sqlite3_context *ctx, int type, const Decimal &n)
{
    const bool zero =
        n.intDigits.find_first_not_of('0') == std::string::npos && n.frac.find_first_not_of('0') == std::string::npos;
    std::string txt = (n.neg && !zero ? "-" : "") + (n.intDigits.empty() ? std::string("0") : n.intDigits);
    if (!n.frac.empty())
        txt += '.' + n.frac;
    const char *begin = txt.data(), *end = txt.data() + txt.size();
    if (type == SQLITE_INTEGER) {
        long long v = 0;
        const auto r = std::from_chars(begin, end, v);
        if (r.ec == std::errc() && r.ptr == end)
            return sqlite3_result_int64(ctx, v);
    }
    double d = 0;
    std::from_chars(begin, end, d);
    sqlite3_result_double(ctx, d == 0 ? 0.0 : d);
}

// The optional second argument of trunc and round; false when the result
// (null or an error) is already given.
bool digitsArg(sqlite3_context *ctx, int argc, sqlite3_value **argv, long long &digits)
{
    double digitsD = 0;
    if (argc > 1) {
        const Num k = numberOf(argv[1], digitsD);
        if (k == Num::Bad) {
            invalidNumber(ctx);
            return false;
        }
        if (k == Num::Null) {
            sqlite3_result_null(ctx);
            return false;
        }
    }
    digits = (long long)std::trunc(digitsD);
    return true;
}

// round(x) of a REAL below 10^9: the 15-digit text is within 10^-6 of the
// double, so unless the fraction is that close to a half the binary
// rounding is the decimal one (every line's quantity comes this way).
bool roundRealQuickly(sqlite3_context *ctx, sqlite3_value *x)
{
    const double v = sqlite3_value_double(x);
    const double f = std::fabs(v - std::trunc(v));
    if (std::fabs(v) >= 1e9 || std::fabs(f - 0.5) <= 1e-6)
        return false;
    const double r = std::round(v);
    sqlite3_result_double(ctx, r == 0 ? 0.0 : r);
    return true;
}

// A number format model: FM, 9, 0, ".", "D", ",", "G", leading or trailing S, trailing MI.
struct NumberMask
{
    bool fm = false, leadS = false, trailS = false, trailMI = false, point = false;
    std::string intMask, fracMask;   // ',' marks a group separator
};

bool parseNumberMask(const std::string &fmt, NumberMask &m)
{
    size_t i = 0;
    if (startsWithCI(fmt, i, "FM")) {
        m.fm = true;
        i += 2;
    }
    if (i < fmt.size() && (fmt[i] == 'S' || fmt[i] == 's')) {
        m.leadS = true;
        ++i;
    }
    for (; i < fmt.size(); ++i) {
        const char c = char(std::toupper(static_cast<unsigned char>(fmt[i])));
        if (c == '9' || c == '0') {
            (m.point ? m.fracMask : m.intMask) += c;
        } else if ((c == ',' || c == 'G') && !m.point) {
            m.intMask += ',';
        } else if ((c == '.' || c == 'D') && !m.point) {
            m.point = true;
        } else if (c == 'S' && !m.leadS && i + 1 == fmt.size()) {
            m.trailS = true;
        } else if (startsWithCI(fmt, i, "MI") && i + 2 == fmt.size()) {
            m.trailMI = true;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// The integer digits laid into the mask, right-aligned, with the group
// separators that fall inside the number.
std::string layInteger(const NumberMask &m, const std::string &intDigits)
{
    const size_t firstZero = m.intMask.find('0');
    std::string body(m.intMask.size(), ' ');
    long di = long(intDigits.size()) - 1;
    long leftmost = -1;
    for (long p = long(m.intMask.size()) - 1; p >= 0; --p) {
        if (m.intMask[size_t(p)] == ',')
            continue;
        if (di >= 0)
            body[size_t(p)] = intDigits[size_t(di--)];
        else if (firstZero != std::string::npos && size_t(p) >= firstZero)
            body[size_t(p)] = '0';
        else
            continue;
        leftmost = p;
    }
    for (size_t p = 0; p < m.intMask.size(); ++p)
        if (m.intMask[p] == ',' && leftmost >= 0 && long(p) > leftmost)
            body[p] = ',';
    return body;
}

void addSign(const NumberMask &m, bool neg, std::string &body)
{
    auto insertSign = [&](char sign) {
        size_t p = body.find_first_not_of(' ');
        if (p == std::string::npos)
            p = body.size();
        body.insert(p, 1, sign);
    };
    if (m.leadS)
        insertSign(neg ? '-' : '+');
    else if (m.trailS)
        body += neg ? '-' : '+';
    else if (m.trailMI)
        body += neg ? '-' : ' ';
    else
        insertSign(neg ? '-' : ' ');
    if (m.fm) {
        const size_t a = body.find_first_not_of(' ');
        body = a == std::string::npos ? std::string() : body.substr(a);
        while (!body.empty() && body.back() == ' ')
            body.pop_back();
    }
}
}

bool formatNumber(const std::string &dec, const std::string &fmt, std::string &out, std::string &err)
{
    NumberMask m;
    if (!parseNumberMask(fmt, m)) {
        err = "ORA-01481: invalid number format model: " + fmt;
        return false;
    }
    Decimal n = splitDecimal(dec);
    const size_t nFrac = m.fracMask.size();
    roundDecimal(n, (long long)nFrac);
    n.frac.append(nFrac - n.frac.size(), '0');
    if (n.intDigits.empty() && n.frac.find_first_not_of('0') == std::string::npos)
        n.neg = false;
    const size_t nInt = size_t(std::count_if(m.intMask.begin(), m.intMask.end(), [](char c) { return c != ','; }));
    if (n.intDigits.size() > nInt) {
        const size_t width = m.intMask.size() + (m.point ? 1 + nFrac : 0) + (m.fm ? 0 : 1);
        out.assign(std::max<size_t>(width, 1), '#');
        return true;
    }
    if (n.intDigits.empty() && nFrac == 0 && nInt > 0)
        n.intDigits.assign(1, '0');
    std::string body = layInteger(m, n.intDigits);
    if (m.point) {
        std::string f = n.frac;
        if (m.fm)
            while (!f.empty() && m.fracMask[f.size() - 1] == '9' && f.back() == '0')
                f.pop_back();
        body += '.' + f;
    }
    addSign(m, n.neg, body);
    out = body;
    return true;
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
    long long digits = 0;
    if (!digitsArg(ctx, argc, argv, digits))
        return;
    if (t == SQLITE_INTEGER && digits >= 0)
        return sqlite3_result_value(ctx, argv[0]);
    std::string dec;
    if (decimalOf(argv[0], dec) != Num::Ok)
        return invalidNumber(ctx);
    // Truncate the decimal text (15 significant digits for REAL), so 1.15 stays 1.15.
    Decimal n = splitDecimal(dec);
    truncDecimal(n, digits);
    resultDecimal(ctx, t, n);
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
    long long digits = 0;
    if (!digitsArg(ctx, argc, argv, digits))
        return;
    if (t == SQLITE_INTEGER && digits >= 0)
        return sqlite3_result_value(ctx, argv[0]);
    if (t == SQLITE_FLOAT && digits == 0 && roundRealQuickly(ctx, argv[0]))
        return;
    std::string dec;
    if (decimalOf(argv[0], dec) != Num::Ok)
        return invalidNumber(ctx);
    Decimal n = splitDecimal(dec);
    roundDecimal(n, digits);
    resultDecimal(ctx, t, n);
}

}   // namespace oraclefn
