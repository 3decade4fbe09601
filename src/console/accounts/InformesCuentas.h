#pragma once
// The accounts page's printed forms through the report layer: the account card
// ("reports/seasonticket.rtm", filled by item name) and the address labels ("reports/labels.rtm",
// one label per account of a login range, in login order).
//
// Widget-free; a broken template throws report::Error, a database failure DbError.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include "shared/report/Report.h"

namespace orv {

class Translator;

class Database;

inline const QString PlantillaCarnet = QStringLiteral("reports/seasonticket.rtm");
inline const QString PlantillaEtiquetas = QStringLiteral("reports/labels.rtm");

struct DatosCarnet {
    QString login, password, nombre, direccion, foto;
    QDate alta;
};
// The shipped card's own texts print in the language of `textos` (its "Plantilla." strings).
report::Document carnetCuenta(const DatosCarnet &d, const QLocale &loc = QLocale(), const Translator *textos = nullptr);

// The names each template's labels may bear (offered by the designers' name picker).
QStringList nombresCarnet();
QStringList nombresEtiquetas();

// Logins of the accounts (not codes), in login order: the label dialog's two lists.
QStringList loginsEtiquetas(Database &db);
// The labels from one login to another (a reversed range is swapped); no rows when either login is
// not an account.
report::Document etiquetas(Database &db, const QString &desde, const QString &hasta);

} // namespace orv
