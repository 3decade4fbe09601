#pragma once
// The console's start-time settings and the small rules of its main window that need no window:
// the derived settings of the options row, the status-icon entries of config.ini, the status-bar
// panel widths and texts.
#include "shared/icons/IconLibrary.h"
#include "shared/money/Money.h"
#include <QString>
#include <array>
#include <optional>

namespace orv {

// Taken from the options row once, at the end of the start sequence.
struct StartSettings {
    int IntervaloPing = 0;                          // ms between two lines to a station
    Money AlarmaCredito;                            // low-credit alarm threshold
    int CambioTarifa = 0;                           // 0: busy stations follow the time band's tariff
    Money PasoRedondeo = Money::fromRaw(100);       // rounding step of session costs
    int IdTaxGeneral = -1;                          // tasas.IdTax of the general tax, -1 without a row
    int DiaFranjas = -1;                            // weekday (0 Monday) of the time bands in memory
};

// The values of the console that every station reads; written by the start sequence.
StartSettings &consoleSettings();

// ping in seconds; alarmacredito as stored; redondeo, or 0.01 when it is not above zero.
StartSettings deriveStartSettings(int ping, Money alarmacredito, int cambiotarifa, Money redondeo,
                                  StartSettings base = {});

// Widths of status panels 0..2 from the navigation panel's and the content's widths.
std::array<int, 3> statusPanelWidths(int navigationWidth, int contentWidth);

// The four texts and the tag of the status bar (ActualizarBarraEstado): a text that is not given
// leaves its panel unchanged; the tag changes only together with panel 3's text.
class StatusBarModel {
public:
    // Returns true when panel 3 (and with it the tag) changed, so the bar must be repainted.
    bool update(std::optional<QString> p0, std::optional<QString> p1, std::optional<QString> p2,
                std::optional<QString> p3, int tag);
    QString text(int panel) const { return texts_.at(panel); }
    int tag() const { return tag_; }
private:
    std::array<QString, 4> texts_;
    int tag_ = -1;
};

} // namespace orv
