/*
 * Lists, checks and writes the rows of the three voucher tables and of the tax rates through
 * Database. One editor serves all three voucher tables: tabla maps ListaBonos to the table name
 * put into each statement, and lista and guardar use the same value to pick the extra column.
 * guardar runs all its checks before it writes, and returns a Rechazo for the first one that
 * fails. setIvaGeneral writes the general tax choice into opciones.
 */
#include "config/vouchers/Bonos.h"
#include "shared/db/Database.h"

namespace orv {

namespace {
Rechazo rechazo(const char *key, const char *texto, const char *control)
{
    return Rechazo{QString::fromLatin1(key), QString::fromUtf8(texto), QString::fromLatin1(control)};
}
// Only these three fixed names ever reach the SQL text. A value outside the enum gives an empty
// string.
QString tabla(ListaBonos l)
{
    switch (l) {
    case ListaBonos::Tiempo: return QStringLiteral("bonos");
    case ListaBonos::Recargas: return QStringLiteral("recargas");
    case ListaBonos::Copias: return QStringLiteral("copias");
    }
    return {};
}
} // namespace

QList<BonoRow> BonosEditor::lista(ListaBonos l)
{
    // Every list reads four columns, so the loop can read value(3) in the same way for all of
    // them; top-ups have no extra column and select a literal 0. For Copias the query is SELECT
    // CODIGO, DESCRIPCION, PRECIO, NUM_COPIAS FROM copias ORDER BY CODIGO.
    const QString extra = l == ListaBonos::Tiempo ? QStringLiteral("TIEMPO_BONO") : l == ListaBonos::Copias ? QStringLiteral("NUM_COPIAS") : QStringLiteral("0");
    Query q = db_.query(QStringLiteral("SELECT CODIGO, DESCRIPCION, PRECIO, %1 FROM %2 ORDER BY CODIGO").arg(extra, tabla(l)));
    q.exec();
    QList<BonoRow> out;
    while (q.next()) {
        BonoRow r{q.value(0).toString(), q.value(1).toString(), Dialect::toMoney(q.value(2))};
        // minutos and copias stay 0 for the lists that don't carry them.
        if (l == ListaBonos::Tiempo)
            r.minutos = q.value(3).toInt();
        else if (l == ListaBonos::Copias)
            r.copias = q.value(3).toInt();
        out << r;
    }
    return out;
}

Comprobacion BonosEditor::guardar(ListaBonos l, bool nuevo, const BonoRow &row)
{
    // Top-ups report the same failures under their own message keys, which is why the rechazo
    // calls below come in pairs.
    const bool recarga = l == ListaBonos::Recargas;
    const QString codigo = row.codigo.trimmed();
    const QString desc = row.descripcion.trimmed();
    if (codigo.isEmpty())
        return recarga ? rechazo("Codigo", "Introduzca el código.", "EditCodigo")
                       : rechazo("IntroducirCodigo", "Introduzca el código.", "EditCodigo");
    if (desc.isEmpty())
        return recarga ? rechazo("Descripcion", "Introduzca la descripción.", "EditDescripcion")
                       : rechazo("IntroducirDes", "Introduzca la descripción.", "EditDescripcion");
    // The limits apply to the trimmed texts. A 21-character code or a 51-character description is
    // refused, and both refusals point at the code field.
    if (codigo.size() > 20 || desc.size() > 50)
        return rechazo("TextoLargo", "El código admite 20 caracteres y la descripción 50.", "EditCodigo");
    if (l == ListaBonos::Tiempo && row.minutos <= 0)
        return rechazo("TiempoMayor", "El tiempo del bono debe ser mayor que 0.", "Spinhoras");
    if (row.precio < Money())
        return rechazo("PrecioNegativo", "El precio no puede ser negativo.", "DBPrecio");
    // This check runs for every list, but only copias rows set copias. The other lists keep it at
    // 0 and pass.
    if (row.copias < 0)
        return rechazo("ValorNegativo", "El número de copias no puede ser negativo.", "DBEditCopias");
    // Code and description are checked for duplicates only on new rows. An edit keeps both,
    // because the UPDATEs below change neither.
    if (nuevo) {
        const QString t = tabla(l);
        if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = ?").arg(t), {codigo}).toInt() > 0)
            return recarga ? rechazo("cod_introducido", "Ese código ya existe.", "EditCodigo")
                           : rechazo("CodigoExiste", "Ese código ya existe.", "EditCodigo");
        if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DESCRIPCION = ?").arg(t), {desc}).toInt() > 0)
            return recarga ? rechazo("des_introducido", "Esa descripción ya existe.", "EditDescripcion")
                           : rechazo("DescripcionExist", "Esa descripción ya existe.", "EditDescripcion");
        // Time vouchers and cash top-ups are sold by one code.
        if (l != ListaBonos::Copias) {
            const QString other = recarga ? QStringLiteral("bonos") : QStringLiteral("recargas");
            // A new time voucher is also refused when a top-up already has that code, and the
            // other way round. Copy vouchers have a code space of their own.
            if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = ?").arg(other), {codigo}).toInt() > 0)
                return recarga ? rechazo("cod_introducido", "Ese código ya existe.", "EditCodigo")
                               : rechazo("CodigoExiste", "Ese código ya existe.", "EditCodigo");
        }
    }
    const QVariant precio = Dialect::moneyValue(row.precio);
    try {
        switch (l) {
        case ListaBonos::Tiempo:
            // An edit finds its row by the trimmed code.
            if (nuevo)
                db_.exec(QStringLiteral("INSERT INTO bonos (CODIGO, DESCRIPCION, PRECIO, TIEMPO_BONO) VALUES (?, ?, ?, ?)"),
                         {codigo, desc, precio, row.minutos});
            else
                db_.exec(QStringLiteral("UPDATE bonos SET PRECIO = ?, TIEMPO_BONO = ? WHERE CODIGO = ?"), {precio, row.minutos, codigo});
            break;
        case ListaBonos::Recargas:
            if (nuevo)
                db_.exec(QStringLiteral("INSERT INTO recargas (CODIGO, DESCRIPCION, PRECIO) VALUES (?, ?, ?)"), {codigo, desc, precio});
            else
                db_.exec(QStringLiteral("UPDATE recargas SET PRECIO = ? WHERE CODIGO = ?"), {precio, codigo});
            break;
        case ListaBonos::Copias:
            if (nuevo)
                db_.exec(QStringLiteral("INSERT INTO copias (CODIGO, DESCRIPCION, PRECIO, NUM_COPIAS) VALUES (?, ?, ?, ?)"),
                         {codigo, desc, precio, row.copias});
            else
                db_.exec(QStringLiteral("UPDATE copias SET PRECIO = ?, NUM_COPIAS = ? WHERE CODIGO = ?"), {precio, row.copias, codigo});
            break;
        }
    } catch (const DbError &) {
        // Another program took the code meanwhile: the unique key refused it, nothing was stored.
        if (nuevo)
            return rechazo("CodigoDup", "Ese código ya existe.", "EditCodigo");
        // A failed edit is not a duplicate code, so the error goes on to the caller.
        throw;
    }
    return std::nullopt;
}

void BonosEditor::borrar(ListaBonos l, const QString &codigo)
{
    // The code is matched as given, without the trimming that guardar applies. A code with no row
    // deletes nothing.
    db_.exec(QStringLiteral("DELETE FROM %1 WHERE CODIGO = ?").arg(tabla(l)), {codigo});
}

QList<TasaRow> BonosEditor::tasas()
{
    // Highest rate first, and equal rates ordered by IdTax.
    Query q = db_.query(QStringLiteral("SELECT IdTax, Nombre, valor FROM tasas ORDER BY valor DESC, IdTax"));
    q.exec();
    QList<TasaRow> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble()});
    return out;
}

Comprobacion BonosEditor::guardarTasa(bool nuevo, const TasaRow &row)
{
    const QString nombre = row.nombre.trimmed();
    if (nombre.isEmpty())
        return rechazo("Nombre", "Introduzca el nombre del impuesto.", "EditNombre");
    if (nombre.size() > 20)
        return rechazo("TextoLargo", "El nombre admite 20 caracteres.", "EditNombre");
    // Only new names are checked for duplicates. An edit changes the rate of row.id and never the
    // name.
    if (nuevo && db_.scalar(QStringLiteral("SELECT COUNT(*) FROM tasas WHERE Nombre = ?"), {nombre}).toInt() > 0)
        return rechazo("existe", "Ya existe un impuesto con ese nombre.", "EditNombre");
    // Written as a negated >= so that a NaN value, for which every comparison is false, is refused
    // along with negative ones.
    if (!(row.valor >= 0))
        return rechazo("valor", "Introduzca un valor igual o mayor que 0.", "DBEdit3");
    if (nuevo)
        db_.exec(QStringLiteral("INSERT INTO tasas (Nombre, valor) VALUES (?, ?)"), {nombre, row.valor});
    else
        db_.exec(QStringLiteral("UPDATE tasas SET valor = ? WHERE IdTax = ?"), {row.valor, row.id});
    return std::nullopt;
}

void BonosEditor::borrarTasa(int id) { db_.exec(QStringLiteral("DELETE FROM tasas WHERE IdTax = ?"), {id}); }

void BonosEditor::setIvaGeneral(int idTax)
{
    // With no WHERE clause, every row of opciones gets the value.
    db_.exec(QStringLiteral("UPDATE opciones SET iva_gen = ?"), {idTax});
}

} // namespace orv
