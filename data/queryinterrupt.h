#pragma once

class Connection;
class QSqlDatabase;

// Stopping what this process's connections are doing, from another thread
// (the command line's signal thread): a statement running on the server or
// waiting for a lock fails at once with the database's error, so a stopped
// run reaches its history row within the grace time.
namespace QueryInterrupt {
// Safe from any thread: each open connection outside a Shield has its running
// statement interrupted and a wait for a lock given up, the one running now or
// the next one, by what its dialect made (Dialect::interrupter).
void interruptAll();

// While one lives, interruptAll leaves the connection alone (the history row
// of a stopped run must still be written), and an interrupt that came before
// it no longer ends a wait for a lock.
class Shield
{
public:
    explicit Shield(Connection &connection);
    ~Shield();
    Shield(const Shield &) = delete;
    Shield &operator=(const Shield &) = delete;

private:
    Connection &m_connection;
};

// Called by Connection when it opens and before it closes.
void attach(Connection &connection, QSqlDatabase &db);
void detach(Connection &connection);
}
