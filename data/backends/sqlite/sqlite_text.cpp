/*
 * Implements the text callbacks for padding, cutting, searching, replacing, trimming and case
 * mapping, and also nvl and decode, which pass on values of other types too. Arguments are mostly
 * read as Arg or Text, where null and '' are the same, and text results mostly leave through
 * resultText, which turns an empty one back into null. Positions and widths count characters;
 * cpCount and cpOffset translate between them and byte offsets. The pad, trim and case callbacks
 * each serve several SQL names and tell them apart by the user data given at registration.
 */
#include "data/backends/sqlite/sqlite_functions_p.h"
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace oraclefn {

namespace {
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

// Expects a code point already checked by the caller: at most 0x10FFFF and no surrogate. For
// example 0xE9 takes the two-byte branch and gives 0xC3 0xA9.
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

// Hands on the value itself rather than its text, so an INTEGER or REAL keeps its type.
void resultValueOrNull(sqlite3_context *ctx, sqlite3_value *v)
{
    if (isNullish(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, v);
}

// The equality decode uses. Unlike SQL's =, two nulls match, and '' counts as null here.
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
        // A text that is no number simply does not match; it raises no error. The texts are
        // compared as strings, which relies on decimalOf spelling equal numbers alike.
        if (decimalOf(a, da) != Num::Ok || decimalOf(b, db) != Num::Ok)
            return false;
        return da == db;
    }
    return *textOf(a) == *textOf(b);
}
}

void padFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const bool left = sqlite3_user_data(ctx) != nullptr;
    double nd = 0;
    const Num k = numberOf(argv[1], nd);
    // Checked before the nulls, so a width that is no number is an error even when the text is
    // null.
    if (k == Num::Bad)
        return invalidNumber(ctx);
    const Arg x(argv[0]);
    // Arg can be neither copied nor moved, since its view may point into its own string. Both
    // branches therefore construct the object in place.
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
    // Text that is already long enough is cut to its first n characters, for lpad as well as rpad.
    if (len >= n)
        return resultText(ctx, text.substr(0, cpOffset(text, n)));
    size_t need = n - len;
    // At least 1, because an empty fill has already returned null; with 0 the division and the
    // loop below would break.
    const size_t fillLen = cpCount(fill);
    std::string out;
    out.reserve(text.size() + need * std::max<size_t>(1, fill.size() / fillLen) + 4);
    if (!left)
        out += text;
    // Whole fills first, then the part of one that still fits: lpad('7', 4, 'ab') needs 3
    // characters, takes 'ab' once, then 'a', and gives 'aba7'.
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
    // Position 0 means 1, and a negative start counts from the end: -3 in a text of 6 characters
    // becomes 4, so the last three are returned. A start of -5 in a text of 3 becomes -1 and gives
    // null.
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
        // Limited to what is left of the text while still a double, so a huge length never reaches
        // the cast to size_t.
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
    // A blob is measured in bytes, not in characters.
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
    // Matches are tried only where a character starts, and position counts characters: in 'añb'
    // the 'b' is at byte offset 3, but the result is 3, not 4, as ñ takes two bytes. The sum in
    // the condition avoids an unsigned underflow when the search text is the longer one.
    for (size_t i = 0; i + what.size() <= text.size(); i += charBytes(text, i), ++position)
        if (text.compare(i, what.size(), what) == 0)
            return sqlite3_result_int64(ctx, position);
    sqlite3_result_int64(ctx, 0);
}

void nvlFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValueOrNull(ctx, isNullish(argv[0]) ? argv[1] : argv[0]);
}

void decodeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3)
        return sqlite3_result_error(ctx, "decode: at least 3 arguments", -1);
    // Six arguments make two search/result pairs plus a default, the last argument; five make two
    // pairs and no default, so no match gives null. The first matching pair wins.
    const int pairs = (argc - 1) / 2;
    for (int p = 0; p < pairs; ++p)
        if (sameValue(argv[0], argv[1 + 2 * p]))
            return resultValueOrNull(ctx, argv[2 + 2 * p]);
    if ((argc - 1) % 2 == 1)
        return resultValueOrNull(ctx, argv[argc - 1]);
    sqlite3_result_null(ctx);
}

void concatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2)
        return sqlite3_result_error(ctx, "concat: at least 2 arguments", -1);
    std::string out;
    for (int i = 0; i < argc; ++i) {
        const Arg t(argv[i]);
        // A null argument has an empty view and adds nothing; only when all are empty is the
        // result null.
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
    // Tested on the double, before the cast to char32_t. Surrogates are refused because they have
    // no valid UTF-8 form.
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
    // This also protects the loop below, where an empty search text would match at the same place
    // forever.
    if (search.null())
        return resultText(ctx, x.view());
    // A missing or null replacement has an empty view, so the matches are deleted.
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
        // Continues after the match, so inserted text is not searched again: replace('aaa', 'aa',
        // 'a') gives 'aa'.
        pos = hit + what.size();
    }
    out += text.substr(pos);
    resultText(ctx, out);
}

// trim / ltrim / rtrim; user data points at the mode: 1 = left, 2 = right, 3 = both.
void trimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int mode = *static_cast<const int *>(sqlite3_user_data(ctx));
    const Text x = textOf(argv[0]);
    const Text set = argc > 1 ? textOf(argv[1]) : Text(std::string(" "));
    if (!x || !set)
        return sqlite3_result_null(ctx);
    const std::vector<std::string> cps = codePoints(*x);
    const std::vector<std::string> setCps = codePoints(*set);
    // The second argument is a set of characters, not a prefix or suffix: ltrim('xyxabc', 'xy')
    // gives 'abc'. Whole characters are compared, so a multi-byte one is never split.
    auto inSet = [&](const std::string &c) { return std::find(setCps.begin(), setCps.end(), c) != setCps.end(); };
    size_t a = 0, b = cps.size();
    // The mode is read as bits, so 3 trims both sides.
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
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QString s = decode(QByteArrayView(x->data(), qsizetype(x->size())));
    resultText(ctx, (upper ? s.toUpper() : s.toLower()).toStdString());
}

}   // namespace oraclefn
