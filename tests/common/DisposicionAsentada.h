#pragma once
// Waiting for a window's layout to settle. After a window is shown or maximised, or a panel is
// shown, hidden or filled, its widgets reach their places through a chain of events (the window
// system's new size, the layouts' requests, an animation's steps, a view's delayed layout), each
// handled in a later turn of the event loop than the one before. A busy machine may not have
// handled them a fixed number of milliseconds later: tests that read sizes or take pictures wait
// here instead.
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace orvtest {

// True once `ventana` has its final size (a maximised window fills its screen's free area) and
// two turns of the event loop in a row delivered nothing but painting and moved, resized, showed
// or hid none of its widgets; false if that has not happened within `ms`.
inline bool disposicionAsentada(QWidget *ventana, int ms = 10000)
{
    struct Eventos : QObject {
        int vistos = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            const QEvent::Type t = e->type();
            if (t != QEvent::Paint && t != QEvent::UpdateRequest && t != QEvent::UpdateLater)
                ++vistos;
            return false;
        }
    } eventos;
    QCoreApplication::instance()->installEventFilter(&eventos);
    const auto foto = [ventana] {
        QList<QRect> f{ventana->frameGeometry()};
        for (const QWidget *w : ventana->findChildren<QWidget *>())
            f << (w->isVisible() ? w->geometry() : QRect());
        return f;
    };
    QList<QRect> previa;
    int quietas = 0;
    const bool asentada = QTest::qWaitFor([&] {
        QList<QRect> ahora = foto();
        quietas = ahora == previa && eventos.vistos == 0 ? quietas + 1 : 0;
        previa = std::move(ahora);
        eventos.vistos = 0;
        if (ventana->isMaximized() && ventana->screen()
            && ventana->frameGeometry() != ventana->screen()->availableGeometry())
            return false;
        return quietas >= 2;
    }, ms);
    QCoreApplication::instance()->removeEventFilter(&eventos);
    return asentada;
}

} // namespace orvtest
