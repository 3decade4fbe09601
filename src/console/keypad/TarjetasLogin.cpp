#include "console/keypad/TarjetasLogin.h"

#include "shared/report/Report.h"

#include <QFileInfo>

namespace orv {

report::PrintOutcome ImprimirTarjetasLogin(const CuentasRapidasHechas &cuentas, const QString &impresora,
                                           const QDateTime &ahora, const QLocale &locale, const Translator *textos)
{
    using namespace report;
    PrintOutcome out;
    out.result = PrintOutcome::Printed;
    if (cuentas.logins.isEmpty())
        return out;
    Template plantilla;
    try {
        // Read at every run: a card designed in the configuration program prints at once.
        plantilla = openTemplate(QStringLiteral("reports/seasonlogin.rtm")).tpl;
        if (textos)
            translateTexts(plantilla, *textos, QStringLiteral("Plantilla."));
    } catch (const Error &e) {
        out.result = PrintOutcome::Failed;
        out.error = e.text();
        return out;
    }
    const QString fecha = locale.toString(ahora.date(), QLocale::ShortFormat) + u' ' + longTimeWithoutZone(ahora.time(), locale);
    // A file as the printer holds one document: the batch goes there as one, a page per card,
    // instead of each card replacing the one before.
    const QString destino = impresora.trimmed();
    const bool unFichero = destino.startsWith(u'/') && !QFileInfo(destino).isDir();
    Document lote;
    for (int i = 0; i < cuentas.logins.size(); ++i) {
        Report rep(plantilla);
        rep.setLocale(locale);
        rep.setNow(ahora);
        rep.setTitle(QStringLiteral("Season login"));
        rep.setText(u"ppLogin", cuentas.logins.at(i));
        rep.setText(u"ppPassword", cuentas.passwords.value(i));
        rep.setText(u"ppDateTime", fecha);
        rep.setText(u"ppAmount", cuentas.vista.total.toCurrencyString(locale));
        Document tarjeta = rep.render();
        if (unFichero) {
            if (lote.pages.empty())
                lote = std::move(tarjeta);
            else
                lote.pages.insert(lote.pages.end(), tarjeta.pages.begin(), tarjeta.pages.end());
            continue;
        }
        out = printDocument(tarjeta, impresora, QStringLiteral("Season login"));
        if (!out.ok())
            return out;
    }
    if (unFichero)
        out = printDocument(lote, impresora, QStringLiteral("Season login"));
    return out;
}

} // namespace orv
