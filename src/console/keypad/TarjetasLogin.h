#pragma once
// The login cards of new quick accounts: one card per account from "reports/seasonlogin.rtm",
// each its own job "Season login" on the login-card printer, with no dialog; a file as the
// printer gets one document with a page per card.
#include "console/keypad/TecladoLogica.h"
#include "shared/report/Output.h"

#include <QDateTime>
#include <QLocale>

namespace orv {

class Translator;

// Fills ppLogin, ppPassword, ppDateTime (the locale's short date and long time) and ppAmount (the
// amount due of the whole batch, in the locale's currency). Stops at the first card that cannot be
// printed and says why; a broken template is a Failed outcome naming the file.
// The shipped card's own texts print in the language of `textos` (its "Plantilla." strings).
report::PrintOutcome ImprimirTarjetasLogin(const CuentasRapidasHechas &cuentas, const QString &impresora,
                                           const QDateTime &ahora, const QLocale &locale = QLocale(),
                                           const Translator *textos = nullptr);

} // namespace orv
