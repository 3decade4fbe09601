/*
 * Builds the two designer setups the options window offers: each gives the template path, the item
 * kinds its palette allows, the names proposed for a new label and the console window whose
 * language file supplies printed texts.
 */
#include "config/languages/Plantillas.h"

namespace orv {

using report::ItemKind;

PlantillaDiseno disenoTarjetaSesion()
{
    return {QStringLiteral("reports/seasonlogin.rtm"),
            {ItemKind::Label, ItemKind::Memo, ItemKind::Image, ItemKind::Shape, ItemKind::Line, ItemKind::DataText},
            {QStringLiteral("ppLogin"), QStringLiteral("ppPassword"), QStringLiteral("ppDateTime"), QStringLiteral("ppAmount")},
            QStringLiteral("FrmMain")};
}

PlantillaDiseno disenoHojaResumen()
{
    // Unlike the session card, this palette has no Memo or DataText items, so a summary sheet
    // holds only labels, pictures, shapes and lines.
    return {QStringLiteral("reports/monitor.rtm"),
            {ItemKind::Label, ItemKind::Image, ItemKind::Shape, ItemKind::Line},
            {QStringLiteral("ppDocumento0"), QStringLiteral("ppPaginas0"), QStringLiteral("ppCopias0"), QStringLiteral("ppImpresora0"),
             QStringLiteral("ppPuesto0"), QStringLiteral("ppGrupo0"), QStringLiteral("ppUsuario0"), QStringLiteral("ppFecha0"),
             QStringLiteral("ppHora0")},
            QStringLiteral("FrmMonitor")};
}

} // namespace orv
