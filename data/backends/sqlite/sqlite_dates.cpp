/*
 * Gives SQLite, which has no date type, Oracle-like dates held as text. parseDate turns text into
 * an OraDate and dateText writes it back, with hasTime deciding whether a time is shown.
 * formatDate walks a format string and asks a DateElement at each position to append its piece and
 * say how many characters it used. The two SQL functions share dateAndNumber for their arguments,
 * change the date and return text in the same form.
 */
#include "data/backends/sqlite/sqlite_functions_p.h"
#include <QDateTime>
#include <QString>
#include <cctype>
#include <cmath>

namespace oraclefn {

namespace {
void notADate(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "ORA-01858: not a valid date text (expected YYYY-MM-DD[ HH:MI:SS])", -1);
}

// Accepts exactly n ASCII digits, with no sign or blank. The length test precedes any indexing, so
// callers may ask beyond the end; on false, value may hold a partial number and must not be used.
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

}

std::optional<OraDate> parseDate(const std::string &s)
{
    int y, mo, d;
    // The size test guards s[4] and s[7], and || stops at the first failure, so y, mo and d are
    // all set once this passes.
    if (s.size() < 10 || !digitsAt(s, 0, 4, y) || s[4] != '-' || !digitsAt(s, 5, 2, mo) || s[7] != '-'
        || !digitsAt(s, 8, 2, d))
        return std::nullopt;
    OraDate r;
    r.date = QDate(y, mo, d);
    // Rejects days the calendar lacks, such as 2023-02-29.
    if (!r.date.isValid())
        return std::nullopt;
    if (s.size() == 10)
        return r;
    int h, mi, sec = 0;
    // The size test must stand before s[13]: the hour digits only prove 13 characters. 2024-03-05
    // 14:07 is the shortest form with a time, and its seconds stay 0.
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
    // The Z is skipped without any time zone conversion.
    if (pos < s.size() && s[pos] == 'Z')
        ++pos;
    // Anything left over makes the text invalid. In 2024-03-05T14:07:09.123Z, pos goes from 19
    // past the fraction to 23 and past the Z to 24, the full size.
    if (pos != s.size() || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    r.time = QTime(h, mi, sec);
    r.hasTime = true;
    return r;
}

std::optional<OraDate> dateArg(sqlite3_value *v)
{
    // Numbers, blobs and nulls are not dates here, so callers that treat null differently must
    // test for it first.
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return parseDate(
        std::string(reinterpret_cast<const char *>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v))));
}

std::string dateText(const OraDate &d)
{
    // A time of midnight is still written when hasTime is set, so a date-time does not turn into a
    // plain date.
    const QString s = d.hasTime
        ? d.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + d.time.toString(QStringLiteral("HH:mm:ss"))
        : d.date.toString(QStringLiteral("yyyy-MM-dd"));
    return s.toStdString();
}

namespace {
std::string zeroPad(long long v, int width, bool fm)
{
    std::string s = std::to_string(v);
    // With width 2, 5 becomes 05, or stays 5 under fm. A longer number is never cut.
    if (!fm && int(s.size()) < width)
        s.insert(0, size_t(width - int(s.size())), '0');
    return s;
}

// Name case follows the format: "MON" -> "JAN", "Mon" -> "Jan", "mon" -> "jan".
std::string nameCase(const std::string &name, const std::string &fmt, size_t pos, bool padTo9, bool fm)
{
    // Only the first two letters of the format element decide the case; a lower-case first letter
    // makes the whole name lower case.
    const bool firstUpper = fmt[pos] >= 'A' && fmt[pos] <= 'Z';
    const bool secondUpper = pos + 1 < fmt.size() && fmt[pos + 1] >= 'A' && fmt[pos + 1] <= 'Z';
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        const bool up = firstUpper && (i == 0 || secondUpper);
        out[i] = up ? char(std::toupper(static_cast<unsigned char>(out[i])))
                    : char(std::tolower(static_cast<unsigned char>(out[i])));
    }
    // Pads to nine characters, the length of SEPTEMBER and WEDNESDAY, so MONTH and DAY have a
    // fixed width: MAY gets six blanks unless fm is on.
    if (padTo9 && !fm && out.size() < 9)
        out.append(9 - out.size(), ' ');
    return out;
}

// One element of a datetime format at fmt[i], appended to out; returns how
// many format characters it took, 0 for none known.
struct DateElement
{
    // The references point at formatDate's own variables, so an element serves one position and
    // must not be kept.
    const OraDate &d;
    const std::string &fmt;
    size_t i;
    bool fm;
    std::string &out;

    bool take(const char *token) const { return startsWithCI(fmt, i, token); }
    size_t put(const std::string &text, size_t used) const
    {
        out += text;
        return used;
    }
    // Length 9 takes any full month or day name, and length 3 its abbreviation.
    std::string name(const char *full, size_t length, bool padTo9) const
    {
        return nameCase(std::string(full).substr(0, length), fmt, i, padTo9, fm);
    }
    size_t yearOrMonth() const;
    size_t dayOrTime() const;
};

// The first match wins, so longer tokens must be tested before their own beginnings: SSSSS before
// SS, YYYY before YYY, MONTH before MON. Otherwise MONTH would print an abbreviation and leave TH
// to be read as another element.
size_t DateElement::yearOrMonth() const
{
    static const char *const months[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    const int y = d.date.year(), mo = d.date.month();
    const QTime t = d.time;
    // Seconds since midnight: 14:07:09 gives 50400 + 420 + 9 = 50829.
    if (take("SSSSS"))
        return put(zeroPad(t.hour() * 3600 + t.minute() * 60 + t.second(), 5, fm), 5);
    if (take("SYYYY"))
        return put((y < 0 ? "-" : (fm ? "" : " ")) + zeroPad(std::abs(y), 4, fm), 5);
    if (take("YYYY") || take("RRRR"))
        return put(zeroPad(y, 4, fm), 4);
    // The shorter year forms keep the last digits: 2024 gives 024, then 24 for YY and 4 for Y.
    if (take("YYY"))
        return put(zeroPad(y % 1000, 3, fm), 3);
    if (take("YY") || take("RR"))
        return put(zeroPad(y % 100, 2, fm), 2);
    if (take("Y"))
        return put(zeroPad(y % 10, 1, fm), 1);
    if (take("MONTH"))
        return put(name(months[mo - 1], 9, true), 5);
    if (take("MON"))
        return put(name(months[mo - 1], 3, false), 3);
    if (take("MM"))
        return put(zeroPad(mo, 2, fm), 2);
    if (take("MI"))
        return put(zeroPad(t.minute(), 2, fm), 2);
    // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
    if (take("Q"))
        return put(std::to_string((mo - 1) / 3 + 1), 1);
    return dayOrTime();
}

// Continues the same ordered search: DAY, DDD, DD and DY must precede D, and HH24 and HH12 must
// precede HH.
size_t DateElement::dayOrTime() const
{
    static const char *const days[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    // Qt numbers Monday 1 to Sunday 7; the remainder moves Sunday to 0, the first entry of days.
    const int dow = d.date.dayOfWeek() % 7;   // 0 = Sunday
    const int h = d.time.hour();
    if (take("DAY"))
        return put(name(days[dow], 9, true), 3);
    if (take("DDD"))
        return put(zeroPad(d.date.dayOfYear(), 3, fm), 3);
    if (take("DD"))
        return put(zeroPad(d.date.day(), 2, fm), 2);
    if (take("DY"))
        return put(name(days[dow], 3, false), 2);
    // Counts from Sunday as 1 to Saturday as 7.
    if (take("D"))
        return put(std::to_string(dow + 1), 1);
    if (take("HH24"))
        return put(zeroPad(h, 2, fm), 4);
    // Midnight and noon both print 12, and 13 prints 01. HH12 matches HH too, so the length used
    // is chosen by testing again.
    if (take("HH12") || take("HH"))
        return put(zeroPad(h % 12 == 0 ? 12 : h % 12, 2, fm), take("HH12") ? 4 : 2);
    if (take("SS"))
        return put(zeroPad(d.time.second(), 2, fm), 2);
    if (take("A.M.") || take("P.M."))
        return put(nameCase(h < 12 ? "A.M." : "P.M.", fmt, i, false, true), 4);
    // Either token prints the actual half of the day: PM at 09:00 gives AM.
    if (take("AM") || take("PM"))
        return put(nameCase(h < 12 ? "AM" : "PM", fmt, i, false, true), 2);
    if (take("J"))
        return put(zeroPad(d.date.toJulianDay(), 7, fm), 1);
    return 0;
}
}

// On false, err holds the message and out may already hold the pieces before the error, so the
// caller must check the result before using out.
bool formatDate(const OraDate &d, const std::string &fmt, std::string &out, std::string &err)
{
    bool fm = false;
    out.clear();
    size_t i = 0;
    while (i < fmt.size()) {
        const char c = fmt[i];
        if (c == '"') {
            const size_t end = fmt.find('"', i + 1);
            if (end == std::string::npos) {
                err = "ORA-01821: date format not recognized (unterminated quote)";
                return false;
            }
            // Quoted text is copied literally without its quotes, so letters inside it are not
            // read as elements.
            out += fmt.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (!std::isalnum(static_cast<unsigned char>(c))) {
            out += c;
            ++i;
        } else if (startsWithCI(fmt, i, "FM")) {
            // Toggles padding from here to the next FM: for 5 March 2024, DD/MM gives 05/03,
            // FMDD/MM gives 5/3 and FMDDFM/MM gives 5/03.
            fm = !fm;
            // The element has already appended its text to out when it returns, so only the
            // position moves. A result of 0 falls through to the error.
            i += 2;
        } else if (const size_t used = DateElement{d, fmt, i, fm, out}.yearOrMonth()) {
            i += used;
        } else {
            err = "ORA-01821: date format not recognized: " + fmt.substr(i);
            return false;
        }
    }
    return true;
}

namespace {
// The (date, number) arguments of add_months and add_days: a bad number or
// date is reported, a null answers null; either way nothing is returned.
std::optional<OraDate> dateAndNumber(sqlite3_context *ctx, sqlite3_value **argv, double &n)
{
    // The number is examined before the date, so a bad number is an error even beside a null date.
    const Num k = numberOf(argv[1], n);
    if (k == Num::Bad) {
        invalidNumber(ctx);
        return std::nullopt;
    }
    if (isNullish(argv[0]) || k == Num::Null) {
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    auto d = dateArg(argv[0]);
    // Every empty return has already set the SQL result or error, so callers just return.
    if (!d)
        notADate(ctx);
    return d;
}
}   // namespace

void addMonthsFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double nd = 0;
    auto d = dateAndNumber(ctx, argv, nd);
    if (!d)
        return;
    // Fractions of a month are dropped towards zero: 1.9 adds 1 and -1.9 subtracts 1.
    const long long n = (long long)std::trunc(nd);
    const int y = d->date.year(), m = d->date.month(), day = d->date.day();
    // Counts months from year 0 with January as 0, so year changes need no special case: January
    // 2024 plus 1 is 2024 * 12 + 0 + 1 = 24289, which splits back into year 2024, month 2.
    const long long total = (long long)y * 12 + (m - 1) + n;
    // Division in C++ rounds towards zero; subtracting 11 first rounds a negative total down,
    // which keeps tm between 1 and 12.
    const int ty = int(total >= 0 ? total / 12 : (total - 11) / 12);
    const int tm = int(total - (long long)ty * 12) + 1;
    const int last = QDate(ty, tm, 1).daysInMonth();
    // The last day of a month stays the last day: 2024-02-29 plus 1 gives 2024-03-31. Other days
    // are only limited: 2024-01-30 plus 1 gives 2024-02-29.
    const int td = day == d->date.daysInMonth() ? last : std::min(day, last);
    d->date = QDate(ty, tm, td);
    // QDate has no year 0, so a result landing there is reported as an error.
    if (!d->date.isValid())
        return notADate(ctx);
    resultText(ctx, dateText(*d));
}

void addDaysFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double nd = 0;
    auto d = dateAndNumber(ctx, argv, nd);
    if (!d)
        return;
    // UTC has no clock changes, so each day is 86400000 ms. Rounding to whole milliseconds absorbs
    // the error of fractions such as 1/24, which becomes exactly 3600000, one hour.
    const QDateTime dt = QDateTime(d->date, d->time, Qt::UTC).addMSecs(qint64(std::llround(nd * 86400000.0)));
    d->date = dt.date();
    // A date stays a date (the day of d + n, as PostgreSQL's date version); a date-time keeps its time.
    if (d->hasTime)
        d->time = QTime(dt.time().hour(), dt.time().minute(), dt.time().second());
    resultText(ctx, dateText(*d));
}

}   // namespace oraclefn
