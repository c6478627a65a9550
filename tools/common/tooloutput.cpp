#include "tooloutput.h"
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *g_program = "";
std::atomic<int> g_stdoutErrno{0};

bool escaped(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

void writeLine(FILE *to, const QByteArray &bytes)
{
    // One write per line, so lines of two threads never mix.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    if (std::fflush(to) != 0 && to == stdout)
        g_stdoutErrno.store(errno ? errno : EIO);
    std::clearerr(to);
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt's SQL drivers warn about what is not ours to act on (a server newer
    // than the driver knows, a prepared statement freed after its connection).
    const QLatin1String category(context.category ? context.category : "");
    if (category == QLatin1String("qt.sql") || category.startsWith(QLatin1String("qt.sql."))
        || message.startsWith(QLatin1String("This version of PostgreSQL is not supported"))
        || message.contains(QLatin1String("Unable to free statement")))
        return;
    using ToolOutput::Priority;
    const Priority priority = type == QtDebugMsg || type == QtInfoMsg ? Priority::Info
        : type == QtWarningMsg                                        ? Priority::Warning
                                                                      : Priority::Error;
    ToolOutput::err(priority, message);
    if (type == QtFatalMsg)
        std::abort();
}
}

QString ToolOutput::shown(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (!escaped(c)) {
            result += QString::fromUcs4(&c, 1);
            continue;
        }
        switch (c) {
        case U'\n': result += QLatin1String("\\n"); break;
        case U'\r': result += QLatin1String("\\r"); break;
        case U'\t': result += QLatin1String("\\t"); break;
        default:
            result += c < 0x100 ? QStringLiteral("\\x%1").arg(uint(c), 2, 16, QChar(u'0'))
                                : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QChar(u'0'));
        }
    }
    return result;
}

std::string ToolOutput::shown(const std::string &utf8)
{
    return shown(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).toStdString();
}

QString ToolOutput::oneLine(QString text)
{
    // PL/pgSQL appends where the error was raised: no help to an administrator.
    const qsizetype context = text.indexOf(QLatin1String("\nCONTEXT:"));
    if (context >= 0)
        text.truncate(context);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

QString ToolOutput::maskedServer(const QString &server)
{
    const qsizetype scheme = server.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return server;
    // The user's part ends at the authority's last '@' (a password may hold one).
    qsizetype end = server.indexOf(u'/', scheme + 3);
    if (end < 0)
        end = server.size();
    const qsizetype at = server.lastIndexOf(u'@', end - 1);
    const qsizetype colon = server.indexOf(u':', scheme + 3);
    if (at < scheme + 3)
        return server;
    if (at < 0 || colon < 0 || colon > at)
        return server;
    return server.left(colon + 1) + QLatin1String("***") + server.mid(at);
}

std::string ToolOutput::maskedServer(const std::string &server)
{
    return maskedServer(QString::fromUtf8(server.data(), qsizetype(server.size()))).toStdString();
}

void ToolOutput::setProgram(const char *name)
{
    g_program = name;
}

bool ToolOutput::stderrIsJournal()
{
    static const bool journal = [] {
        const QByteArray stream = qgetenv("JOURNAL_STREAM");
        struct stat st;
        if (stream.isEmpty() || ::fstat(STDERR_FILENO, &st) != 0)
            return false;
        return stream == QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
    }();
    return journal;
}

QString ToolOutput::stdoutFailure()
{
    const int error = g_stdoutErrno.load();
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

void ToolOutput::out(const QString &line)
{
    writeLine(stdout, shown(line).toUtf8() + '\n');
}

void ToolOutput::err(Priority priority, const QString &line)
{
    QByteArray bytes;
    if (stderrIsJournal())
        bytes = '<' + QByteArray::number(int(priority)) + '>';
    bytes += shown(line).toUtf8() + '\n';
    writeLine(stderr, bytes);
}

void ToolOutput::error(const QString &message)
{
    err(Priority::Error, QString::fromUtf8(g_program) + QLatin1String(": ") + message);
}

void ToolOutput::warning(const QString &message)
{
    err(Priority::Warning, QString::fromUtf8(g_program) + QLatin1String(": warning: ") + message);
}

void ToolOutput::info(const QString &message)
{
    err(Priority::Info, QString::fromUtf8(g_program) + QLatin1String(": ") + message);
}

void ToolOutput::setUp(const char *program)
{
    setProgram(program);
    std::signal(SIGPIPE, SIG_IGN);
    // A write over the file size limit fails with its cause, as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    qInstallMessageHandler(messageHandler);
}
