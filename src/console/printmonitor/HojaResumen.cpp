/*
 * Builds and prints the summary sheet of an approved print job. HojaResumen opens the monitor
 * template, translates its texts when a translator is given, fills each named text from the job
 * and the given time, and renders it. ImprimirHojaResumen prints that document on the job's
 * printer. It turns each outcome into a reason in the translator's language, or an empty string
 * when the sheet printed. A template error is caught there and answered with a reason that names
 * the template file.
 */
#include "console/printmonitor/HojaResumen.h"

#include "platform/Translator.h"
#include "shared/report/Report.h"

namespace orv {

report::Document HojaResumen(const TTrabajo &j, const QString &anonimo, const QDateTime &ahora, const QLocale &locale,
                             const Translator *textos)
{
    using namespace report;
    // A report::Error from opening, translating or rendering leaves this function;
    // ImprimirHojaResumen is where it is caught.
    Template plantilla = openTemplate(QStringLiteral("reports/monitor.rtm")).tpl;
    if (textos)
        translateTexts(plantilla, *textos, QStringLiteral("Plantilla."));
    Report rep(std::move(plantilla));
    rep.setLocale(locale);
    rep.setNow(ahora);
    // A job without an account shows the caller's anonymous label in both user fields.
    const QString usuario = j.Cuenta.isEmpty() ? anonimo : j.Cuenta;
    const QString fecha = locale.toString(ahora.date(), QLocale::ShortFormat);
    // The time uses the locale's long format without the zone, while the date uses the short
    // format.
    const QString hora = longTimeWithoutZone(ahora.time(), locale);
    const std::pair<const char16_t *, QString> valores[] = {
        {u"ppDocumento0", j.Documento},         {u"ppDocument", j.Documento},
        {u"ppPaginas0", QString::number(j.Paginas)}, {u"ppPages", QString::number(j.Paginas)},
        {u"ppCopias0", QString::number(j.Copias)},   {u"ppCopies", QString::number(j.Copias)},
        {u"ppImpresora0", j.Impresora},         {u"ppPrinter", j.Impresora},
        {u"ppPuesto0", QString::number(j.NPuesto)},  {u"ppTerminal", QString::number(j.NPuesto)},
        {u"ppGrupo0", j.Grupo},
        {u"ppUsuario0", usuario},               {u"ppUser", usuario},
        {u"ppFecha0", fecha},                   {u"ppDate", fecha},
        {u"ppHora0", hora},                     {u"ppTime", hora}};
    for (const auto &[nombre, valor] : valores)
        rep.setText(QStringView(nombre), valor);
    rep.setTitle(QStringLiteral("Resumen ID %1").arg(j.Numero));
    return rep.render();
}

QString ImprimirHojaResumen(const TTrabajo &j, const QString &anonimo, const QDateTime &ahora, const QLocale &locale,
                            const Translator *textos)
{
    const auto texto = [textos, &j](const char *clave, const char *espanol, const QString &dato = {}) {
        QString t = textos ? textos->str(QLatin1String(clave), QString::fromUtf8(espanol)) : QString::fromUtf8(espanol);
        // Every {1} becomes dato, or the job's printer when dato is empty. For example, with
        // printer P1, "la impresora \"{1}\" no existe" becomes "la impresora \"P1\" no existe".
        return t.replace(QLatin1String("{1}"), dato.isEmpty() ? j.Impresora : dato);
    };
    const auto registrar = [&j](const QString &detalle) {
        qWarning("Summary sheet of print job %d on \"%s\" not printed: %s", j.Numero, qPrintable(j.Impresora),
                 qPrintable(detalle));
    };
    report::PrintOutcome out;
    try {
        out = report::printDocument(HojaResumen(j, anonimo, ahora, locale, textos), j.Impresora,
                                    QStringLiteral("Resumen ID %1").arg(j.Numero));
    } catch (const report::Error &e) {
        registrar(e.text());
        // Here {1} is the template file from the error rather than the printer.
        return texto("ResumenPlantilla", "la plantilla \"{1}\" no se puede usar", e.file());
    }
    // The log gets the outcome's error whenever it is not ok, including outcomes that are answered
    // below with a fixed text.
    if (!out.ok())
        registrar(out.error);
    switch (out.result) {
    case report::PrintOutcome::Printed: return {};
    case report::PrintOutcome::NoPrinterChosen: return texto("ResumenSinImpresora", "no se ha elegido ninguna impresora");
    case report::PrintOutcome::NoPrinterInstalled:
        return texto("ResumenNingunaImpresora", "no hay ninguna impresora instalada");
    case report::PrintOutcome::PrinterNotFound: return texto("ResumenImpresoraNoExiste", "la impresora \"{1}\" no existe");
    // Failed breaks out to the generic "could not print" text that follows the switch.
    case report::PrintOutcome::Failed: break;
    }
    return texto("ResumenNoImpresa", "no se ha podido imprimir en \"{1}\"");
}

} // namespace orv
