#pragma once
// A file's bytes, for comparing written files with expected ones.
#include <QByteArray>
#include <QFile>
#include <QString>

// Empty when the file cannot be read: a test compares it with what it wants.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}
