/*
 * Reads and writes the monitored printers in the impresoras table through the shared Database.
 * lista and articulos fill the window's printer list and article choice, while guardar checks a
 * row before inserting or updating it and borrar deletes by ID. Each rejection from guardar
 * carries a text key, a Spanish fallback message and the name of the widget to focus.
 */
#include "config/options/Impresoras.h"
#include "shared/db/Database.h"

namespace orv {

QList<ImpresoraRow> ImpresorasEditor::lista()
{
    Query q = db_.query(QStringLiteral("SELECT ID, Nom, cod_Art, gen_tick FROM impresoras ORDER BY ID"));
    q.exec();
    QList<ImpresoraRow> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0});
    return out;
}

QList<QPair<QString, QString>> ImpresorasEditor::articulos()
{
    Query q = db_.query(QStringLiteral("SELECT CODIGO, ARTICULO FROM articulos ORDER BY ARTICULO"));
    q.exec();
    QList<QPair<QString, QString>> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

Comprobacion ImpresorasEditor::guardar(bool nuevo, const ImpresoraRow &row)
{
    // The name is trimmed only for this check, so a name of spaces alone is rejected, but the
    // stored name keeps its spaces.
    if (row.nom.trimmed().isEmpty())
        return Rechazo{QStringLiteral("NombreImpresora"), QStringLiteral("Seleccione una impresora."), QStringLiteral("cbPrinters")};
    if (row.codArt.isEmpty())
        return Rechazo{QStringLiteral("noarticulo"), QStringLiteral("Seleccione el artículo que se cobra por cada página."),
                       QStringLiteral("DBArticulos")};
    if (nuevo) {
        // The duplicate check runs only for new rows, because an update never touches Nom.
        if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM impresoras WHERE Nom = ?"), {row.nom}).toInt() > 0)
            return Rechazo{QStringLiteral("ImpresoraExiste"), QStringLiteral("Esa impresora ya está vigilada."), QStringLiteral("cbPrinters")};
        db_.exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art, gen_tick) VALUES (?, ?, ?)"),
                 {row.nom, row.codArt, row.genTick ? 1 : 0});
    } else {
        // Finds the row by ID and changes only the article and the ticket flag, so a printer keeps
        // the name it was added with.
        db_.exec(QStringLiteral("UPDATE impresoras SET cod_Art = ?, gen_tick = ? WHERE ID = ?"), {row.codArt, row.genTick ? 1 : 0, row.id});
    }
    return std::nullopt;
}

void ImpresorasEditor::borrar(int id) { db_.exec(QStringLiteral("DELETE FROM impresoras WHERE ID = ?"), {id}); }

} // namespace orv
