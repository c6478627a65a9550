#pragma once
#include "data/dialect.h"
#include <QList>
#include <memory>

// A backend as the layer above finds it: which database texts it serves and
// its dialect. The list is data/backends/registry.cpp; the first that serves
// a text has it, so a catch-all comes last.
struct RegisteredBackend
{
    bool (*serves)(const QString &database);
    std::unique_ptr<Dialect> (*make)();
};

const QList<RegisteredBackend> &registeredBackends();
