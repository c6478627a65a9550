#include "framework/appsupport.h"
#include "framework/grids.h"
#include <QApplication>
#include <QFocusFrame>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QTranslator>

namespace {

// Drawn in the margin around the control: line edits, grids, combos, check
// boxes and tab bars look alike with or without focus in the Fusion style.
class FocusFrame : public QFocusFrame
{
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(0, 102, 204), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

QPointer<QTranslator> translator;
QPointer<FocusFrame> frame;
QPointer<QObject> follower;

// A cell editor stands for its grid; windows and pop-ups get no frame.
QWidget *frameTarget(QWidget *focus)
{
    if (!focus || focus->isWindow() || !focus->parentWidget())
        return nullptr;
    const Qt::WindowType type = focus->window()->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return nullptr;
    for (QWidget *w = focus; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<DataGrid *>(w))
            return w;
    return focus;
}

void follow(QWidget *now)
{
    QWidget *target = frameTarget(now);
    if (!target) {
        // Focus gone to another window or a pop-up: the frame stays with its
        // control only while that window keeps it.
        if (frame && frame->widget() && !now)
            return;
        if (frame && now && frame->widget() && frame->widget()->window() != now->window())
            frame->setWidget(nullptr);
        return;
    }
    if (!frame)
        frame = new FocusFrame(target);
    frame->setWidget(target);
}

void loadTranslations()
{
    if (translator)
        return;
    auto *t = new QTranslator(qApp);
    // qtbase holds the texts of the message boxes, the file dialog and the calendar.
    if (t->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        translator = t;
    } else {
        delete t;
    }
}

}   // namespace

void installAppSupport()
{
    if (!qApp)
        return;
    loadTranslations();
    if (!follower) {
        follower = new QObject(qApp);
        QObject::connect(qApp, &QApplication::focusChanged, follower, [](QWidget *, QWidget *now) { follow(now); });
    }
}

void removeAppSupport()
{
    delete follower.data();
    delete frame.data();
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator.data();
    }
}

QWidget *focusFrameTarget()
{
    return frame && frame->isVisible() ? frame->widget() : nullptr;
}
