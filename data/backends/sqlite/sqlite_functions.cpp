/*
 * Registers the Oracle-style SQL functions on a SQLite connection and gives that connection a
 * clock that can be fixed and a dual view. Registration binds SQL names and argument counts to C
 * callbacks, some of them steered by user data; to_char and server_now have their callbacks here.
 * Clock states sit in a mutex-guarded map keyed by connection: setSqliteServerClock writes through
 * the map, while serverNowFunc gets its state straight from user data. SQLite owns a state once it
 * is registered and frees it through destroyClockState.
 */
#include "data/backends/sqlite/sqlite_functions.h"
#include "data/backends/sqlite/sqlite_functions_p.h"
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <cstdint>

using namespace oraclefn;

namespace {

// to_char of a number or of a date text.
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
        // Text that does not parse as a date has to be numeric, so it gets the number mask or an
        // error.
        std::string dec;
        if (decimalOf(argv[0], dec) != Num::Ok)
            return invalidNumber(ctx);
        ok = formatNumber(dec, *fmt, out, err);
    }
    if (!ok)
        return sqlite3_result_error(ctx, err.c_str(), -1);
    resultText(ctx, out);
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

// Runs when SQLite drops a server_now registration. After a re-registration the map already holds
// the newer state under the same connection, so the entry is erased only if it still points to
// this state; otherwise the live clock could no longer be set.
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
        // Copied under the lock, because setSqliteServerClock may write it from another thread.
        now = state->fixed;
    }
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    resultText(ctx, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
}

void reg(sqlite3 *db, const char *name, int nArg, SqlFunction fn, void *userData = nullptr)
{
    sqlite3_create_function_v2(db, name, nArg, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, userData, fn,
                               nullptr, nullptr, nullptr);
}

}   // namespace

void registerOracleFunctions(sqlite3 *db)
{
    if (!db)
        return;
    // A mere flag: the callbacks compare it with null and do not dereference it.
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
    // Static, because SQLite keeps these pointers and trimFunc reads through them on each call,
    // long after this function has returned.
    static int trimLeft = 1, trimRight = 2, trimBoth = 3;
    reg(db, "trim", 1, trimFunc, &trimBoth);
    for (int n : {1, 2}) {
        reg(db, "ltrim", n, trimFunc, &trimLeft);
        reg(db, "rtrim", n, trimFunc, &trimRight);
    }
    reg(db, "upper", 1, caseFunc, yes);
    reg(db, "lower", 1, caseFunc, nullptr);

    auto *state = new ClockState;
    state->db = db;
    {
        // The lock has to end before server_now is registered below: replacing an earlier
        // registration makes SQLite run destroyClockState, which takes the same non-recursive
        // mutex.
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
