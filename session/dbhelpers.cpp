/*
 * Answers small questions on the session's connection: a single column value, the current company,
 * the next sequence value, the server time, an entity's flag. SQL that depends on the database
 * comes from HostDatabase, which prepares the query that the helper then opens and reads. Sequence
 * errors are reworded into one message that keeps the database's own words, and fieldDisplayText()
 * turns field values into the text shown to users.
 */
#include "session/dbhelpers.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/sqlscript.h"
#include "session/formatsettings.h"
#include "session/global_library.h"
#include "data/hostdatabase.h"
#include <QLocale>
#include <stdexcept>

namespace {
// The resource is read on first use and kept for the life of the process.
const QString &entidadeAtivaSql()
{
    static const QString sql = [] {
        QString text = readSqlResource(QStringLiteral(":/session/sql/entidade_ativa.sql"));
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }();
    return sql;
}
}

QVariant BuscaValorCampo(TGlobal_Library &session, const QString &table, const QString &column,
                         const QString &keyColumn, const QString &condition, const QVariant &keyValue)
{
    // Names cannot be bound as parameters and become part of the SQL text, so they are checked
    // before it is built.
    if (!HostDatabase::isQualifiedIdentifier(table) || !HostDatabase::isQualifiedIdentifier(column)
        || !HostDatabase::isQualifiedIdentifier(keyColumn))
        throw DbError(QStringLiteral("BuscaValorCampo"),
                      QStringLiteral("Invalid table or column name: %1, %2, %3").arg(table, column, keyColumn));
    QString text = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ")
        + keyColumn + QStringLiteral(" = :1");
    // The parentheses keep an OR inside the condition from bypassing the key test: "a = 1 OR b =
    // 2" still applies only to rows with the right key.
    if (!condition.isEmpty())
        text += QStringLiteral("\nAND (") + condition + u')';
    Query q(&session.DBXConnection);
    q.setSql(text);
    q.paramByName(QStringLiteral("1")).setValue(keyValue);
    q.open();
    if (q.isEmpty())
        return QVariant();
    // A row whose column is null gives a valid QVariant with empty text, unlike the invalid one
    // returned above when no row matches.
    return fieldDisplayText(q.field(0));
}

QVariant GetEmpresa(TGlobal_Library &session)
{
    Query q(&session.DBXConnection);
    session.hostDatabase().prepareGetCompany(q);
    q.open();
    return QVariant::fromValue<qint32>(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

namespace {
// "Sequence <name> não existe!" only when the sequence really is missing (the
// name is not one, the stand-in has no row for it, the server says so by its
// code); every other failure (busy, read-only, no privilege, no connection)
// says what the database said. Either way the database's words follow.
std::runtime_error sequenceFailure(const QString &name, bool missing, const QString &cause = QString())
{
    QString message = missing ? QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!")
                              : QStringLiteral("Não foi possível obter o próximo valor da sequence ") + name;
    if (!cause.trimmed().isEmpty())
        message += missing
            ? QStringLiteral(" (") + cause.simplified() + u')'   // one line: the run's closing box separates lines
            : QStringLiteral(": ") + cause.simplified();
    return std::runtime_error(message.toStdString());
}

// Tells a missing sequence from other failures by the native error code, not by the wording alone.
// Exceptions other than DbError count as other failures.
bool saysSequenceMissing(const std::exception &e, const QString &name)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    if (!db)
        return false;
    if (db->operation() == QLatin1String("next sequence value"))   // not a sequence name at all
        return true;
    // 42P01 can concern another relation, so the message must also contain the sequence's own
    // name; for "orbex.seq_a" the search is for "seq_a", as the server may leave out the schema.
    const QString code = db->nativeCode();
    // PostgreSQL: undefined relation (naming this one) or schema; Oracle: ORA-02289.
    if (code == QLatin1String("42P01"))
        return db->message().contains(name.section(u'.', -1), Qt::CaseInsensitive);
    return code == QLatin1String("3F000") || code == QLatin1String("2289")
        || db->message().contains(QLatin1String("ORA-02289"));
}
}

// Failures of any kind leave as a runtime_error from sequenceFailure(), so callers do not see the
// DbError itself.
double ProximoSequencial(Connection &connection, const HostDatabase &host, const QString &sequence)
{
    const QString name = sequence.trimmed();
    bool found = false;
    double value = 0;
    try {
        Query q(&connection);
        host.prepareNextValue(q, name);
        q.open();
        // Only noted here: throwing inside the try block would land in the catch below and wrap
        // the message a second time.
        found = !q.isEmpty();
        if (found)
            value = q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception &e) {
        throw sequenceFailure(name, saysSequenceMissing(e, name), errorText(e));
    }
    // No row: the stand-in has no such sequence, and the database said nothing more.
    if (!found)
        throw sequenceFailure(name, true);
    return value;
}

// Finding the host database can fail before any query runs. That failure is reported under the
// sequence's name too, but not as a missing sequence.
double ProximoSequencial(TGlobal_Library &session, const QString &sequence)
{
    const HostDatabase *host = nullptr;
    try {
        host = &session.hostDatabase();
    } catch (const std::exception &e) {
        throw sequenceFailure(sequence.trimmed(), false, errorText(e));
    }
    return ProximoSequencial(session.DBXConnection, *host, sequence);
}

QDateTime DataHoraServidor(TGlobal_Library &session)
{
    Query q(&session.DBXConnection);
    session.hostDatabase().prepareServerTime(q);
    q.open();
    QDateTime value = q.fieldByName(QStringLiteral("Data")).asDateTime();
    q.close();
    return value;
}

qint32 EntidadeAtiva(TGlobal_Library &session, double idEntidade)
{
    // The id is bound as a floating-point value, matching the double that callers pass.
    Query q(&session.DBXConnection);
    q.setSql(entidadeAtivaSql());
    q.paramByName(QStringLiteral("id_entidade")).setAsFloat(idEntidade);
    q.open();
    if (q.isEmpty())
        return 0;
    return q.fieldByName(QStringLiteral("ativa")).asInteger();
}

// Null is tested first and numbers before dates; values of other types fall through to their plain
// text.
QString fieldDisplayText(const Field &field)
{
    if (field.isNull())
        return QString();
    const QVariant v = field.value();
    // Only the decimal point changes and no thousands separators are added: "1234.5" becomes
    // "1234,5" where the locale uses a comma.
    if (field.isNumeric())
        return field.asString().replace(u'.', QLocale::system().decimalPoint());
    if (v.typeId() == QMetaType::QDate)
        return formatDate(v.toDate());
    if (v.typeId() == QMetaType::QDateTime) {
        // A time of exactly 00:00 is taken as a date without time, so midnight shows only the date
        // while one second later shows "00:00:01" after it.
        const QDateTime dt = v.toDateTime();
        const QString date = formatDate(dt.date());
        return dt.time() == QTime(0, 0)
            ? date
            : date + u' ' + QLocale::system().toString(dt.time(), QStringLiteral("HH:mm:ss"));
    }
    return field.asString();
}
