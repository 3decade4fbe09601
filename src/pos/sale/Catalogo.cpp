/*
 * Looks up articles and families for the sale screen. The Columnas select list and leer share
 * column positions, so every article query reads through leer. Each query orders by id as a last
 * key, so duplicate names, codes or barcodes resolve the same way every time.
 */
#include "pos/sale/Catalogo.h"
#include <QSqlRecord>
#include "shared/db/Database.h"

namespace orv {

// The trailing space lets a WHERE or ORDER BY clause be appended directly.
const char *const Catalogo::Columnas =
    "SELECT id, codigo, barcode, articulo, des, img, precio, idtax, stock, id_fam FROM articulos ";

// The indexes follow the order of Columnas; adding or reordering a column there means changing
// these reads too.
ArticuloTPV Catalogo::leer(const Query &q)
{
    ArticuloTPV a;
    a.id = q.value(0).toInt();
    a.codigo = q.value(1).toString();
    a.barCode = q.value(2).toString();
    a.articulo = q.value(3).toString();
    a.des = q.value(4).toString();
    a.img = q.value(5).toString();
    a.precio = Dialect::toMoney(q.value(6));
    a.idTax = q.value(7).toInt();
    a.stock = q.value(8).toDouble();
    a.idFam = q.value(9).toInt();
    return a;
}

std::optional<ArticuloTPV> Catalogo::porCodigoOBarras(const QString &texto)
{
    const QString t = texto.trimmed();
    // Blank or whitespace-only input matches nothing instead of matching an empty code.
    if (t.isEmpty())
        return std::nullopt;
    // The code wins over another article's barcode; each look-up uses its own index.
    for (const char *where : {"WHERE codigo = ? ORDER BY id LIMIT 1", "WHERE barcode = ? ORDER BY id LIMIT 1"}) {
        Query q = db_.query(QString::fromLatin1(Columnas) + QString::fromLatin1(where));
        q.bind(t).exec();
        // When two articles share a code, the one with the lowest id wins.
        if (q.next())
            return leer(q);
    }
    return std::nullopt;
}

std::optional<ArticuloTPV> Catalogo::porId(int id)
{
    Query q = db_.query(QString::fromLatin1(Columnas) + QStringLiteral("WHERE id = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return leer(q);
}

QList<FamiliaTPV> Catalogo::familias()
{
    QList<FamiliaTPV> out;
    // Families come in name order, with id breaking ties between equal names.
    Query q = db_.query(QStringLiteral("SELECT id_fam, familia, img FROM familias ORDER BY familia, id_fam"));
    q.exec();
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

QList<ArticuloTPV> Catalogo::articulosBotones(int idFam)
{
    QList<ArticuloTPV> out;
    // The buttons are ordered by the short name, des, not the article name. An idFam of zero or
    // less lists every article.
    Query q = db_.query(QString::fromLatin1(Columnas)
                        + (idFam > 0 ? QStringLiteral("WHERE id_fam = ? ORDER BY des, id") : QStringLiteral("ORDER BY des, id")));
    if (idFam > 0)
        q.bind(idFam);
    q.exec();
    while (q.next())
        out.append(leer(q));
    return out;
}

} // namespace orv
