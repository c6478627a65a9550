#pragma once

// Stops what one open session is doing, from any thread (QueryInterrupt's
// signal thread): made by the session's dialect when it opens, dropped before
// it closes, which undoes whatever it changed on the session.
class SessionInterrupter
{
public:
    virtual ~SessionInterrupter() = default;
    // Safe from any thread: the running statement, or one waiting for a lock,
    // fails at once with the database's error.
    virtual void interrupt() = 0;
    // An interrupt that came before no longer ends the next wait for a lock.
    virtual void forgetInterrupt() {}
};
