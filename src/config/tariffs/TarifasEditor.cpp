/*
 * Reads and edits the tariffs, their per-minute intervals and the weekday time bands through
 * Database. Each editing call returns a Rechazo for the first check that fails and std::nullopt
 * once its write is done. The intervals of a tariff and the bands of a day are keyed by their end,
 * so each insert, change or delete of one re-derives every start of that tariff or day from the
 * sorted ends. Inserting or deleting a tariff also shifts opciones.op2_5 inside the same
 * transaction, using the list position that posicionEnLista computes.
 */
#include "config/tariffs/TarifasEditor.h"
#include "shared/db/Database.h"
#include "shared/tariffs/TariffChains.h"
#include "shared/options/Options.h"

namespace orv {

namespace {
QTime sinSegundosSobrantes(const QTime &t) { return QTime(t.hour(), t.minute(), t.second()); }
// Key and control are plain identifiers read as Latin-1, while the message text has accented
// letters and is read as UTF-8. The control is empty by default, as in the refusals of enUso and
// borrarIntervalo.
Rechazo rechazo(const char *key, const char *texto, const char *control = "")
{
    return Rechazo{QString::fromLatin1(key), QString::fromUtf8(texto), QString::fromLatin1(control)};
}
} // namespace

// opciones.op2_5 names the default tariff of new accounts by its position in the list every
// program builds (fixed tariffs first, then variable ones, each in table order), from 1; 0 is the
// time bands. A tariff added or deleted moves the positions after it, so the setting moves with
// them and keeps naming the same tariff.
int TarifasEditor::posicionEnLista(int id)
{
    // The count runs on across both passes, fixed tariffs (TIPO 0) first and then variable ones
    // (TIPO 1). With fixed ids 3 and 7 and variable id 5, the positions are 3→1, 7→2 and 5→3.
    int n = 0;
    for (int tipo : {0, 1}) {
        Query q = db_.query(QStringLiteral("SELECT ID_TAR FROM tarifas WHERE TIPO = ? ORDER BY ID_TAR"));
        q.bind(tipo).exec();
        while (q.next()) {
            ++n;
            if (q.value(0).toInt() == id)
                return n;
        }
    }
    // The id is in neither list, for example after it was deleted.
    return 0;
}

void TarifasEditor::insertadaEnLista(int id)
{
    // This is called after the insert, so the new tariff already has its position p, and every
    // setting at p or beyond moves up by one. With fixed 3 and 7, variable 5 and op2_5 = 3 (tariff
    // 5), a new fixed tariff 9 lands at 3. op2_5 becomes 4 and still names tariff 5. A setting of
    // 0 never shifts, because p is at least 1.
    if (const int p = posicionEnLista(id))
        db_.exec(QStringLiteral("UPDATE opciones SET op2_5 = op2_5 + 1 WHERE op2_5 >= ?"), {p});
}

QList<TarifaRow> TarifasEditor::tarifas(int tipo)
{
    QList<TarifaRow> out;
    Query q = db_.query(QStringLiteral("SELECT ID_TAR, NOM, COS_HORA, COS_MIN, TIPO FROM tarifas WHERE TIPO = ? ORDER BY ID_TAR"));
    q.bind(tipo).exec();
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), Dialect::toMoney(q.value(2)), Dialect::toMoney(q.value(3)),
                    q.value(4).toInt()});
    return out;
}

QList<IntervaloRow> TarifasEditor::intervalos(int idTarifa)
{
    QList<IntervaloRow> out;
    // The ordering by end is what renumerar relies on: it pairs the i-th end with the i-th start
    // that encadenarIntervalos returns.
    Query q = db_.query(QStringLiteral("SELECT franja_ini, franja_fin, precio FROM lintarifas WHERE id_tarifa = ? ORDER BY franja_fin"));
    q.bind(idTarifa).exec();
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), Dialect::toMoney(q.value(2))});
    return out;
}

QList<FranjaRow> TarifasEditor::franjas(int dia)
{
    QList<FranjaRow> out;
    Query q = db_.query(QStringLiteral("SELECT franja_ini, franja_fin, tarifa FROM franjas WHERE dia = ? ORDER BY franja_fin"));
    q.bind(dia).exec();
    while (q.next())
        out.append({Dialect::toDateTime(q.value(0)).time(), Dialect::toDateTime(q.value(1)).time(), q.value(2).toString()});
    return out;
}

Comprobacion TarifasEditor::nuevaFija(const QString &nombre, Money cosHora, Money cosMin)
{
    // The checks run in this order and the first failure is returned: an empty name after
    // trimming, more than 50 characters, a negative price, then an existing tariff with that name.
    const QString nom = nombre.trimmed();
    if (nom.isEmpty())
        return rechazo("Tarifa", "Introduzca el nombre de la tarifa.", "Edit1");
    if (nom.size() > 50)
        return rechazo("NombreLargo", "El nombre no puede tener más de 50 caracteres.", "Edit1");
    if (cosHora < Money() || cosMin < Money())
        return rechazo("PrecioNegativo", "El precio no puede ser negativo.", "EditPrecio");
    // Names are unique ignoring letter case in the database: compare the same way here.
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM tarifas WHERE NOM = ?"), {nom}).toInt() > 0)
        return rechazo("TarifaExiste", "Ya existe una tarifa con ese nombre.", "Edit1");
    // The insert and the op2_5 shift in insertadaEnLista commit together.
    Transaction tx(db_);
    const int id = db_.insertReturning(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES (?, ?, ?, 0)"),
                                       {nom, Dialect::moneyValue(cosHora), Dialect::moneyValue(cosMin)}, QStringLiteral("ID_TAR"))
                         .toInt();
    insertadaEnLista(id);
    tx.commit();
    return std::nullopt;
}

Comprobacion TarifasEditor::modificarFija(int id, Money cosHora, Money cosMin)
{
    if (cosHora < Money() || cosMin < Money())
        return rechazo("PrecioNegativo", "El precio no puede ser negativo.", "EditPrecio");
    // TIPO = 0 limits the change to fixed tariffs. The id of a variable tariff, or an id that does
    // not exist, updates nothing and still returns success. The name is never changed here.
    db_.exec(QStringLiteral("UPDATE tarifas SET COS_HORA = ?, COS_MIN = ? WHERE ID_TAR = ? AND TIPO = 0"),
             {Dialect::moneyValue(cosHora), Dialect::moneyValue(cosMin), id});
    return std::nullopt;
}

Comprobacion TarifasEditor::nuevaVariable(const QString &nombre, int minutos, Money precio)
{
    const QString nom = nombre.trimmed();
    if (nom.isEmpty())
        return rechazo("Nom", "Introduzca el nombre de la tarifa.", "EditNombre");
    if (nom.size() > 50)
        return rechazo("NombreLargo", "El nombre no puede tener más de 50 caracteres.", "EditNombre");
    // Accepts 1 to MaxMinutosIntervalo (1400) minutes. Zero, negatives and 1401 are all refused
    // with the same message.
    if (minutos <= 0 || minutos > MaxMinutosIntervalo)
        return rechazo("Dato1", "Los minutos del primer intervalo deben ser mayores que 0.", "EditMinutos");
    if (precio < Money())
        return rechazo("PrecioNegativo", "El precio no puede ser negativo.", "EditPrecio");
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM tarifas WHERE NOM = ?"), {nom}).toInt() > 0)
        return rechazo("Dupli", "Ya existe una tarifa con ese nombre.", "EditNombre");
    Transaction tx(db_);
    // A variable tariff keeps COS_HORA and COS_MIN at 0. Its prices live in lintarifas, starting
    // with one interval from minute 0 to minutos.
    const int id = db_.insertReturning(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES (?, 0, 0, 1)"),
                                       {nom}, QStringLiteral("ID_TAR")).toInt();
    db_.exec(QStringLiteral("INSERT INTO lintarifas (id_tarifa, franja_ini, franja_fin, precio) VALUES (?, 0, ?, ?)"),
             {id, minutos, Dialect::moneyValue(precio)});
    insertadaEnLista(id);
    tx.commit();
    return std::nullopt;
}

Comprobacion TarifasEditor::enUso(int id)
{
    // Bands name their tariff by NOM, not by ID_TAR, so the name is read first.
    const QString nom = db_.scalar(QStringLiteral("SELECT NOM FROM tarifas WHERE ID_TAR = ?"), {id}).toString();
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM franjas WHERE tarifa = ?"), {nom}).toInt() > 0)
        return rechazo("NoBorrarTarifa", "No se puede eliminar la tarifa.");
    const int p = posicionEnLista(id);
    // op2_5 is read only when the tariff is listed. Equality means the default tariff of new
    // accounts is this one.
    if (p > 0 && loadOptions(db_, {QStringLiteral("op2_5")}).op2_5 == p)
        return rechazo("TarifaCuentas", "Es la tarifa de las cuentas nuevas (Cuentas de usuario, Crédito inicial, "
                                        "«Tarifa»). Elija allí otra antes de eliminarla.");
    return std::nullopt;
}

Comprobacion TarifasEditor::borrarTarifa(int id)
{
    // The transaction opens before enUso, so the check and the deletes run inside it. A refusal
    // returns without committing.
    Transaction tx(db_);
    if (Comprobacion r = enUso(id))
        return r;
    // The position must be taken before the delete, while the tariff is still listed. With four
    // tariffs and op2_5 = 4, deleting position 2 leaves op2_5 = 3. The case op2_5 == p never gets
    // here, because enUso refused it.
    const int p = posicionEnLista(id);
    db_.exec(QStringLiteral("DELETE FROM lintarifas WHERE id_tarifa = ?"), {id});
    db_.exec(QStringLiteral("DELETE FROM tarifas WHERE ID_TAR = ?"), {id});
    if (p > 0)
        db_.exec(QStringLiteral("UPDATE opciones SET op2_5 = op2_5 - 1 WHERE op2_5 > ?"), {p});
    tx.commit();
    return std::nullopt;
}

void TarifasEditor::renumerar(int idTarifa)
{
    // intervalos() returns the ends sorted, and encadenarIntervalos turns them into one start per
    // end, in the same order.
    QList<std::int32_t> fines;
    for (const IntervaloRow &r : intervalos(idTarifa))
        fines << r.fin;
    const QList<std::int32_t> ini = encadenarIntervalos(fines);
    // Each row is found by tariff and end, which is unique because nuevoIntervalo refuses a second
    // interval with the same end. The prepared query is bound again for each row.
    Query q = db_.query(QStringLiteral("UPDATE lintarifas SET franja_ini = ? WHERE id_tarifa = ? AND franja_fin = ?"));
    for (int i = 0; i < fines.size(); ++i)
        q.bind(ini.at(i)).bind(idTarifa).bind(fines.at(i)).exec();
}

Comprobacion TarifasEditor::nuevoIntervalo(int idTarifa, int minutos, Money precio)
{
    if (minutos <= 0 || minutos > MaxMinutosIntervalo)
        return rechazo("DatosIntervalo", "Los minutos deben ser mayores que 0.", "EditMinutos");
    if (precio < Money())
        return rechazo("PrecioNegativo", "El precio no puede ser negativo.", "EditPrecio");
    // The end identifies the interval in every later change, so a second interval ending at the
    // same minute is refused.
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM lintarifas WHERE id_tarifa = ? AND franja_fin = ?"), {idTarifa, minutos}).toInt() > 0)
        return rechazo("IntervaloYaExiste", "Ya existe un intervalo que termina en ese minuto.", "EditMinutos");
    Transaction tx(db_);
    // The start 0 is only written for now; renumerar then rewrites every start of the tariff.
    db_.exec(QStringLiteral("INSERT INTO lintarifas (id_tarifa, franja_ini, franja_fin, precio) VALUES (?, 0, ?, ?)"),
             {idTarifa, minutos, Dialect::moneyValue(precio)});
    renumerar(idTarifa);
    tx.commit();
    return std::nullopt;
}

Comprobacion TarifasEditor::modificarIntervalo(int idTarifa, int fin, Money precio)
{
    if (precio < Money())
        return rechazo("PrecioNegativo", "El precio no puede ser negativo.", "EditPrecio");
    Transaction tx(db_);
    // Only the price changes; fin selects which interval.
    db_.exec(QStringLiteral("UPDATE lintarifas SET precio = ? WHERE id_tarifa = ? AND franja_fin = ?"),
             {Dialect::moneyValue(precio), idTarifa, fin});
    renumerar(idTarifa);
    tx.commit();
    return std::nullopt;
}

Comprobacion TarifasEditor::borrarIntervalo(int idTarifa, int fin)
{
    // Counted before deleting, so a tariff never loses its last interval. With two intervals the
    // delete goes ahead, and renumerar re-chains the one that is left.
    if (intervalos(idTarifa).size() <= 1)
        return rechazo("NoBorrarIntervalo", "No se puede eliminar el único intervalo de la tarifa.");
    Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM lintarifas WHERE id_tarifa = ? AND franja_fin = ?"), {idTarifa, fin});
    renumerar(idTarifa);
    tx.commit();
    return std::nullopt;
}

void TarifasEditor::encadenar(int dia)
{
    QList<QTime> fines;
    for (const FranjaRow &f : franjas(dia))
        fines << f.fin;
    // Works like renumerar for the bands of one day. The Dialect converts both the start and the
    // end to the database's time-of-day value, so the WHERE matches the stored end.
    const QList<QTime> ini = encadenarFranjas(fines);
    const Dialect &d = db_.dialect();
    Query q = db_.query(QStringLiteral("UPDATE franjas SET franja_ini = ? WHERE dia = ? AND franja_fin = ?"));
    for (int i = 0; i < fines.size(); ++i)
        q.bind(d.timeOfDayValue(ini.at(i))).bind(dia).bind(d.timeOfDayValue(fines.at(i))).exec();
}

Comprobacion TarifasEditor::nuevaFranja(int dia, const QTime &finDado, const QString &tarifa)
{
    // Days run from 0 (Monday) to 6 (Sunday), and an invalid time is refused before it is used.
    if (dia < 0 || dia > 6 || !finDado.isValid())
        return rechazo("HoraNoValida", "La hora no es válida.", "DateTimePicker2");
    // The end is compared and stored without milliseconds. So 14:00:00.500 counts as 14:00:00 and
    // clashes with a band that already ends at 14:00.
    const QTime fin = sinSegundosSobrantes(finDado);
    for (const FranjaRow &f : franjas(dia))
        if (f.fin == fin)
            return rechazo("HoraFinal", "Ya existe una franja que termina a esa hora.", "DateTimePicker2");
    if (tarifa.isEmpty())
        return rechazo("SeleccionarTarifa", "Seleccione una tarifa.", "CBTarifas");
    // The named tariff must exist and be fixed (TIPO 0). The name of a variable tariff is refused
    // in the same way as an empty one.
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM tarifas WHERE NOM = ? AND TIPO = 0"), {tarifa}).toInt() == 0)
        return rechazo("SeleccionarTarifa", "Seleccione una tarifa.", "CBTarifas");
    const Dialect &d = db_.dialect();
    Transaction tx(db_);
    // Start and end are both written as fin for now; encadenar then rewrites every start of the
    // day.
    db_.exec(QStringLiteral("INSERT INTO franjas (dia, franja_ini, franja_fin, tarifa) VALUES (?, ?, ?, ?)"),
             {dia, d.timeOfDayValue(fin), d.timeOfDayValue(fin), tarifa});
    encadenar(dia);
    tx.commit();
    return std::nullopt;
}

Comprobacion TarifasEditor::modificarFranja(int dia, const QTime &fin, const QString &tarifa)
{
    if (tarifa.isEmpty())
        return rechazo("SeleccionarTarifa", "Seleccione una tarifa.", "CBTarifas");
    const Dialect &d = db_.dialect();
    // Only the band's tariff changes. Its times stay as they are, so the day needs no re-chaining.
    db_.exec(QStringLiteral("UPDATE franjas SET tarifa = ? WHERE dia = ? AND franja_fin = ?"), {tarifa, dia, d.timeOfDayValue(fin)});
    return std::nullopt;
}

Comprobacion TarifasEditor::borrarFranja(int dia, const QTime &fin)
{
    Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM franjas WHERE dia = ? AND franja_fin = ?"), {dia, db_.dialect().timeOfDayValue(fin)});
    // The bands that remain are re-chained, so the starts follow the ends that are left.
    encadenar(dia);
    tx.commit();
    return std::nullopt;
}

bool TarifasEditor::tieneFranjas(int dia)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM franjas WHERE dia = ?"), {dia}).toInt() > 0;
}

void TarifasEditor::pegarDia(int origen, int destino)
{
    // When both are the same day, or either day is outside 0..6, the call returns without changing
    // anything.
    if (origen == destino || origen < 0 || origen > 6 || destino < 0 || destino > 6)
        return;
    // The source bands are read before the transaction. Every band of the destination is deleted,
    // then the source's starts and ends are copied as stored, so no re-chaining is needed.
    const QList<FranjaRow> src = franjas(origen);
    const Dialect &d = db_.dialect();
    Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM franjas WHERE dia = ?"), {destino});
    Query q = db_.query(QStringLiteral("INSERT INTO franjas (dia, franja_ini, franja_fin, tarifa) VALUES (?, ?, ?, ?)"));
    for (const FranjaRow &f : src)
        q.bind(destino).bind(d.timeOfDayValue(f.ini)).bind(d.timeOfDayValue(f.fin)).bind(f.tarifa).exec();
    tx.commit();
}

} // namespace orv
