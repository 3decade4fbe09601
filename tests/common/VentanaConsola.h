#pragma once
// Header-only (the support library does not link the console): the window with the panel bodies
// the main window makes, for views built apart from it, and the console's start over them.
#include "console/app/ConsoleData.h"
#include "console/app/ConsoleStartup.h"
#include "console/app/PuestosSubsystems.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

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

// The console's own start sequence over the station subsystems, with the login answered by "ADMIN"
// and the station socket on a free port; true when it started. The sequence's timers and socket go
// with it when it returns: the test drives the station timer itself.
inline bool ArrancarPuestos(orv::PuestosSubsystems &subs, std::function<orv::Database *()> database)
{
    struct Respuestas : orv::StartupUi {
        std::optional<QString> login() override { return QStringLiteral("ADMIN"); }
        void showOperator(const QString &) override {}
        int activeLanguage() const override { return 1; }
        void setLanguage(int) override {}
    } ui;
    orv::SqlConsoleData data(std::move(database));
    orv::ConsoleStartup inicio(subs, data);
    inicio.setPort(0);
    return inicio.run(ui) == orv::ConsoleStartup::Result::Started;
}

} // namespace orvtest
