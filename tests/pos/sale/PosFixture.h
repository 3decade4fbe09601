#pragma once
// A small catalogue for the point-of-sale tests: two families, articles with codes, barcodes,
// tax types and stock, and two tax types.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include "shared/db/Database.h"

namespace postest {

// Tax types: 1 "IVA 21" at 21 %, 2 "IVA 10" at 10 %. Families: 1 "Bebidas", 2 "Comida".
// Articles (id, code, barcode, name, price, tax, stock, family):
//   1 "A1"      ""              "Agua"       2.50  1  10  1
//   2 "B2"      "8400000000017" "Bocadillo"  4.00  2  20  2
//   3 "O'Brien" "84'01"         "Cafe O'Hara" 1.20 1   5  1
inline void catalogo(orv::Database &db)
{
    using orv::Dialect;
    using orv::Money;
    db.exec("INSERT INTO tasas (nombre, valor) VALUES (?, ?)", {"IVA 21", 21.0});
    db.exec("INSERT INTO tasas (nombre, valor) VALUES (?, ?)", {"IVA 10", 10.0});
    db.exec("INSERT INTO familias (familia, img) VALUES (?, ?)", {"Bebidas", ""});
    db.exec("INSERT INTO familias (familia, img) VALUES (?, ?)", {"Comida", ""});
    const struct { const char *cod, *bar, *art, *des; double precio; int tax; double stock; int fam; } a[] = {
        {"A1", "", "Agua", "Agua", 2.50, 1, 10, 1},
        {"B2", "8400000000017", "Bocadillo", "Bocata", 4.00, 2, 20, 2},
        {"O'Brien", "84'01", "Cafe O'Hara", "Cafe", 1.20, 1, 5, 1},
    };
    for (const auto &x : a)
        db.exec("INSERT INTO articulos (codigo, barcode, articulo, des, precio, idtax, stock, id_fam, img) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {x.cod, x.bar, x.art, x.des, Dialect::moneyValue(Money::fromDouble(x.precio)), x.tax, x.stock, x.fam, ""});
    db.exec("INSERT INTO operadores (nombre, pass, accesotpv) VALUES (?, ?, ?)", {"ADMIN", "admin", 1});
    db.exec("INSERT INTO operadores (nombre, pass, accesotpv, tpvconf) VALUES (?, ?, ?, ?)", {"ana", "a", 1, 0});
    db.exec("INSERT INTO udart_tpv (ud, art, imp, pre, entregado, cambio) VALUES (0, '', 0, 0, 0, 0)");
}

inline double stock(orv::Database &db, int id)
{
    return db.scalar("SELECT stock FROM articulos WHERE id = ?", {id}).toDouble();
}

// Runs f on the next modal dialog to show (once), for windows that open their dialogs modally.
inline void alAparecer(std::function<void(QWidget *)> f, int intentos = 100)
{
    QTimer::singleShot(20, [f, intentos] {
        QWidget *m = QApplication::activeModalWidget();
        if (m && m->isVisible())
            f(m);
        else if (intentos > 0)
            alAparecer(f, intentos - 1);
    });
}

template <class T> T *hijo(QWidget *w, const char *name) { return w->findChild<T *>(QString::fromLatin1(name)); }

} // namespace postest
