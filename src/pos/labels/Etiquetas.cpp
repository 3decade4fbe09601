/*
 * Reads the articles to label and turns a range of them into a rendered label sheet. leer builds
 * the list, and render takes an index range over that same list. Each row's values are bound to
 * the template's items by name through report::Report.
 */
#include "pos/labels/Etiquetas.h"
#include <QSqlRecord>
#include "shared/db/Database.h"

namespace orv::etiquetas {

QList<FilaEtiqueta> leer(Database &db, int idFam)
{
    // The LEFT JOIN keeps articles with no family, whose family value comes back null and becomes
    // an empty string. Sorting by id as well keeps articles with the same name in a fixed order,
    // so the indexes that callers keep stay stable.
    Query q = db.query(QStringLiteral("SELECT articulos.codigo, articulos.barcode, familias.familia, articulos.articulo, "
                                      "articulos.des, articulos.precio, articulos.img "
                                      "FROM articulos LEFT JOIN familias ON articulos.id_fam = familias.id_fam ")
                       + (idFam > 0 ? QStringLiteral("WHERE articulos.id_fam = ? ") : QString())
                       + QStringLiteral("ORDER BY articulos.articulo, articulos.id"));
    // The parameter is bound only when the WHERE clause was added; idFam of zero or less lists
    // every article.
    if (idFam > 0)
        q.bind(idFam);
    q.exec();
    QList<FilaEtiqueta> out;
    while (q.next()) {
        FilaEtiqueta f;
        f.codigo = q.value(0).toString();
        f.barCode = q.value(1).toString();
        f.familia = q.value(2).toString();
        f.articulo = q.value(3).toString();
        f.des = q.value(4).toString();
        f.precio = Dialect::toMoney(q.value(5));
        f.img = q.value(6).toString();
        out << f;
    }
    return out;
}

report::Document render(const report::Template &t, const QList<FilaEtiqueta> &filas, int desde, int hasta,
                        const QLocale &locale)
{
    // For example, desde 5 and hasta 2 become the rows from 2 to 5. hasta is then clamped to the
    // last row, so an empty list gives hasta -1 and no rows.
    if (desde > hasta)
        std::swap(desde, hasta);
    desde = qMax(0, desde);
    hasta = qMin(int(filas.size()) - 1, hasta);
    std::vector<QVariantList> rows;
    for (int i = desde; i <= hasta; ++i) {
        const FilaEtiqueta &f = filas.at(i);
        // PRECIO as the money value; the "currency" format prints it.
        rows.push_back({f.codigo, f.barCode, f.familia, f.articulo, f.des, Dialect::moneyValue(f.precio), f.img});
    }
    report::Report rep(t);
    rep.setLocale(locale);
    rep.setRows(report::RowSet::fromRows({QStringLiteral("CODIGO"), QStringLiteral("BarCode"), QStringLiteral("familia"),
                                          QStringLiteral("ARTICULO"), QStringLiteral("DES"), QStringLiteral("PRECIO"),
                                          QStringLiteral("img")},
                                         std::move(rows)));
    // These item names have to match the names that TFrmBarCode::opcionesDiseno offers in the
    // designer; otherwise a designed label stays blank.
    rep.bindField(u"ppRef", QStringLiteral("CODIGO"));
    rep.bindField(u"ppCode", QStringLiteral("BarCode"));
    rep.bindField(u"ppFam", QStringLiteral("familia"));
    rep.bindField(u"ppItem", QStringLiteral("ARTICULO"));
    rep.bindField(u"ppShortItem", QStringLiteral("DES"));
    rep.bindField(u"ppPrice", QStringLiteral("PRECIO"), QStringLiteral("currency"));
    // Every barcode item takes the article's barcode, whatever the item is named.
    rep.bindAllBarcodes(QStringLiteral("BarCode"));
    rep.bindImageField(u"Photo", QStringLiteral("img"));
    return rep.render();
}

} // namespace orv::etiquetas
