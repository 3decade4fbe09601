#pragma once
// Article barcode labels: the articles to label (name order, the articles window's family filter),
// the range between two of them, and the sheet rendered from "reports/barcode.rtm" with the labels
// filled by name and every barcode from the article's barcode. Widget-free; database errors throw
// DbError, a broken template report::Error.
#include <QList>
#include <QLocale>
#include <QString>
#include "shared/money/Money.h"
#include "shared/report/Report.h"

namespace orv {

class Database;

struct FilaEtiqueta {
    QString codigo, barCode, familia, articulo, des, img;
    Money precio;
};

namespace etiquetas {

inline const QString Plantilla = QStringLiteral("reports/barcode.rtm");

// QEtiquetas: every article (idFam > 0: of that family) in name order, its family's name empty
// when it has none.
QList<FilaEtiqueta> leer(Database &db, int idFam);
// The labels from row `desde` to row `hasta` (0-based, both included; swapped when reversed).
report::Document render(const report::Template &t, const QList<FilaEtiqueta> &filas, int desde, int hasta,
                        const QLocale &locale = QLocale());

} // namespace etiquetas
} // namespace orv
