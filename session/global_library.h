#pragma once
#include "data/connection.h"
#include <QLocale>
#include <QObject>

class HostDatabase;

// The module's session object: it owns the main connection, through which
// every query of the module runs, and prepares each new database session.
// One instance, Global_Library, created at load and destroyed by LibExit.
class TGlobal_Library : public QObject
{
    Q_OBJECT
public:
    explicit TGlobal_Library(QObject *owner = nullptr);
    ~TGlobal_Library() override;

    // Closed at creation; settings filled in by DBSyncXE. A query on it while
    // closed opens it on demand.
    Connection DBXConnection;

    // After every successful connect: role, language parameters, company,
    // each on its own; the first failure leaves the connect with its error.
    void DBXConnectionAfterConnect(Connection &Sender);

    // The host-database statements for the connection's backend.
    const HostDatabase &hostDatabase() const;
    // Tests put a recording or failing implementation in front; nullptr restores.
    void setHostDatabase(const HostDatabase *host) { m_host = host; }

private:
    const HostDatabase *m_host = nullptr;
};

extern TGlobal_Library *Global_Library;

// The session, or an error when the module is not started or already released.
TGlobal_Library &globalLibrary();

// "DEFAULT COMPANY" as a decimal number in the locale's format (no group
// separators); empty or not a number gives 0.
double defaultCompanyValue(const QString &text, const QLocale &locale = QLocale::system());
