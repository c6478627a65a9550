/*
 * Gives a SQLite connection the ERP's session procedures and functions. Each connection gets one
 * HostSession, shared by its functions through SQLite's user data, where set calls leave the
 * company, role and language state that get calls read back. Functions that need table data run a
 * short Statement on the calling connection. The role is enabled in steps: the caller reads
 * role_salt, asks for role_challenge, and passes enable_role a response computed from both and the
 * password. kFunctions lists what is registered, and installSqliteHostFunctions() has SQLite do so
 * for each connection it opens later.
 */
#include "schema/sqlite_host_functions.h"
#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRandomGenerator>
#include <QVariant>
#include <memory>
#include <utility>
#include <sqlite3.h>

namespace {

// State of one connection. The company fields count only while hasCompany is true, and
// companyIsInt then tells whether companyInt or companyReal holds the value. Nothing here sets
// roleEnabled or nlsSet back to false, so once set they last as long as the state.
struct HostSession
{
    bool hasCompany = false;
    sqlite3_int64 companyInt = 0;
    double companyReal = 0;
    bool companyIsInt = true;
    bool roleEnabled = false;
    bool nlsSet = false;
    QByteArray roleChallenge;   // hex; empty when none is outstanding
};
using SessionPtr = std::shared_ptr<HostSession>;

// The user data is a heap-allocated shared_ptr, not the session itself, hence the two
// dereferences.
HostSession &session(sqlite3_context *ctx)
{
    return **static_cast<SessionPtr *>(sqlite3_user_data(ctx));
}

// SQLite calls this once for each registration, when the function is replaced, the connection
// closes or the registration fails. It frees only that registration's reference.
void releaseSession(void *p)
{
    delete static_cast<SessionPtr *>(p);
}

// One text for all refusals: no role row, no outstanding challenge, or a wrong response.
const char kRoleError[] = "ORA-01979: missing or invalid password for role 'ORBEX_USER'";

// One short statement on the function's own connection.
class Statement
{
public:
    // A failed prepare puts the error in the function's result and clears m_ok, after which
    // binding and stepping do nothing. Callers can therefore bind without checks and test ok()
    // once at the end.
    Statement(sqlite3_context *ctx, const char *sql) : m_ctx(ctx), m_db(sqlite3_context_db_handle(ctx))
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    // Column values die with the statement, so they must be passed to the result while the object
    // is in scope. Finalizing a null statement, left by a failed prepare, does nothing.
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_ok; }
    sqlite3_stmt *get() const { return m_stmt; }
    void bindText(int i, const QByteArray &s)
    {
        if (m_ok)
            sqlite3_bind_text(m_stmt, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    }
    void bindValue(int i, sqlite3_value *v)
    {
        if (m_ok)
            sqlite3_bind_value(m_stmt, i, v);
    }
    // True on a row; false when done or failed (then the error is already set).
    bool step()
    {
        if (!m_ok)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

private:
    void fail()
    {
        // Callers test ok() before setting a default result, so that this error is not replaced by
        // a null or zero.
        m_ok = false;
        sqlite3_result_error(m_ctx, sqlite3_errmsg(m_db), -1);
    }
    sqlite3_context *m_ctx;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_ok = true;
};

// Keeps the ASCII digits and drops the rest: "12.345-6" gives "123456". A numeric argument is read
// through its text form, so a minus sign or decimal point disappears too.
void soNumero(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text must be fetched before the byte count, since the call may convert the value and the
    // count refers to the converted text.
    const auto *text = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    std::string digits;
    digits.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            digits.push_back(char(text[i]));
    // Like Oracle, an empty text is null.
    if (digits.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, digits.data(), int(digits.size()), SQLITE_TRANSIENT);
}

// Finds the latest balance on or before the given day; it does not add up movements. With balances
// on 2024-01-10 and 2024-01-20, asking for 2024-01-15 returns the first. ISO dates sort as text in
// date order, which the comparison and ORDER BY rely on.
void estoqueAtualAlmoxarifado(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Dates are ISO text; a date-time argument counts as its day.
    Statement st(ctx,
                 "SELECT quantidade FROM orbex_mat.saldo_estoque"
                 " WHERE codigo_material = ?1 AND codigo_almoxarifado = ?2"
                 "   AND data_saldo <= substr(?3, 1, 10)"
                 " ORDER BY data_saldo DESC LIMIT 1");
    st.bindValue(1, argv[0]);
    st.bindValue(2, argv[1]);
    st.bindValue(3, argv[2]);
    if (st.step()) {
        sqlite3_value *v = sqlite3_column_value(st.get(), 0);
        if (sqlite3_value_type(v) == SQLITE_NULL)
            sqlite3_result_int(ctx, 0);
        else
            sqlite3_result_value(ctx, v);
    } else if (st.ok()) {
        // No balance up to that day counts as zero stock. A null argument ends here too, as it
        // matches no row.
        sqlite3_result_int(ctx, 0);
    }
}

bool sameText(const QByteArray &a, const QByteArray &b)
{
    // Constant time for equal lengths: the hash comparison leaks nothing by timing.
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all bytes without leaving the loop early; one mismatch
    // anywhere makes it nonzero.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The role is enabled by challenge and response, as on PostgreSQL (see
// postgresql_host_functions.sql): the password itself never reaches a statement.
void roleSalt(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The caller needs the salt to derive the stored hash from the password. The result is null
    // when the role has no row.
    Statement st(ctx, "SELECT salt FROM orbex.role_password WHERE role_name = 'ORBEX_USER'");
    if (st.step())
        sqlite3_result_value(ctx, sqlite3_column_value(st.get(), 0));
    else if (st.ok())
        sqlite3_result_null(ctx);
}

void roleChallenge(sqlite3_context *ctx, int, sqlite3_value **)
{
    // 32 bytes fill eight quint32 values and give 64 hex digits.
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + random.size()));
    HostSession &s = session(ctx);
    // Replaces a challenge still outstanding, so only the latest one can be answered.
    s.roleChallenge = random.toHex();
    sqlite3_result_text(ctx, s.roleChallenge.constData(), int(s.roleChallenge.size()), SQLITE_TRANSIENT);
}

// The right response is the hex HMAC-SHA256 of the challenge's hex text, keyed with the stored
// hash's hex text. Both are used as text, not decoded to bytes. Success returns null and failure
// raises kRoleError.
void enableRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    HostSession &s = session(ctx);
    // Used up by any answer, right or wrong.
    const QByteArray challenge = std::exchange(s.roleChallenge, QByteArray());
    // Lowercased because toHex() writes lowercase, so a response in capital hex digits also
    // matches.
    const QByteArray response = sqlite3_value_type(argv[0]) == SQLITE_NULL
        ? QByteArray()
        : QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]))
              .toLower();
    Statement st(ctx, "SELECT password_hash FROM orbex.role_password WHERE role_name = 'ORBEX_USER'");
    // No row means no role to enable; if the query itself failed, its error is already set and
    // stays.
    if (!st.step()) {
        if (st.ok())
            sqlite3_result_error(ctx, kRoleError, -1);
        return;
    }
    const QByteArray stored(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)),
                            sqlite3_column_bytes(st.get(), 0));
    const QByteArray expected = QMessageAuthenticationCode::hash(challenge, stored, QCryptographicHash::Sha256).toHex();
    // The challenge is empty when none was issued since the last attempt. An answer is then
    // refused even if its HMAC matches, which is why a response works only once.
    if (challenge.isEmpty() || response.isEmpty() || stored.isEmpty() || !sameText(expected, response)) {
        sqlite3_result_error(ctx, kRoleError, -1);
        return;
    }
    s.roleEnabled = true;
    sqlite3_result_null(ctx);
}

void roleEnabled(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, session(ctx).roleEnabled ? 1 : 0);
}

void setNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Only records that the call was made; no format changes on the connection.
    session(ctx).nlsSet = true;
    sqlite3_result_null(ctx);
}

void nlsParametersSet(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, session(ctx).nlsSet ? 1 : 0);
}

// Null clears the company. Text that looks like a number is accepted, because the numeric type is
// asked for; other text raises an error and leaves the previous company in place.
void setEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    HostSession &s = session(ctx);
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL: s.hasCompany = false; break;
    case SQLITE_INTEGER:
        s.hasCompany = true;
        s.companyIsInt = true;
        s.companyInt = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        s.hasCompany = true;
        // A whole number that arrives as a real is read back as an integer: 7.0 returns 7, while
        // 7.5 is kept in companyReal.
        s.companyIsInt = d == double(sqlite3_int64(d));
        s.companyInt = sqlite3_int64(d);
        s.companyReal = d;
        break;
    }
    default: sqlite3_result_error(ctx, "ORA-01722: invalid number", -1); return;
    }
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    const HostSession &s = session(ctx);
    if (!s.hasCompany)
        sqlite3_result_null(ctx);
    else if (s.companyIsInt)
        sqlite3_result_int64(ctx, s.companyInt);
    else
        sqlite3_result_double(ctx, s.companyReal);
}

// The column is a template argument because SQLite receives a plain function pointer, and these
// functions take no arguments that could tell them apart. Column must be 0 to 2, in the order of
// the array. No row for the user gives null.
template <int Column>
void getRestriction(sqlite3_context *ctx, int, sqlite3_value **)
{
    static const char *const sql[] = {
        "SELECT no_insert FROM orbex.usuario_restricao WHERE upper(usuario) = upper(session_user())",
        "SELECT no_update FROM orbex.usuario_restricao WHERE upper(usuario) = upper(session_user())",
        "SELECT no_delete FROM orbex.usuario_restricao WHERE upper(usuario) = upper(session_user())",
    };
    Statement st(ctx, sql[Column]);
    if (st.step())
        sqlite3_result_value(ctx, sqlite3_column_value(st.get(), 0));
    else if (st.ok())
        sqlite3_result_null(ctx);
}

// Grants access when the company is assigned to the user or to PUBLIC, ignoring the case of user
// names. A null company is never granted. session_user() is not in kFunctions, so the connection
// must have it by other means.
void permissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    Statement st(ctx,
                 "SELECT 1 FROM orbex.usuario_empresa"
                 " WHERE codigo_empresa = ?1 AND upper(usuario) IN (upper(session_user()), 'PUBLIC') LIMIT 1");
    st.bindValue(1, argv[0]);
    const bool granted = st.step();
    if (st.ok())
        sqlite3_result_int(ctx, granted ? 1 : 0);
}

// SQLite checks the number of arguments against argc, so the functions read argv without checking
// it.
struct HostFunction
{
    const char *qualified;
    int argc;
    // Set only when the result depends on nothing but the arguments, since SQLite may then reuse a
    // result instead of calling again.
    bool deterministic;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

const HostFunction kFunctions[] = {
    {"orbex.so_numero", 1, true, soNumero},
    {"orbex_mat.estoque_atual_almoxarifado", 3, false, estoqueAtualAlmoxarifado},
    {"orbex.role_salt", 0, false, roleSalt},
    {"orbex.role_challenge", 0, false, roleChallenge},
    {"orbex.enable_role", 1, false, enableRole},
    {"orbex.role_enabled", 0, false, roleEnabled},
    {"orbex.set_nls_parameters", 0, false, setNlsParameters},
    {"orbex.nls_parameters_set", 0, false, nlsParametersSet},
    {"orbex.pkg_orbex_set_empresa", 1, false, setEmpresa},
    {"orbex.pkg_orbex_get_empresa", 0, false, getEmpresa},
    {"orbex.pkg_orbex_get_no_insert", 0, false, getRestriction<0>},
    {"orbex.pkg_orbex_get_no_update", 0, false, getRestriction<1>},
    {"orbex.pkg_orbex_get_no_delete", 0, false, getRestriction<2>},
    {"orbex.permissao_empresa", 1, false, permissaoEmpresa},
};

}   // namespace

void registerHostFunctions(sqlite3 *db)
{
    // Created anew on each call, so two connections never share a company or role.
    auto state = std::make_shared<HostSession>();
    for (const HostFunction &f : kFunctions) {
        const QByteArray flat = QByteArray(f.qualified).replace('.', "__");
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Each registration owns a reference; the state dies with the last function.
        sqlite3_create_function_v2(db, flat.constData(), f.argc, flags, new SessionPtr(state), f.fn, nullptr, nullptr,
                                   releaseSession);
    }
}

namespace {
// SQLite runs this while opening a connection; a result other than SQLITE_OK would make the open
// fail.
int hostFunctionsEntry(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    registerHostFunctions(db);
    return SQLITE_OK;
}
}   // namespace

// Calling it again does no harm, as SQLite keeps an entry point only once.
void installSqliteHostFunctions()
{
    // Process-wide, so a module loaded into this process (which carries its
    // own copy of the dataset layer) gets them as well.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(hostFunctionsEntry));
}
