#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

class Connection;
class Field;
class HostDatabase;
class TGlobal_Library;

// Small database questions shared by the screens and the export engine. Each
// runs one query on the session's main connection through its own temporary
// query, released before it returns, whatever happens. Called while the
// connection is closed, they make it open on demand and raise its error.
// Each runs on the session it is given.

// The text of `column` in the first row of `table` whose `keyColumn` equals
// keyValue (bound as parameter "1" with its own type), with "AND (condition)"
// when a condition is given; null when no row matches. Table and column names
// are program constants: anything that is not an identifier is refused.
QVariant BuscaValorCampo(TGlobal_Library &session, const QString &table, const QString &column,
                         const QString &keyColumn, const QString &condition, const QVariant &keyValue);

// The session's current company (a 32-bit integer; 0 when unset).
QVariant GetEmpresa(TGlobal_Library &session);

// The next value of a schema-qualified sequence. Blanks around the name are
// ignored. A sequence that does not exist raises "Sequence <name> não existe!",
// followed by the database's own message in parentheses when there is one;
// any other failure "Não foi possível obter o próximo valor da sequence
// <name>: " and what the database said.
double ProximoSequencial(TGlobal_Library &session, const QString &sequence);
// The same on a given connection (the export engine's).
double ProximoSequencial(Connection &connection, const HostDatabase &host, const QString &sequence);

// The database server's local date and time.
QDateTime DataHoraServidor(TGlobal_Library &session);

// The active flag of an ERP entity; 0 when there is no such entity.
qint32 EntidadeAtiva(TGlobal_Library &session, double idEntidade);

// A field's value as text the way the module shows it: numbers with the
// locale's decimal separator, dates with the module's date pattern, null empty.
QString fieldDisplayText(const Field &field);
