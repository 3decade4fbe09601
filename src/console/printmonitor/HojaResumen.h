#pragma once
// The summary sheet of a print job approved "with summary": "reports/monitor.rtm" filled with the
// job and printed on the job's printer as "Resumen ID " + the job's number.
#include "console/printmonitor/MonitorImpresion.h"
#include "shared/report/Output.h"

#include <QDateTime>
#include <QLocale>

namespace orv {

class Translator;

// The sheet's document. Fills the names the console has always filled (ppDocumento0, ppPaginas0,
// ppCopias0, ppImpresora0, ppPuesto0, ppGrupo0, ppUsuario0, ppFecha0, ppHora0) and the names the
// configuration program's designer used to offer (ppDocument, ppPages, ppCopies, ppPrinter,
// ppTerminal, ppUser, ppDate, ppTime), so sheets designed either way print filled.
// The shipped sheet's own texts print in the language of `textos` (its "Plantilla." strings).
// Throws report::Error when the template is broken.
report::Document HojaResumen(const TTrabajo &trabajo, const QString &anonimo, const QDateTime &ahora,
                             const QLocale &locale = QLocale(), const Translator *textos = nullptr);

// Prints it. Answers why it did not print, in the language of `textos` (the monitor's language
// file; Spanish without it), or nothing when it printed; never throws (the job's move, charge and
// log do not wait on it). The whole detail goes to the program's log.
QString ImprimirHojaResumen(const TTrabajo &trabajo, const QString &anonimo, const QDateTime &ahora,
                            const QLocale &locale = QLocale(), const Translator *textos = nullptr);

} // namespace orv
