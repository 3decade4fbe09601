/*
 * Holds the console's one shared StartSettings and the window-free rules around it. It turns the
 * options row into settings, splits the status bar into panel widths and keeps the status bar's
 * texts.
 */
#include "console/core/ConsoleSettings.h"
#include "shared/options/Options.h"

namespace orv {

StartSettings &consoleSettings()
{
    static StartSettings s;
    return s;
}

StartSettings deriveStartSettings(int ping, Money alarmacredito, int cambiotarifa, Money redondeo,
                                  StartSettings base)
{
    // The option is stored in seconds; the settings keep milliseconds, so 5 becomes 5000.
    base.IntervaloPing = ping * 1000;
    base.AlarmaCredito = alarmacredito;   // compared as stored: Parametros takes its decimals
    base.CambioTarifa = cambiotarifa;
    base.PasoRedondeo = pasoRedondeo(redondeo);
    return base;
}

std::array<int, 3> statusPanelWidths(int navigationWidth, int contentWidth)
{
    // Example: contentWidth 10 gives 13 / 2 = 6 for panel 1 and 13 - 6 = 7 for panel 2, so the odd
    // unit goes to panel 2.
    const int p1 = (contentWidth + 3) / 2;   // toward zero, as the integer division does
    return {navigationWidth + 1, p1, contentWidth + 3 - p1};
}

bool StatusBarModel::update(std::optional<QString> p0, std::optional<QString> p1,
                            std::optional<QString> p2, std::optional<QString> p3, int tag)
{
    if (p0) texts_[0] = *p0;
    if (p1) texts_[1] = *p1;
    if (p2) texts_[2] = *p2;
    if (!p3)
        return false;
    texts_[3] = *p3;
    tag_ = tag;
    return true;
}

} // namespace orv
