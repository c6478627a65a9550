#pragma once
// What the screenshot programs share: a window saved as a PNG with a caption
// bar drawn above it, and the command line (--server, --user, --output).
#include "data/dberror.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPainter>
#include <cstdio>
#include <exception>
#include <functional>

namespace screenshot {

inline QString &outDir()
{
    static QString dir;
    return dir;
}

// The window with a plain caption bar above it, as a window manager would draw it.
inline void save(QWidget *window, const QString &name)
{
    window->ensurePolished();
    QApplication::processEvents();
    const QPixmap body = window->grab();
    const int bar = 24;
    QPixmap shot(body.width() + 2, body.height() + bar + 1);
    shot.fill(QColor(80, 96, 128));
    QPainter p(&shot);
    p.drawPixmap(1, bar, body);
    const QIcon icon = window->windowIcon();
    int x = 6;
    if (!icon.isNull()) {
        p.drawPixmap(x, 4, icon.pixmap(16, 16));
        x += 22;
    }
    QFont f = window->font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(x, 0, shot.width() - x, bar), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    p.end();
    const QString file = QDir(outDir()).filePath(name + QStringLiteral(".png"));
    if (!shot.save(file))
        throw DbError(QStringLiteral("Cannot write %1").arg(file));
    std::printf("%s\n", qPrintable(file));
}

// Parses the command line and calls render(server, user); errors end in status 1.
inline int run(QCoreApplication &app, const char *tool, const QString &description,
               const std::function<void(const QString &, const QString &)> &render)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("sqlite:FOLDER or postgresql://..."),
                                       QStringLiteral("uri"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("name"));
    const QCommandLineOption outOpt(QStringLiteral("output"), QStringLiteral("Folder for the PNG files."),
                                    QStringLiteral("dir"));
    parser.addOptions({serverOpt, userOpt, outOpt});
    parser.process(app);
    outDir() = parser.value(outOpt);
    if (parser.value(serverOpt).isEmpty() || outDir().isEmpty()) {
        std::fprintf(stderr, "%s: --server and --output are required\n", tool);
        return 1;
    }
    QDir().mkpath(outDir());
    try {
        render(parser.value(serverOpt), parser.value(userOpt));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", tool, qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}

}   // namespace screenshot
