/*
 * Builds the on-screen keypad as a grid. Each button re-emits tecla with its key and digit, so the
 * window treats a press like the matching keyboard key. Row 0 holds C / * -, Delete sits under the
 * minus sign, and Enter fills column 3 from row 2 to row 4. 0 spans two columns on row 4, beside
 * the point.
 */
#include "pos/sale/ui/TecladoTPV.h"
#include "pos/sale/ui/BotoneraTPV.h"
#include <QGridLayout>
#include <QPushButton>

namespace orv {

TecladoTPV::TecladoTPV(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Teclado"));
    auto *g = new QGridLayout(this);
    g->setSpacing(3);
    auto key = [this, g](const QString &name, const QString &text, int r, int c, int rs, int cs, VentaTPV::Tecla t, int digito) {
        auto *b = botonTPV(this, name, text);
        b->setMinimumSize(48, 56);
        // A key spanning rows (Enter) fills them, gaps included.
        b->setMaximumHeight(64 * rs + g->spacing() * (rs - 1));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        g->addWidget(b, r, c, rs, cs);
        connect(b, &QPushButton::clicked, this, [this, t, digito] { emit tecla(t, digito); });
    };
    const struct { const char *name, *text; int r, c; VentaTPV::Tecla t; } simb[] = {
        {"T_cero", "C", 0, 0, VentaTPV::Tecla::C},       {"T_barra", "/", 0, 1, VentaTPV::Tecla::Barra},
        {"T_por", "*", 0, 2, VentaTPV::Tecla::Por},      {"T_menos", "-", 0, 3, VentaTPV::Tecla::Menos},
        {"T_punto", ".", 4, 2, VentaTPV::Tecla::Punto},  {"T_supr", "Supr", 1, 3, VentaTPV::Tecla::Supr},
    };
    for (const auto &s : simb)
        key(QString::fromLatin1(s.name), QString::fromLatin1(s.text), s.r, s.c, 1, 1, s.t, 0);
    key(QStringLiteral("T_Intro"), QStringLiteral("Enter"), 2, 3, 3, 1, VentaTPV::Tecla::Intro, 0);
    for (int d = 0; d <= 9; ++d) {
        // Digits form a calculator block with 7 8 9 on top. For example, 5 gives row 3 − 4/3 = 2
        // and column 4 % 3 = 1, and 7 gives row 1, column 0.
        const int r = d == 0 ? 4 : 3 - (d - 1) / 3, c = d == 0 ? 0 : (d - 1) % 3;
        key(QStringLiteral("T%1").arg(d), QString::number(d), r, c, 1, d == 0 ? 2 : 1, VentaTPV::Tecla::Digito, d);
    }
    // The keys together at the top, level with the lines, not spread over the height.
    g->setRowStretch(5, 1);
}

} // namespace orv
