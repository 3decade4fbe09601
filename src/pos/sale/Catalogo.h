#pragma once
// The article catalogue as the sale reads it: an article by its code or barcode, by its id, the
// families and the articles of a family in button order. Values are bound; widget-free; throws
// DbError.
#include <QList>
#include <QString>
#include <optional>
#include "shared/money/Money.h"

namespace orv {

class Database;

struct ArticuloTPV {
    int id = 0;
    QString codigo, barCode, articulo, des, img;
    Money precio;
    int idTax = 0;
    double stock = 0;
    int idFam = 0;
};

struct FamiliaTPV {
    int id = 0;
    QString familia, img;
};

class Catalogo {
public:
    explicit Catalogo(Database &db) : db_(db) {}
    Database &db() { return db_; }

    // The article whose code is the text, else the first whose barcode is (lowest id first). An
    // empty or blank text finds nothing: a free line is never bound to an article without barcode.
    std::optional<ArticuloTPV> porCodigoOBarras(const QString &texto);
    std::optional<ArticuloTPV> porId(int id);
    // Families in name order; articles in DES order, of one family or (idFam <= 0) all.
    QList<FamiliaTPV> familias();
    QList<ArticuloTPV> articulosBotones(int idFam);

    static ArticuloTPV leer(const class Query &q);   // the columns of Columnas, in order
    static const char *const Columnas;

private:
    Database &db_;
};

} // namespace orv
