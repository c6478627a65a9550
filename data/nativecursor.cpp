/*
 * Keeps the connection's cursor set in step with each cursor's life, so no dangling pointer stays
 * in it.
 */
#include "data/nativecursor.h"
#include "data/connection.h"

NativeCursor::~NativeCursor()
{
    unregister();
}

void NativeCursor::registerWith(Connection &connection)
{
    // A cursor is in one connection's set at most.
    unregister();
    m_connection = &connection;
    connection.m_cursors.insert(this);
}

void NativeCursor::unregister()
{
    if (m_connection) {
        m_connection->m_cursors.remove(this);
        m_connection = nullptr;
    }
}
