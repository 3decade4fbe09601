#include "console/printmonitor/HojaResumen.h"

#include "shared/report/Report.h"

namespace orv {

report::Document HojaResumen(const TTrabajo &j, const QString &anonimo, const QDateTime &ahora, const QLocale &locale,
                             const Translator *textos)
{
    using namespace report;
    Template plantilla = openTemplate(QStringLiteral("reports/monitor.rtm")).tpl;
    if (textos)
        translateTexts(plantilla, *textos, QStringLiteral("Plantilla."));
    Report rep(std::move(plantilla));
    rep.setLocale(locale);
    rep.setNow(ahora);
    const QString usuario = j.Cuenta.isEmpty() ? anonimo : j.Cuenta;
    const QString fecha = locale.toString(ahora.date(), QLocale::ShortFormat);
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

report::PrintOutcome ImprimirHojaResumen(const TTrabajo &j, const QString &anonimo, const QDateTime &ahora, const QLocale &locale,
                                         const Translator *textos)
{
    try {
        return report::printDocument(HojaResumen(j, anonimo, ahora, locale, textos), j.Impresora, QStringLiteral("Resumen ID %1").arg(j.Numero));
    } catch (const report::Error &e) {
        report::PrintOutcome out;
        out.result = report::PrintOutcome::Failed;
        out.error = e.text();
        return out;
    }
}

} // namespace orv
