/*
 * Builds and removes the ERP database from SQL scripts in the program's resources, leaving what
 * differs between databases to the ErpBackend of the connection. Table scripts are written once
 * for all backends: column types are placeholders and index lines have one neutral form, both
 * translated before anything runs. The same index lines are read again to drop and rebuild the
 * host tables' indexes around a bulk load.
 */
#include "schema/erpschema.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/sqlscanner.h"
#include "data/sqlscript.h"
#include "schema/backends/erpbackend.h"
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <optional>

namespace {

const char kOperation[] = "create ERP schema";
const char kHostTables[] = ":/schema/sql/host_tables.sql";
const char kModuleTables[] = ":/schema/sql/module_tables.sql";

bool isWord(const QString &word, const char *expected)
{
    return word.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// An index line of the table scripts, read outside comments:
// CREATE INDEX name ON schema.table (columns). Any other statement: none.
std::optional<IndexLine> indexLine(const QString &statement)
{
    // Comments go first, so that a remark before the statement does not hide its opening words.
    const QString code = sqlWithoutComments(statement).trimmed();
    // Without a parenthesis this is -1 and left(-1) gives the whole text, so the words can still
    // be checked.
    const qsizetype open = code.indexOf(u'(');
    const QStringList words = code.left(open).simplified().split(u' ');
    // CREATE UNIQUE INDEX has UNIQUE as its second word, so it counts as an ordinary statement: it
    // runs as written and hostIndexes does not list it.
    if (words.size() < 2 || !isWord(words.at(0), "CREATE") || !isWord(words.at(1), "INDEX"))
        return std::nullopt;
    // value(4) gives an empty string when there are fewer words, which then fails the check for
    // two parts. "CREATE INDEX ix ON orbex_ven.t (a, b)" has five words before the parenthesis and
    // yields ix, orbex_ven, t and "(a, b)".
    const QStringList table = words.value(4).split(u'.');
    if (open < 0 || words.size() != 5 || !isWord(words.at(3), "ON") || table.size() != 2)
        throw DbError(QString::fromLatin1(kOperation), QStringLiteral("Unexpected index statement"), statement);
    return IndexLine{words.at(2), table.at(0), table.at(1), code.mid(open)};
}

// A table script's statements for the backend: column types filled in,
// index lines in the backend's form.
QStringList tableStatements(const char *resource, const ErpBackend &backend)
{
    QString script = readSqlResource(QString::fromLatin1(resource));
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{(\\w+)\\}"));
    // The names are gathered before any replacement, since the loop below changes the script. Each
    // name is replaced everywhere at once, so one pass per distinct name is enough: on SQLite
    // every ${id} becomes INTEGER. A placeholder inside a comment needs a type too.
    QStringList names;
    for (const QRegularExpressionMatch &m : placeholder.globalMatch(script))
        names << m.captured(1);
    names.removeDuplicates();
    for (const QString &name : names) {
        const QString type = backend.columnType(name);
        if (type.isEmpty())
            throw DbError(QString::fromLatin1(kOperation),
                          QStringLiteral("No column type for ${%1} in %2").arg(name, QLatin1String(resource)));
        script.replace(QStringLiteral("${%1}").arg(name), type);
    }
    QStringList out;
    for (const QString &statement : splitSqlScript(script)) {
        const std::optional<IndexLine> index = indexLine(statement);
        out << (index ? backend.createIndex(*index) : statement);
    }
    return out;
}

// Reads the script with its placeholders unfilled, which is enough because only the index lines
// are kept. Dropping and rebuilding both start from this list and so work on the same indexes.
QList<IndexLine> hostIndexes()
{
    QList<IndexLine> out;
    for (const QString &statement : splitSqlScript(readSqlResource(QString::fromLatin1(kHostTables))))
        if (const std::optional<IndexLine> index = indexLine(statement))
            out << *index;
    return out;
}

void runStatements(Connection &c, const QStringList &statements)
{
    for (const QString &statement : statements)
        runSqlScript(c, statement);
}

QString roleSalt()
{
    // The 16 bytes are filled as four 32-bit numbers, so the size must stay a multiple of four.
    // The result is 32 hex digits.
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    return QString::fromLatin1(salt.toHex());
}

// The one configuration row and the application role's salted hash.
void insertConfiguration(Connection &c, const QString &rolePassword)
{
    Query config(&c);
    config.setSql(QStringLiteral("INSERT INTO orbex.config_orbex (id_config, nome_sistema, versao) "
                                 "VALUES (1, 'ORBEX ERP', '1.0')"));
    config.execSql();
    // The hash covers the salt's hex text, not its raw bytes, followed by the password, all as
    // UTF-8. Whatever checks a password has to join them in the same order.
    const QString salt = roleSalt();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((salt + rolePassword).toUtf8(), QCryptographicHash::Sha256).toHex());
    Query role(&c);
    role.setSql(QStringLiteral("INSERT INTO orbex.role_password (role_name, salt, password_hash) "
                               "VALUES ('ORBEX_USER', :salt, :hash)"));
    role.paramByName(QStringLiteral("salt")).setAsString(salt);
    role.paramByName(QStringLiteral("hash")).setAsString(hash);
    role.execSql();
}

}   // namespace

const QStringList &ErpSchema::schemas()
{
    return Dialect::erpSchemas();
}

bool ErpSchema::isEmpty(Connection &c)
{
    // The backend queries at once, so the connection has to be open first.
    c.ensureOpen();
    return ErpBackend::of(c).isEmpty(c);
}

void ErpSchema::drop(Connection &c)
{
    c.ensureOpen();
    ErpBackend::of(c).drop(c);
}

void ErpSchema::dropHostIndexes(Connection &c)
{
    const ErpBackend &backend = ErpBackend::of(c);
    for (const IndexLine &index : hostIndexes())
        runSqlScript(c, backend.dropIndex(index));
}

// To be called after dropHostIndexes: create already makes these indexes, and CREATE INDEX fails
// on a name that exists.
void ErpSchema::createHostIndexes(Connection &c)
{
    const ErpBackend &backend = ErpBackend::of(c);
    for (const IndexLine &index : hostIndexes())
        runSqlScript(c, backend.createIndex(index));
}

void ErpSchema::create(Connection &c, const QString &rolePassword)
{
    // Both refusals, for an empty password and for a database in use, come before the transaction,
    // so they change nothing.
    if (rolePassword.isEmpty())
        throw DbError(QString::fromLatin1(kOperation), QStringLiteral("The ERP application role password is empty"));
    c.ensureOpen();
    const ErpBackend &backend = ErpBackend::of(c);
    if (!backend.isEmpty(c))
        throw DbError(
            QString::fromLatin1(kOperation),
            QStringLiteral("The database already holds ERP tables; drop them first (orbex-erp create --force)"));

    // The order matters: tables need their schemas, the object scripts follow because grants name
    // existing objects, and the configuration rows need their tables. An exception on the way
    // skips the commit.
    Transaction t(c);
    backend.createSchemas(c);
    runStatements(c, tableStatements(kHostTables, backend));
    runStatements(c, tableStatements(kModuleTables, backend));
    for (const QString &script : backend.objectScripts())
        runSqlScript(c, readSqlResource(script));
    insertConfiguration(c, rolePassword);
    t.commit();
}
