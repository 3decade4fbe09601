/*
 * Turns barcode data into bar rectangles and text boxes in millimetres, relative to the top left
 * corner of a box. encodeBarcode resolves Auto, checks the data against the chosen symbology and
 * then runs libzint twice. The first pass measures the symbol's width in modules and how much room
 * its text takes. The second pass sets the bar height so the symbol fills the box. Any refusal
 * leaves ok false and puts the raw data and the reason in error.
 */
#include "shared/report/Barcode.h"

#include <zint.h>

#include <QRegularExpression>
#include <memory>

namespace orv::report {

namespace {

constexpr double MinModule = 0.19;   // mm: narrower bars do not scan reliably on label printers

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Weights run 3, 1, 3… from the rightmost data digit, because w = 4 - w toggles between 3 and 1.
// Example: "123" gives 3*3 + 2*1 + 1*3 = 14, and (10 - 4) % 10 = 6; the outer % 10 turns a sum
// that is a multiple of ten into 0.
int checkDigit(const QString &dataDigits)
{
    int sum = 0;
    for (int i = int(dataDigits.size()) - 1, w = 3; i >= 0; --i, w = 4 - w)
        sum += (dataDigits[i].unicode() - u'0') * w;
    return (10 - sum % 10) % 10;
}

// Lets unique_ptr free each zint symbol on every return path inside encode.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

bool eanCheckOk(const QString &digits)
{
    // At least two digits are needed so that one data digit precedes the check digit. Weighting
    // from the right makes the same test serve EAN-8, EAN-13 and UPC-A.
    return allDigits(digits) && digits.size() >= 2
        && checkDigit(digits.left(digits.size() - 1)) == digits.back().unicode() - u'0';
}

Symbology resolveAuto(const QString &data)
{
    if (data.size() == 13 && eanCheckOk(data))
        return Symbology::Ean13;
    if (data.size() == 12 && eanCheckOk(data))
        return Symbology::Ean13;
    return Symbology::Code128;
}

BarcodeShape encodeBarcode(Symbology s, const QString &rawData, QSizeF box, double module, bool showText)
{
    BarcodeShape out;
    // Only the trimmed text is encoded; rawData is kept so error messages quote what the caller
    // gave.
    QString data = rawData.trimmed();
    if (s == Symbology::Auto) {
        s = resolveAuto(data);
        if (s == Symbology::Ean13 && data.size() == 12)
            data.prepend(u'0');   // a UPC-A code is the EAN-13 with a leading zero
    }
    out.used = s;
    auto refuse = [&](const QString &why) {
        out.error = QStringLiteral("barcode \"%1\": %2").arg(rawData, why);
        return out;
    };
    if (data.isEmpty())
        return refuse(QStringLiteral("empty"));

    int symbology = BARCODE_CODE128;
    switch (s) {
    case Symbology::Ean13:
        if (!allDigits(data) || (data.size() != 12 && data.size() != 13))
            return refuse(QStringLiteral("EAN-13 takes 12 or 13 digits"));
        if (data.size() == 13 && !eanCheckOk(data))
            return refuse(QStringLiteral("wrong EAN-13 check digit"));
        // The check digit has already been verified, so only the data digits are passed on.
        if (data.size() == 13)
            data.chop(1);
        symbology = BARCODE_EANX;
        break;
    case Symbology::Ean8:
        if (!allDigits(data) || (data.size() != 7 && data.size() != 8))
            return refuse(QStringLiteral("EAN-8 takes 7 or 8 digits"));
        if (data.size() == 8 && !eanCheckOk(data))
            return refuse(QStringLiteral("wrong EAN-8 check digit"));
        if (data.size() == 8)
            data.chop(1);
        symbology = BARCODE_EANX;
        break;
    case Symbology::UpcA:
        if (!allDigits(data) || (data.size() != 11 && data.size() != 12))
            return refuse(QStringLiteral("UPC-A takes 11 or 12 digits"));
        if (data.size() == 12 && !eanCheckOk(data))
            return refuse(QStringLiteral("wrong UPC-A check digit"));
        if (data.size() == 12)
            data.chop(1);
        symbology = BARCODE_UPCA;
        break;
    case Symbology::Code39: {
        data = data.toUpper();
        static const QRegularExpression re(QStringLiteral("^[0-9A-Z \\-.$/+%]+$"));
        if (!re.match(data).hasMatch())
            return refuse(QStringLiteral("Code 39 takes digits, capital letters, space and - . $ / + %"));
        symbology = BARCODE_CODE39;
        break;
    }
    case Symbology::Code128:
    case Symbology::Auto:
        for (QChar c : data)
            if (c.unicode() > 0xff || c.unicode() < 0x20)
                return refuse(QStringLiteral("Code 128 takes Latin-1 text only"));
        symbology = BARCODE_CODE128;
        break;
    }

    const QByteArray utf8 = data.toUtf8();
    auto encode = [&](float height) -> std::unique_ptr<zint_symbol, SymbolDeleter> {
        std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
        if (!sym)
            return nullptr;
        sym->symbology = symbology;
        sym->input_mode = UNICODE_MODE;
        sym->show_hrt = showText ? 1 : 0;
        sym->scale = 0.5f;   // one vector unit is one module
        sym->output_options |= BARCODE_QUIET_ZONES;
        if (height > 0)
            sym->height = height;
        const int rc = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
        if (rc >= ZINT_ERROR || !sym->vector) {
            out.error = QStringLiteral("barcode \"%1\": %2").arg(rawData, QString::fromLatin1(sym->errtxt));
            return nullptr;
        }
        return sym;
    };
    // Height 0 keeps zint's default bar height. This pass exists only to measure units and
    // textUnits.
    auto sym = encode(0);
    if (!sym)
        return out;
    const double units = sym->vector->width;
    // Example: a 30 mm box and a 95-unit symbol give 0.316, so m = min(0.33, 0.316) = 0.316 when
    // no module width was requested.
    const double m = std::min(module > 0 ? module : 0.33, box.width() / units);
    if (m < MinModule)
        return refuse(QStringLiteral("does not fit in %1 mm").arg(box.width(), 0, 'f', 1));
    // Bars as tall as the box allows once the digits below them have their room.
    const double textUnits = sym->vector->height - sym->height;
    // The box height in modules, minus the text, leaves the bar height. Example: 20 mm / 0.316 ≈
    // 63.3 modules, less the text rows.
    const double wantedBars = box.height() / m - textUnits;
    if (wantedBars < 5)
        return refuse(QStringLiteral("the box is too low"));
    sym = encode(float(wantedBars));
    if (!sym)
        return out;
    // The symbol is centred horizontally; vertically it starts at the box's top.
    const double offsetX = (box.width() - sym->vector->width * m) / 2;
    for (auto *r = sym->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            out.bars.emplace_back(offsetX + r->x * m, r->y * m, r->width * m, r->height * m);
    for (auto *t = sym->vector->strings; t; t = t->next) {
        BarcodeText bt;
        bt.sizeMm = t->fsize * m;
        bt.text = QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length);
        bt.halign = t->halign;
        // When zint reports no width, fsize times length serves as an estimate.
        const double w = (t->width > 0 ? t->width : t->fsize * t->length) * m;
        double x = offsetX + t->x * m;
        // x is the anchor point, so centred text moves left by half its width and right-aligned
        // text by its full width.
        if (t->halign == 0)
            x -= w / 2;
        else if (t->halign == 2)
            x -= w;
        // The string's y is its baseline.
        bt.r = QRectF(x, t->y * m - bt.sizeMm, w, bt.sizeMm * 1.25);
        out.texts.push_back(bt);
    }
    // ok is set only after both passes have succeeded.
    out.ok = true;
    return out;
}

} // namespace orv::report
