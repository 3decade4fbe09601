#pragma once
// Barcodes through libzint's vector output, turned into rectangles and texts in mm.
#include "shared/report/Template.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace orv::report {

struct BarcodeText {
    QRectF r;          // mm, relative to the box
    double sizeMm = 0; // font height
    QString text;
    int halign = 0;    // 0 centre, 1 left, 2 right
};

struct BarcodeShape {
    bool ok = false;
    QString error;                 // why nothing is drawn (names the code)
    Symbology used = Symbology::Auto;
    std::vector<QRectF> bars;      // mm, relative to the box's top left corner
    std::vector<BarcodeText> texts;
};

// The symbology `auto` stands for with this data: EAN-13 for 13 digits with a valid check digit
// and for 12 digits with a valid UPC check digit (printed as EAN-13 with a leading 0), else Code 128.
Symbology resolveAuto(const QString &data);
bool eanCheckOk(const QString &digits);          // last digit is the EAN/UPC check digit
// Data that the symbology cannot carry, or a box too narrow, gives ok = false and no bars.
BarcodeShape encodeBarcode(Symbology s, const QString &data, QSizeF box, double module, bool showText);

} // namespace orv::report
