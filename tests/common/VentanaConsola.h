#pragma once
// Header-only (the support library does not link the console): the window with the panel bodies
// the main window makes, and the main window's start sequence for the station subsystems.
#include "console/app/PuestosSubsystems.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace orvtest {

struct VentanaPaneles {
    QWidget win;
    QLabel *cabecera = nullptr;   // JvContenidoHeader
    VentanaPaneles()
    {
        auto *l = new QHBoxLayout(&win);
        for (const char *n : {"JvNavegacionBody", "JvContenidoBody", "JvAccionesBody"}) {
            auto *b = new QWidget(&win);
            b->setObjectName(QString::fromLatin1(n));
            auto *bl = new QVBoxLayout(b);
            const bool contenido = QLatin1String(n) == QLatin1String("JvContenidoBody");
            if (contenido) {
                cabecera = new QLabel(b);
                cabecera->setObjectName(QStringLiteral("JvContenidoHeader"));
                bl->addWidget(cabecera);
            }
            l->addWidget(b, contenido ? 3 : 1);
        }
        win.resize(1100, 600);
    }
};

// The main window's order of the start steps that build the station lists and views.
inline void ArrancarPuestos(orv::PuestosSubsystems &subs)
{
    subs.createStationLists();
    subs.prepareGrid();
    subs.buildNavigation();
    subs.enableStationViews();
    subs.createStations();
    subs.selectFirstViews();
}

} // namespace orvtest
