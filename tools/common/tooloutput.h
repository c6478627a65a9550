#pragma once
#include <QString>
#include <string>

// How the tools print: one helper for every line, so that no value (a name,
// a folder, a database message) can start a line of its own, and so that the
// journal can tell errors from progress.
namespace ToolOutput {
enum class Priority { Error = 3, Warning = 4, Info = 6 };

// Control characters (C0, DEL, C1, the Unicode line and paragraph
// separators) shown as \n, \r, \t or \xHH / \uHHHH.
QString shown(const QString &text);
std::string shown(const std::string &utf8);

// A driver's or server's text as one line: line breaks and the PL/pgSQL
// context that follows an error's first lines dropped, blanks folded.
QString oneLine(QString text);

// The password of a URL (scheme://user:password@host) shown as ***.
QString maskedServer(const QString &server);
std::string maskedServer(const std::string &server);

// Names the program in the lines of error(), warning() and info().
void setProgram(const char *name);

// One line on stdout, escaped.
void out(const QString &line);
// One line on stderr, escaped; under systemd's journal (JOURNAL_STREAM
// names this stderr) it starts with its priority, <3>, <4> or <6> (sd-daemon(3)).
void err(Priority priority, const QString &line);
// The same, the line starting with the program's name.
void error(const QString &message);
void warning(const QString &message);
void info(const QString &message);

// True when stderr goes to the journal: JOURNAL_STREAM holds its device and inode.
bool stderrIsJournal();
// Set when a write to stdout failed (a closed pipe): its reason, else empty.
QString stdoutFailure();

// For every tool at start: a closed pipe on stdout or stderr makes a write
// fail (EPIPE) rather than killing the process, so does a write over the file
// size limit (EFBIG, "File too large", no SIGXFSZ), and what Qt says goes
// through err(), its SQL drivers' noise left out.
void setUp(const char *program);
}
