#include "data/backends/sqlite/sqlitedialect.h"
#include "data/backends/sqlite/sqlite_functions.h"
#include "data/dberror.h"
#include "data/sqlscanner.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <sqlite3.h>

namespace {
QString sqlQuoted(QString s)
{
    return u'\'' + s.replace(u'\'', QLatin1String("''")) + u'\'';
}

// session_user(): the connection's user, as the host functions read it.
void sessionUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QByteArray &user = *static_cast<const QByteArray *>(sqlite3_user_data(ctx));
    sqlite3_result_text(ctx, user.constData(), int(user.size()), SQLITE_TRANSIENT);
}

void releaseUser(void *p)
{
    delete static_cast<QByteArray *>(p);
}
}

const QStringList &SqliteDialect::schemas()
{
    return erpSchemas();
}

bool SqliteDialect::serves(const QString &database)
{
    return database.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive);
}

QString SqliteDialect::folderOf(const QString &database)
{
    return database.mid(int(qstrlen("sqlite:")));
}

void SqliteDialect::configureProcess()
{
    auto check = [](const char *setting, int rc) {
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("configure SQLite"),
                          QStringLiteral("SQLite refused the setting %1 (%2); it must be made before SQLite starts")
                              .arg(QLatin1String(setting), QLatin1String(sqlite3_errstr(rc))));
    };
    // SQLite keeps allocation statistics under one process-wide lock, taken
    // on every allocation; nothing here reads them, and an export makes
    // millions.
    check("SQLITE_CONFIG_MEMSTATUS", sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0));
}

void SqliteDialect::configure(QSqlDatabase &db, const QString &database, const QString &user, const QString &) const
{
    m_folder = folderOf(database);
    db.setDatabaseName(QStringLiteral(":memory:"));
    // SQLite ignores it; the host functions read it as the session's user.
    db.setUserName(user);
    // URI file names, so that ATTACH can say whether it may create the file.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(kBusyTimeoutMs));
}

void SqliteDialect::prepareSession(QSqlDatabase &db) const
{
    checkFiles();
    QVariant h = db.driver()->handle();
    sqlite3 *handle = h.isValid() ? *static_cast<sqlite3 *const *>(h.constData()) : nullptr;
    if (!handle)
        throw DbError(QStringLiteral("connect"), QStringLiteral("SQLite handle not available"));
    registerOracleFunctions(handle);
    sqlite3_create_function_v2(handle, "session_user", 0, SQLITE_UTF8, new QByteArray(db.userName().toUtf8()),
                               sessionUser, nullptr, nullptr, releaseUser);
    readQualifiedFunctions(db);
    createSqliteDual(handle);
    // LIKE compares case as Oracle does (SQLite ignores ASCII case by default).
    runStatement(db, QStringLiteral("PRAGMA case_sensitive_like = ON"));
    attachSchemas(db);
    // The large sorts of an export (a period's lines in file order) may use
    // the other processors: SQLite sorts runs in helper threads and merges.
    const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, 4);
    runStatement(db, QStringLiteral("PRAGMA threads = %1").arg(helpers));
}

void SqliteDialect::checkFiles() const
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        throw DbError(QStringLiteral("connect"),
                      QStringLiteral("Database folder does not exist: %1").arg(QDir::toNativeSeparators(m_folder)));
    // An ERP database is opened, never made: a folder without its files is a
    // wrong path, and attaching would leave empty databases there.
    QStringList missing;
    for (const QString &schema : schemas()) {
        const QFileInfo file(QDir(m_folder).filePath(schema + QLatin1String(".db")));
        if (!mayCreate() && !file.isFile())
            missing << QDir::toNativeSeparators(file.filePath());
    }
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("connect"),
                      QStringLiteral("Database file does not exist: %1 (the folder holds no complete ERP "
                                     "database; orbex-erp create makes one)")
                          .arg(missing.join(QLatin1String(", "))));
}

void SqliteDialect::readQualifiedFunctions(QSqlDatabase &db) const
{
    m_qualifiedFunctions.clear();
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral("SELECT DISTINCT name FROM pragma_function_list WHERE name LIKE '%\\_\\_%' ESCAPE '\\'")))
        throw DbError(QStringLiteral("prepare session"), q.lastError().text());
    while (q.next()) {
        const QString flat = q.value(0).toString().toLower();
        const qsizetype sep = flat.indexOf(QLatin1String("__"));
        if (schemas().contains(flat.left(sep)))
            m_qualifiedFunctions << flat.left(sep) + u'.' + flat.mid(sep + 2);
    }
}

void SqliteDialect::attachSchemas(QSqlDatabase &db) const
{
    for (const QString &schema : schemas()) {
        // mode=rw fails rather than creating a file that vanished since the check.
        QString uri = QUrl::fromLocalFile(QDir(m_folder).absoluteFilePath(schema + QLatin1String(".db")))
                          .toString(QUrl::FullyEncoded);
        uri += mayCreate() ? QLatin1String("?mode=rwc") : QLatin1String("?mode=rw");
        runStatement(db, QStringLiteral("ATTACH DATABASE %1 AS %2").arg(sqlQuoted(uri), schema));
    }
    // A page cache per schema of a fixed size, so memory stays bounded however
    // large the database; a larger one for the customers, which every sale
    // line looks up in no order (a cache smaller than the customer table
    // turns each lookup into a file read). The invoices are read once per
    // integration, into its period's lines: 8 MiB serve them as fast as 32
    // did, 25 MiB less at 4 M items. No memory-mapped I/O: its pages count
    // as resident and grow with the files.
    for (const QString &schema : schemas()) {
        const int kib = schema == QLatin1String("orbex_fin") ? 32768 : 8192;
        runStatement(db, QStringLiteral("PRAGMA %1.cache_size = -%2").arg(schema).arg(kib));
    }
}

QVariant SqliteDialect::bindValue(ParamType type, const QVariant &value) const
{
    if (value.isNull() || type == ParamType::Null)
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (type == ParamType::Date)
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default: break;
    }
    if (type == ParamType::Float)
        return value.toDouble();
    if (type == ParamType::Integer)
        return value.toLongLong();
    return value;
}

QString SqliteDialect::translate(const QString &sql) const
{
    // SQLite has no schema-qualified functions: the host functions are
    // registered under flat names (schema__function).
    const QStringList &names = m_qualifiedFunctions;
    if (names.isEmpty())
        return sql;
    QString out;
    out.reserve(sql.size());
    qsizetype last = 0;
    for (const SqlQualifiedCall &call : sqlQualifiedCalls(sql)) {
        if (!names.contains((call.schema + u'.' + call.name).toLower()))
            continue;
        out += QStringView(sql).mid(last, call.start - last);
        out += call.schema + QLatin1String("__") + call.name;
        last = call.end;
    }
    out += QStringView(sql).mid(last);
    return out;
}

QList<ColumnInfo> SqliteDialect::tableColumns(QSqlDatabase &db, const QString &table) const
{
    QString schema = QStringLiteral("main"), name = table;
    const int dot = table.indexOf(u'.');
    if (dot > 0) {
        schema = table.left(dot).toLower();
        name = table.mid(dot + 1);
    }
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(schema).hasMatch() || !ident.match(name).hasMatch())
        throw DbError(QStringLiteral("table info"), QStringLiteral("Invalid table name: %1").arg(table));
    QSqlQuery q(db);
    QList<ColumnInfo> cols;
    if (!q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, name)))
        throw DbError(QStringLiteral("table info"), q.lastError().text());
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(1).toString().toUpper();
        c.notNull = q.value(3).toInt() != 0;
        c.primaryKey = q.value(5).toInt() != 0;
        cols << c;
    }
    return cols;
}

QString SqliteDialect::concurrentWriteProblem(QSqlDatabase &db) const
{
    QStringList modes;
    for (const QString &schema : schemas()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA %1.journal_mode").arg(schema)) || !q.next())
            return QStringLiteral("the journal mode of %1.db cannot be read: %2").arg(schema, q.lastError().text());
        const QString mode = q.value(0).toString().toLower();
        if (mode != QLatin1String("wal"))
            modes << QStringLiteral("%1.db (%2)").arg(schema, mode);
    }
    if (modes.isEmpty())
        return {};
    return QStringLiteral("SQLite files not in WAL mode: %1; a history row written while another "
                          "connection reads would wait for it and could fail")
        .arg(modes.join(QLatin1String(", ")));
}

void SqliteDialect::setServerClock(QSqlDatabase &db, const QDateTime &clock) const
{
    QVariant h = db.driver()->handle();
    sqlite3 *handle = h.isValid() ? *static_cast<sqlite3 *const *>(h.constData()) : nullptr;
    if (handle)
        setSqliteServerClock(handle, clock);
}

bool SqliteDialect::isReadOnlySession(QSqlDatabase &db) const
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("pragma query_only")) && q.next() && q.value(0).toInt() == 1;
}
