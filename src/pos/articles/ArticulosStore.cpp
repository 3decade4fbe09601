/*
 * Reads and changes the article catalogue, families, tax types and stock movements with SQL whose
 * values are always bound. A page of the articles list is built from three parts: donde() gives
 * the filter, ordenSql() gives the order, and either tramo() gives a slice by position or tras()
 * gives the rows next to a known row. posicion() counts the rows before an article using the same
 * order rules. Bulk changes collect ascending ids through idsDe() and run inside a transaction
 * under conReintento. Stock always moves relative to the stored value, and each move writes a row
 * through movimiento().
 */
#include "pos/articles/ArticulosStore.h"
#include <algorithm>
#include <QSqlRecord>
#include "pos/browser/Paginas.h"
#include "shared/db/Database.h"

namespace orv {

// The backslash is escaped first so the backslashes added before % and _ are not doubled again.
// For example "5%_a" gives "5\%\_a%", or "%5\%\_a%" when contiene is set.
QString patronLike(const QString &texto, bool contiene)
{
    QString t = texto;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('%'), QLatin1String("\\%"));
    t.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return (contiene ? QStringLiteral("%") : QString()) + t + QStringLiteral("%");
}

QList<ArticuloTPV> ArticulosStore::articulos(int idFam)
{
    // The family is bound, not written into the text; an idFam of 0 or less reads every article.
    Query q = db_.query(QString::fromLatin1(Catalogo::Columnas)
                        + (idFam > 0 ? QStringLiteral("WHERE id_fam = ? ORDER BY codigo, id") : QStringLiteral("ORDER BY codigo, id")));
    if (idFam > 0)
        q.bind(idFam);
    q.exec();
    QList<ArticuloTPV> out;
    while (q.next())
        out << Catalogo::leer(q);
    return out;
}

namespace {

// Out-of-range numbers are clamped to 0..5, so -1 sorts by codigo and 9 by barcode.
const char *columnaOrden(int c)
{
    static const char *const cols[] = {"codigo", "articulo", "des", "precio", "stock", "barcode"};
    return cols[qBound(0, c, 5)];
}

// Empty values first going up and last going down: one order on both engines (their defaults
// differ), and the exact reverse of the other direction.
QString ordenSql(ArticulosStore::Orden o)
{
    // The id always breaks ties. For example, column 3 descending gives "ORDER BY precio DESC
    // NULLS LAST, id DESC".
    const QString c = QString::fromLatin1(columnaOrden(o.columna));
    return o.desc ? QStringLiteral("ORDER BY %1 DESC NULLS LAST, id DESC").arg(c)
                  : QStringLiteral("ORDER BY %1 ASC NULLS FIRST, id ASC").arg(c);
}

// Every condition is appended after "WHERE 1 = 1 " with AND. Its value is pushed onto params in
// the same order as its placeholder, so callers that add more conditions must push their values
// afterwards.
QString donde(const ArticulosStore::Filtro &f, QVariantList *params)
{
    QString w = QStringLiteral("WHERE 1 = 1 ");
    if (f.hastaId > 0) {
        w += QStringLiteral("AND id <= ? ");
        *params << f.hastaId;
    }
    if (f.idFam > 0) {
        w += QStringLiteral("AND id_fam = ? ");
        *params << f.idFam;
    }
    // The text filter applies only with a field chosen and a non-empty text; the field is clamped
    // to 0..2.
    if (f.campo >= 0 && !f.texto.isEmpty()) {
        static const char *const campos[] = {"codigo", "barcode", "articulo"};
        // In SQL this reads ESCAPE '\', the same escape character patronLike writes.
        w += QStringLiteral("AND %1 LIKE ? ESCAPE '\\' ").arg(QString::fromLatin1(campos[qBound(0, f.campo, 2)]));
        *params << patronLike(f.texto, f.contiene);
    }
    return w;
}

} // namespace

int ArticulosStore::ultimoId()
{
    // MAX on an empty table is NULL, and a null value converts to 0.
    return db_.scalar(QStringLiteral("SELECT MAX(id) FROM articulos")).toInt();
}

int ArticulosStore::contar(const Filtro &f)
{
    QVariantList params;
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM articulos ") + donde(f, &params), params).toInt();
}

QList<ArticuloTPV> ArticulosStore::pagina(const Filtro &f, Orden o, int desde, int n, int total)
{
    return pagina(f, o, desde, n, total, nullptr);
}

namespace {

// Catalogo's columns followed by the sort column (its stored value, the row's place).
QString columnasConClave(ArticulosStore::Orden o)
{
    // The sort column is inserted before " FROM articulos ", so it becomes the column after
    // Catalogo's own; leerFilas reads it at index 10.
    QString c = QString::fromLatin1(Catalogo::Columnas);
    c.replace(QStringLiteral(" FROM articulos "), QStringLiteral(", %1 FROM articulos ").arg(QString::fromLatin1(columnaOrden(o.columna))));
    return c;
}

// A key is collected only when claves is given. Its value stays as stored, so a null sort value
// stays null, which tras() relies on.
QList<ArticuloTPV> leerFilas(Query &q, QList<ArticulosStore::Clave> *claves)
{
    QList<ArticuloTPV> out;
    while (q.next()) {
        out << Catalogo::leer(q);
        if (claves)
            *claves << ArticulosStore::Clave{q.value(10), out.last().id};
    }
    return out;
}

// The rows after (v, id) in ordenSql(o)'s order.
QString tras(ArticulosStore::Orden o, const ArticulosStore::Clave &k, QVariantList *params)
{
    // This mirrors ordenSql. Going up, nulls come first: after a null key come the nulls with a
    // larger id, then every non-null. Going down, nulls come last: after a null key come only the
    // nulls with a smaller id. After a non-null key, the rows are the further values, then equal
    // values past the id, plus every null when descending.
    const QString c = QString::fromLatin1(columnaOrden(o.columna));
    QString w;
    if (k.valor.isNull()) {
        w = o.desc ? QStringLiteral("AND (%1 IS NULL AND id < ?) ") : QStringLiteral("AND ((%1 IS NULL AND id > ?) OR %1 IS NOT NULL) ");
        *params << k.id;
    } else {
        w = o.desc ? QStringLiteral("AND (%1 < ? OR (%1 = ? AND id < ?) OR %1 IS NULL) ")
                   : QStringLiteral("AND (%1 > ? OR (%1 = ? AND id > ?)) ");
        *params << k.valor << k.valor << k.id;
    }
    // arg() fills every %1 with the column name.
    return w.arg(c);
}

} // namespace

QList<ArticuloTPV> ArticulosStore::pagina(const Filtro &f, Orden o, int desde, int n, int total, QList<Clave> *claves)
{
    QVariantList params;
    const QString where = donde(f, &params);
    // tramo appends its placeholders' values after the filter's, matching their place at the end
    // of the SQL.
    const Tramo t = tramo(desde, n, total, &params);
    // A page read from the end (alReves) is queried in the flipped order; enOrden then turns its
    // rows and keys back into the list's order.
    Query q = db_.query(columnasConClave(o) + where + ordenSql({o.columna, t.alReves ? !o.desc : o.desc}) + t.limite);
    for (const QVariant &p : params)
        q.bind(p);
    q.exec();
    QList<ArticuloTPV> out = leerFilas(q, claves);
    enOrden(t, out);
    if (claves)
        enOrden(t, *claves);
    return out;
}

QList<ArticuloTPV> ArticulosStore::paginaJunto(const Filtro &f, Orden o, const Clave &clave, bool antes, int n,
                                               QList<Clave> *claves)
{
    // The rows before a place are the rows after it in the reverse order, turned round.
    const Orden leida{o.columna, antes ? !o.desc : o.desc};
    QVariantList params;
    QString where = donde(f, &params);   // its values bound first
    where += tras(leida, clave, &params);
    // The LIMIT's value is bound last because its placeholder comes last.
    params << n;
    Query q = db_.query(columnasConClave(o) + where + ordenSql(leida) + QStringLiteral(" LIMIT ?"));
    for (const QVariant &p : params)
        q.bind(p);
    q.exec();
    QList<ArticuloTPV> out = leerFilas(q, claves);
    // For example, ascending by code with the key at "C", antes and n = 2: the query reads B, A,
    // and the reverse gives A, B.
    if (antes) {
        std::reverse(out.begin(), out.end());
        if (claves)
            std::reverse(claves->begin(), claves->end());
    }
    return out;
}

// Returns -1 when a text filter is set, when the article does not exist, or when it belongs to a
// family other than the filter's.
int ArticulosStore::posicion(const Filtro &f, Orden o, int id)
{
    if (f.campo >= 0 && !f.texto.isEmpty())
        return -1;   // only the articles window asks, and it filters by family alone
    const QString c = QString::fromLatin1(columnaOrden(o.columna));
    Query q = db_.query(QStringLiteral("SELECT %1, id_fam FROM articulos WHERE id = ?").arg(c));
    q.bind(id).exec();
    if (!q.next() || (f.idFam > 0 && q.value(1).toInt() != f.idFam))
        return -1;
    const QVariant v = q.value(0);
    QVariantList params;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM articulos ") + donde(f, &params);
    // The rows before it in ordenSql's order.
    if (v.isNull()) {
        sql += o.desc ? QStringLiteral("AND (%1 IS NOT NULL OR id > ?)") : QStringLiteral("AND %1 IS NULL AND id < ?");
        params << id;
    } else {
        sql += o.desc ? QStringLiteral("AND (%1 > ? OR (%1 = ? AND id > ?))")
                      : QStringLiteral("AND (%1 IS NULL OR %1 < ? OR (%1 = ? AND id < ?))");
        params << v << v << id;
    }
    // With no text filter, donde() adds no %1, so arg() only fills this condition's column.
    return db_.scalar(sql.arg(c), params).toInt();
}

int ArticulosStore::ordenBusqueda(int campo)
{
    // Search fields code, barcode and name map to Orden columns 0, 5 and 1, so results are sorted
    // by the field searched.
    static const int columnas[] = {0, 5, 1};   // code, barcode, name
    return columnas[qBound(0, campo, 2)];
}

QList<ArticuloTPV> ArticulosStore::buscar(int campo, bool contiene, const QString &texto)
{
    Filtro f;
    f.campo = qBound(0, campo, 2);
    f.contiene = contiene;
    f.texto = texto;
    return pagina(f, {ordenBusqueda(campo), false}, 0, -1);
}

ArticulosStore::Duplicado ArticulosStore::duplicado(const ArticuloTPV &a)
{
    // Matches are exact. Code and name are compared as given; the barcode is trimmed and checked
    // only when non-empty. The first duplicate found is returned.
    auto existe = [this](const char *col, const QString &v) {
        return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE %1 = ?").arg(QString::fromLatin1(col)), {v}).toInt() > 0;
    };
    if (existe("codigo", a.codigo))
        return Duplicado::Codigo;
    if (existe("articulo", a.articulo))
        return Duplicado::Articulo;
    if (!a.barCode.trimmed().isEmpty() && existe("barcode", a.barCode.trimmed()))
        return Duplicado::BarCode;
    return Duplicado::Ninguno;
}

void ArticulosStore::movimiento(int idArt, double cambio)
{
    // The dialect's current-time expression goes into the SQL for both fecha and hora; the other
    // values are bound.
    const QString now = db_.dialect().now();
    db_.exec(QStringLiteral("INSERT INTO movtpv (id_art, fecha, hora, stock_mov, operador) VALUES (?, %1, %1, ?, ?)").arg(now),
             {idArt, cambio, operador_});
}

int ArticulosStore::anadir(const ArticuloTPV &a)
{
    // The insert and the first movement are committed together; commit is reached only if both
    // statements succeed. The new id comes back from the "id" column.
    Transaction tx(db_);
    const int id = db_.insertReturning(
                          QStringLiteral("INSERT INTO articulos (codigo, barcode, articulo, des, precio, idtax, stock, id_fam, img) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {a.codigo, a.barCode.trimmed(), a.articulo, a.des, Dialect::moneyValue(a.precio), a.idTax,
                           a.stock, a.idFam, a.img},
                          QStringLiteral("id"))
                       .toInt();
    movimiento(id, a.stock);
    tx.commit();
    return id;
}

void ArticulosStore::modificar(const ArticuloTPV &a, double stockAnterior)
{
    Transaction tx(db_);
    // This UPDATE sets only des, precio, idtax, id_fam and img; the stock is handled below.
    db_.exec(QStringLiteral("UPDATE articulos SET des = ?, precio = ?, idtax = ?, id_fam = ?, img = ? WHERE id = ?"),
             {a.des, Dialect::moneyValue(a.precio), a.idTax, a.idFam, a.img, a.id});
    // Only the difference is added to the stored stock. For example, a.stock 12 and stockAnterior
    // 10 add +2 to whatever is stored now (9 after a sale gives 11), with one +2 movement. A null
    // stock counts as 0.
    const double cambio = a.stock - stockAnterior;
    if (cambio != 0) {
        db_.exec(QStringLiteral("UPDATE articulos SET stock = COALESCE(stock, 0) + ? WHERE id = ?"), {cambio, a.id});
        movimiento(a.id, cambio);
    }
    tx.commit();
}

void ArticulosStore::borrar(int id)
{
    db_.exec(QStringLiteral("DELETE FROM articulos WHERE id = ?"), {id});
}

QList<int> ArticulosStore::idsDe(Ambito ambito, const QList<int> &ids, int idFam)
{
    // A selection becomes a sorted copy with duplicates removed, for example {7, 3, 7} gives {3,
    // 7}. The other scopes read ids from the table in ascending order.
    if (ambito == Ambito::Seleccion) {
        // Ascending ids, once each: the order every writer of articles locks them in (see
        // TicketService), so a bulk change never deadlocks with a till's sale.
        QList<int> out = ids;
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    QList<int> out;
    Query q = db_.query(ambito == Ambito::Familia ? QStringLiteral("SELECT id FROM articulos WHERE id_fam = ? ORDER BY id")
                                                  : QStringLiteral("SELECT id FROM articulos ORDER BY id"));
    if (ambito == Ambito::Familia)
        q.bind(idFam);
    q.exec();
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

int ArticulosStore::cambiarIva(int idTax, Ambito ambito, const QList<int> &ids, int idFam)
{
    // The ids are read inside the transaction on every attempt. The count returned is the list's
    // size, which includes selected ids that have no row.
    return conReintento(db_, [&] {
        Transaction tx(db_);
        const QList<int> lista = idsDe(ambito, ids, idFam);
        for (int id : lista)
            db_.exec(QStringLiteral("UPDATE articulos SET idtax = ? WHERE id = ?"), {idTax, id});
        tx.commit();
        return int(lista.size());
    });
}

int ArticulosStore::cambiarFamilia(int idFam, Ambito ambito, const QList<int> &ids)
{
    return conReintento(db_, [&] {
        Transaction tx(db_);
        const QList<int> lista = idsDe(ambito == Ambito::Familia ? Ambito::Todos : ambito, ids, 0);
        for (int id : lista)
            db_.exec(QStringLiteral("UPDATE articulos SET id_fam = ? WHERE id = ?"), {idFam, id});
        tx.commit();
        return int(lista.size());
    });
}

int ArticulosStore::cambiarStock(double cambio, Ambito ambito, const QList<int> &ids, int idFam)
{
    // A zero change returns before any transaction and writes no movement.
    if (cambio == 0)
        return 0;
    return conReintento(db_, [&] {
        Transaction tx(db_);
        const QList<int> lista = idsDe(ambito, ids, idFam);
        // Each article gets its own relative update and its own movement row.
        for (int id : lista) {
            db_.exec(QStringLiteral("UPDATE articulos SET stock = COALESCE(stock, 0) + ? WHERE id = ?"), {cambio, id});
            movimiento(id, cambio);
        }
        tx.commit();
        return int(lista.size());
    });
}

QList<FamiliaTPV> ArticulosStore::familias()
{
    return Catalogo(db_).familias();
}

int ArticulosStore::anadirFamilia(const QString &nombre, const QString &img)
{
    return db_.insertReturning(QStringLiteral("INSERT INTO familias (familia, img) VALUES (?, ?)"), {nombre, img},
                               QStringLiteral("id_fam"))
        .toInt();
}

void ArticulosStore::modificarFamilia(int id, const QString &nombre, const QString &img)
{
    db_.exec(QStringLiteral("UPDATE familias SET familia = ?, img = ? WHERE id_fam = ?"), {nombre, img, id});
}

void ArticulosStore::borrarFamilia(int id)
{
    db_.exec(QStringLiteral("DELETE FROM familias WHERE id_fam = ?"), {id});
}

QList<TasaTPV> ArticulosStore::tasas()
{
    QList<TasaTPV> out;
    // Highest rate first; equal rates are ordered by idtax.
    Query q = db_.query(QStringLiteral("SELECT idtax, nombre, valor FROM tasas ORDER BY valor DESC, idtax"));
    q.exec();
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble()});
    return out;
}

int ArticulosStore::anadirTasa(const QString &nombre, double valor)
{
    return db_.insertReturning(QStringLiteral("INSERT INTO tasas (nombre, valor) VALUES (?, ?)"), {nombre, valor},
                               QStringLiteral("idtax"))
        .toInt();
}

bool ArticulosStore::existeTasa(const QString &nombre)
{
    // The name is trimmed before comparing; anadirTasa stores it as given.
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM tasas WHERE nombre = ?"), {nombre.trimmed()}).toInt() > 0;
}

void ArticulosStore::modificarTasa(int id, double valor)
{
    db_.exec(QStringLiteral("UPDATE tasas SET valor = ? WHERE idtax = ?"), {valor, id});
}

void ArticulosStore::borrarTasa(int id)
{
    db_.exec(QStringLiteral("DELETE FROM tasas WHERE idtax = ?"), {id});
}

} // namespace orv
