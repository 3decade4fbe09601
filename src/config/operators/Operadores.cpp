/*
 * Database access for operators and rights schemes. Rights are 67 booleans in one fixed order:
 * listasDerechos splits that order into the window's five lists, and every statement names the
 * rightsColumns() columns in that same order, binding one value per column. guardar runs comprobar
 * first and writes only when it returns Ok.
 */
#include "config/operators/Operadores.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

namespace orv {

const QList<ListaDerechos> &listasDerechos()
{
    // The counts 30, 11, 9, 16 and 1 add up to 67, and each first position is the previous first
    // plus its count (0, 30, 41, 50, 66), so the lists cover every right once in table order.
    static const QList<ListaDerechos> lists{
        {QStringLiteral("ListView"), QStringLiteral("Lista"), QStringLiteral("Orvenda"), 0, 30},
        {QStringLiteral("ListView1"), QStringLiteral("Lista_p"), QStringLiteral("Parámetros"), 30, 11},
        {QStringLiteral("ListView2"), QStringLiteral("Lista_t"), QStringLiteral("TPV"), 41, 9},
        {QStringLiteral("ListView3"), QStringLiteral("Lista_i"), QStringLiteral("Informes"), 50, 16},
        {QStringLiteral("ListView4"), QStringLiteral("Lista_v"), QStringLiteral("Visor remoto equipos"), 66, 1},
    };
    return lists;
}

namespace {

QString columnList() { return rightsColumns().join(QLatin1Char(',')); }

// One "?" per value, comma-separated; placeholders(3) gives "?,?,?".
QString placeholders(int n)
{
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QLatin1Char(','));
}

Derechos67 readRights(Query &q, int firstColumn)
{
    // Reads 67 consecutive columns from firstColumn: 3 in leer, after ID, NOMBRE and PASS, and 0
    // in leerEsquema.
    Derechos67 d(NumDerechos, false);
    for (int i = 0; i < NumDerechos; ++i)
        d[i] = q.value(firstColumn + i).toBool();
    return d;
}

} // namespace

QList<QPair<QString, int>> OperadoresRepo::lista()
{
    QList<QPair<QString, int>> out;
    Query q = db_.query(QStringLiteral("SELECT NOMBRE, ID FROM operadores ORDER BY ID ASC"));
    q.exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toInt()});
    return out;
}

std::optional<OperadorRow> OperadoresRepo::leer(int id)
{
    Query q = db_.query(QStringLiteral("SELECT ID, NOMBRE, PASS, %1 FROM operadores WHERE ID = ?").arg(columnList()));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return OperadorRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), readRights(q, 3)};
}

bool OperadoresRepo::existe(const QString &nombre)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM operadores WHERE NOMBRE = ?"), {nombre}).toInt() > 0;
}

OperadoresRepo::Check OperadoresRepo::comprobar(bool nuevo, const QString &nombreDado, const QString &pass, const QString &pass2)
{
    // A new name is stored without its outer blanks, as every other editor stores its names; an
    // existing one is found as it is stored.
    const QString nombre = nuevo ? nombreDado.trimmed() : nombreDado;
    // This also rejects a name of blanks only for an existing operator, whose name is not trimmed
    // above.
    if (nombre.trimmed().isEmpty())
        return Check::NombreVacio;
    // A new name is measured after trimming, so "  abc  " counts 3 characters.
    if (nombre.size() > MaxNombreOperador)
        return Check::NombreLargo;
    // Duplicates are looked up only for a new operator; an update finds its row by this name.
    if (nuevo && existe(nombre))
        return Check::NombreExistente;
    if (pass.size() > MaxPassOperador || pass2.size() > MaxPassOperador)
        return Check::PassLarga;
    if (pass != pass2)
        return Check::PassDistinta;
    return Check::Ok;
}

OperadoresRepo::Check OperadoresRepo::guardar(bool nuevo, const QString &nombreDado, const QString &pass,
                                              const QString &pass2, Derechos67 derechos)
{
    const QString nombre = nuevo ? nombreDado.trimmed() : nombreDado;
    const Check c = comprobar(nuevo, nombre, pass, pass2);
    if (c != Check::Ok)
        return c;
    // resize truncates extra values or pads missing ones with false, so exactly 67 rights are
    // bound.
    derechos.resize(NumDerechos);
    if (nombre == AdminName)
        derechos.fill(true);
    QVariantList values;
    for (bool b : derechos)
        values << QVariant(b);
    if (nuevo) {
        // Insert values are NOMBRE, PASS, then the 67 rights: 69 values for 69 placeholders.
        values.prepend(pass);
        values.prepend(nombre);
        db_.exec(QStringLiteral("INSERT INTO operadores (NOMBRE, PASS, %1) VALUES (%2)")
                     .arg(columnList(), placeholders(NumDerechos + 2)),
                 values);
    } else {
        QStringList sets{QStringLiteral("PASS = ?")};
        for (const QString &col : rightsColumns())
            sets << col + QStringLiteral(" = ?");
        // Update values are PASS, the 67 rights, then NOMBRE for the WHERE clause, in the order of
        // the SET list.
        values.prepend(pass);
        values.append(nombre);
        db_.exec(QStringLiteral("UPDATE operadores SET %1 WHERE NOMBRE = ?").arg(sets.join(QLatin1Char(','))), values);
    }
    return Check::Ok;
}

bool OperadoresRepo::borrar(const QString &nombre)
{
    // Any other name is deleted without checking that it exists, and true is returned either way.
    if (nombre == AdminName)
        return false;
    db_.exec(QStringLiteral("DELETE FROM operadores WHERE NOMBRE = ?"), {nombre});
    return true;
}

QStringList OperadoresRepo::esquemas()
{
    QStringList out;
    Query q = db_.query(QStringLiteral("SELECT NOMBRE FROM esquemas_op"));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<Derechos67> OperadoresRepo::leerEsquema(const QString &nombre)
{
    Query q = db_.query(QStringLiteral("SELECT %1 FROM esquemas_op WHERE NOMBRE = ?").arg(columnList()));
    q.bind(nombre).exec();
    if (!q.next())
        return std::nullopt;
    return readRights(q, 0);
}

bool OperadoresRepo::existeEsquema(const QString &nombre)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM esquemas_op WHERE NOMBRE = ?"), {nombre}).toInt() > 0;
}

void OperadoresRepo::guardarEsquema(const QString &nombre, const Derechos67 &derechos)
{
    QVariantList values;
    // Missing values are stored as false, so a short vector still binds 67 rights.
    for (int i = 0; i < NumDerechos; ++i)
        values << QVariant(i < derechos.size() && derechos.at(i));
    // The existence check and the write run inside one transaction, committed at the end.
    Transaction tx(db_);
    if (existeEsquema(nombre)) {
        QStringList sets;
        for (const QString &col : rightsColumns())
            sets << col + QStringLiteral(" = ?");
        values.append(nombre);
        db_.exec(QStringLiteral("UPDATE esquemas_op SET %1 WHERE NOMBRE = ?").arg(sets.join(QLatin1Char(','))), values);
    } else {
        // Insert binds NOMBRE then the 67 rights, for 68 placeholders.
        values.prepend(nombre);
        db_.exec(QStringLiteral("INSERT INTO esquemas_op (NOMBRE, %1) VALUES (%2)").arg(columnList(), placeholders(NumDerechos + 1)),
                 values);
    }
    tx.commit();
}

} // namespace orv
