#pragma once
// Operators, their 67 rights and the rights schemes, without windows: the lists the rights are
// shown in, the checks of a save, and every statement (all values bound).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace orv {

class Database;

// One list of rights on the window: its name, caption key prefix, band and number of rights.
struct ListaDerechos {
    QString list;     // ListView, ListView1 .. ListView4
    QString prefix;   // Lista, Lista_p, Lista_t, Lista_i, Lista_v
    QString band;     // Orvenda, Parámetros, TPV, Informes, Visor remoto equipos
    int first = 0;    // position of its first right among the 67
    int count = 0;
};
const QList<ListaDerechos> &listasDerechos();
constexpr int NumDerechos = 67;
using Derechos67 = QVector<bool>;   // NumDerechos values in table order

inline const QString AdminName = QStringLiteral("ADMIN");
constexpr int MaxNombreOperador = 30;
constexpr int MaxPassOperador = 10;

struct OperadorRow {
    int id = 0;
    QString nombre;
    QString pass;
    Derechos67 derechos;
};

class OperadoresRepo {
public:
    explicit OperadoresRepo(Database &db) : db_(db) {}

    // (NOMBRE, ID) in ID order.
    QList<QPair<QString, int>> lista();
    std::optional<OperadorRow> leer(int id);
    bool existe(const QString &nombre);   // the database's comparison (ignores letter case)

    // What a save refuses, in the order it checks; Ok saves.
    enum class Check { Ok, NombreVacio, NombreLargo, NombreExistente, PassLarga, PassDistinta };
    Check comprobar(bool nuevo, const QString &nombre, const QString &pass, const QString &pass2);
    // Checks, then inserts or updates (ADMIN's rights are stored all granted). Returns the check.
    Check guardar(bool nuevo, const QString &nombre, const QString &pass, const QString &pass2, Derechos67 derechos);
    // False for ADMIN (never deleted).
    bool borrar(const QString &nombre);

    QStringList esquemas();
    std::optional<Derechos67> leerEsquema(const QString &nombre);
    bool existeEsquema(const QString &nombre);
    // Inserts, or overwrites the scheme of that name.
    void guardarEsquema(const QString &nombre, const Derechos67 &derechos);

private:
    Database &db_;
};

} // namespace orv
