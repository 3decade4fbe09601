#include "console/app/ui/ConsoleEvents.h"
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace orv {

bool ConsoleEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        // Toward the user (negative or zero delta) is the down arrow, away from the user the up arrow.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint d = wheel->angleDelta();
        const int delta = d.y() != 0 ? d.y() : d.x();
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return false;   // nothing has the focus: the wheel goes where it was going
        QKeyEvent press(QEvent::KeyPress, delta > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        return true;
    }
    case QEvent::KeyPress:
        // Offered once, to the widget the key is for (not again to its parents as it propagates).
        if (keyHook_ && watched->isWidgetType() && watched == QApplication::focusWidget())
            return keyHook_(static_cast<QKeyEvent *>(event));
        return false;
    default:
        return false;
    }
}

} // namespace orv
