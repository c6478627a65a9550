#pragma once
// The screen tests reach a screen's controls by their object names, as a
// person finds them by their captions: the screens keep their widgets private.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace controls_detail {

// Breadth-first, so that the screen's own control wins over a same-named one
// further down; other windows parented to the screen (an editor it opened)
// are not searched.
inline QObject *find(QObject *screen, const QString &name)
{
    QObjectList level = screen->children();
    while (!level.isEmpty()) {
        QObjectList next;
        for (QObject *o : level) {
            if (qobject_cast<QDialog *>(o))
                continue;
            if (o->objectName() == name)
                return o;
            next += o->children();
        }
        level = next;
    }
    return nullptr;
}

}   // namespace controls_detail

// The control named `objectName` in `screen`, of class T. A missing or
// differently typed control ends the test run with a message naming both,
// rather than a null pointer crash somewhere later.
template <class T>
T *control(QObject *screen, const char *objectName)
{
    if (!screen)
        qFatal("control(\"%s\"): no screen", objectName);
    QObject *found = controls_detail::find(screen, QString::fromUtf8(objectName));
    if (!found)
        qFatal("%s has no control named \"%s\"", qPrintable(screen->objectName()), objectName);
    T *typed = qobject_cast<T *>(found);
    if (!typed)
        qFatal("%s's control \"%s\" is a %s, not the class the test asked for", qPrintable(screen->objectName()),
               objectName, found->metaObject()->className());
    return typed;
}

template <class T, class S>
T *control(const std::unique_ptr<S> &screen, const char *objectName)
{
    return control<T>(screen.get(), objectName);
}

template <class T, class S>
T *control(const QPointer<S> &screen, const char *objectName)
{
    return control<T>(screen.data(), objectName);
}
