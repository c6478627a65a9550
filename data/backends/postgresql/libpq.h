/*
 * Resolves the libpq functions that are called directly, once per process, and takes the raw
 * connection out of an open session of Qt's PostgreSQL driver. A caller gets the shared table,
 * checks its flag, then passes the connection pointer to the functions. The lookup happens at the
 * first call and its outcome is kept, so that call has to come after libpq is in the process. The
 * connection is borrowed from the driver and must not be closed through this pointer.
 */
#pragma once
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <dlfcn.h>
#include <type_traits>

struct PgResult;
struct PgCancel;

// libpq is in the process whenever Qt's PostgreSQL driver is; its functions
// are looked up there rather than linked, so nothing new is needed to build
// or install. `ok` only when every one was found.
struct LibPq
{
    // The pointer types must match libpq's own signatures, since the cast from dlsym checks
    // nothing. Connections are void * and enum results int, so no libpq header is needed.
    PgResult *(*prepare)(void *, const char *, const char *, int, const unsigned *) = nullptr;
    PgResult *(*describePrepared)(void *, const char *) = nullptr;
    int (*sendQueryPrepared)(void *, const char *, int, const char *const *, const int *, const int *, int) = nullptr;
    int (*setSingleRowMode)(void *) = nullptr;
    PgResult *(*getResult)(void *) = nullptr;
    int (*transactionStatus)(const void *) = nullptr;
    int (*resultStatus)(const PgResult *) = nullptr;
    void (*clear)(PgResult *) = nullptr;
    char *(*errorMessage)(const void *) = nullptr;
    char *(*resultErrorField)(const PgResult *, int) = nullptr;
    int (*nfields)(const PgResult *) = nullptr;
    char *(*fname)(const PgResult *, int) = nullptr;
    unsigned (*ftype)(const PgResult *, int) = nullptr;
    int (*fmod)(const PgResult *, int) = nullptr;
    int (*fsize)(const PgResult *, int) = nullptr;
    int (*getisnull)(const PgResult *, int, int) = nullptr;
    char *(*getvalue)(const PgResult *, int, int) = nullptr;
    int (*getlength)(const PgResult *, int, int) = nullptr;
    PgCancel *(*getCancel)(void *) = nullptr;
    int (*cancel)(PgCancel *, char *, int) = nullptr;
    void (*freeCancel)(PgCancel *) = nullptr;
    bool ok = false;

    static const LibPq &get()
    {
        static const LibPq pq = [] {
            LibPq p;
            // RTLD_NOLOAD gives a handle only to a library already loaded, otherwise null. The
            // handle is not closed, which keeps the functions mapped for as long as the table
            // lives.
            void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
            if (!lib)
                return p;
            bool all = true;
            // One missing name leaves all false, while the later names are still looked up.
            const auto find = [&](auto &fn, const char *name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
                all = all && fn;
            };
            find(p.prepare, "PQprepare");
            find(p.describePrepared, "PQdescribePrepared");
            find(p.sendQueryPrepared, "PQsendQueryPrepared");
            find(p.setSingleRowMode, "PQsetSingleRowMode");
            find(p.getResult, "PQgetResult");
            find(p.transactionStatus, "PQtransactionStatus");
            find(p.resultStatus, "PQresultStatus");
            find(p.clear, "PQclear");
            find(p.errorMessage, "PQerrorMessage");
            find(p.resultErrorField, "PQresultErrorField");
            find(p.nfields, "PQnfields");
            find(p.fname, "PQfname");
            find(p.ftype, "PQftype");
            find(p.fmod, "PQfmod");
            find(p.fsize, "PQfsize");
            find(p.getisnull, "PQgetisnull");
            find(p.getvalue, "PQgetvalue");
            find(p.getlength, "PQgetlength");
            find(p.getCancel, "PQgetCancel");
            find(p.cancel, "PQcancel");
            find(p.freeCancel, "PQfreeCancel");
            p.ok = all;
            return p;
        }();
        return pq;
    }
};

// The PGconn of an open session of Qt's PostgreSQL driver, or null.
inline void *pgConnectionOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // The type name is compared before the cast below, because another driver's handle holds
    // something else. PGconn is a typedef of pg_conn, so either spelling may appear.
    if (!h.isValid() || !h.constData()
        || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<void *const *>(h.constData());
}
