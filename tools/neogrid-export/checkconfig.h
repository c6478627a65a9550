#pragma once
#include "login.h"

class Connection;

// --check-config: whether a run could work, checked before the night. One
// line per check ("ok: ..." or "FAILED: ..."): the settings and password
// files it read, the connect with the role check, each privilege the export
// needs (reading each table it reads, inserting history and manifest rows,
// the history sequence), and each active integration's folder (there, a
// folder, writable by this account, its lock free or held by a run). It
// exports nothing and stores nothing. `passwordError` is why the password
// file could not be read, `userError` what is wrong with the user name
// (each empty when nothing is). Returns the exit status:
// 0 when every check passed, else 1.
int checkConfig(Connection &c, const LoginSources &login, const QString &password, const QString &company,
                const QString &passwordError, const QString &userError, int integration);
