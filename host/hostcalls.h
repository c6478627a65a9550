#pragma once
#include <QObject>

// What the module's exports do, apart from the calling contracts and the
// application object (host/exports.cpp). Failures leave as exceptions: DbError
// with the driver's message, or std::runtime_error.
namespace Module {
// Load-time start-up, once the application object exists: creates
// Global_Library (owned by `owner`, its main connection closed) and sets the
// module's short date pattern.
void startUp(QObject *owner);
// DBSyncXE: takes over the connection text (copied during the call) and opens
// the main connection, which prepares the session. A second call while
// connected reconnects with the new text.
void dbSync(const char *connectionText);
// SetEmpresa: the current company of this database session only; a reconnect
// returns to the connection text's "DEFAULT COMPANY".
void setEmpresa(double empresa);
// LibExit: clears Global_Library, then destroys it (closing the connection).
void libExit();
}
