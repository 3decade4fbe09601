#pragma once
// The two templates of the console designed from the options window: the session login card and
// the print summary sheet. What each designer offers, without windows.
#include <QString>
#include <QStringList>
#include <vector>
#include "shared/report/Template.h"

namespace orv {

struct PlantillaDiseno {
    QString relative;                        // in the programs' folder
    std::vector<report::ItemKind> palette;
    QStringList labelNames;                  // the names the picker offers a new label
    QString textos;                          // the console window whose language file prints its texts
};

// BtnSesion: reports/seasonlogin.rtm; the names the console fills on each card.
PlantillaDiseno disenoTarjetaSesion();
// BtnResumen: reports/monitor.rtm; the nine names the console's print monitor fills (the names
// it fills, so a summary designed with the offered names prints its values).
PlantillaDiseno disenoHojaResumen();

} // namespace orv
