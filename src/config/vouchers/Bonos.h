#pragma once
// Time vouchers (bonos), cash top-ups (recargas), copy vouchers (copias) and tax rates (tasas),
// without windows: the checks of each dialog and the writes. A refused or failed save writes
// nothing. Codes and names compare ignoring letter case, as the database's unique keys do; time
// vouchers and top-ups share one code space.
#include <QList>
#include <QString>
#include "config/app/Rechazo.h"
#include "shared/money/Money.h"

namespace orv {

class Database;

struct BonoRow {
    QString codigo, descripcion;
    Money precio;
    int minutos = 0;        // bonos: TIEMPO_BONO
    int copias = 0;         // copias: NUM_COPIAS
};
struct TasaRow {
    int id = 0;
    QString nombre;
    double valor = 0;
};

enum class ListaBonos { Tiempo, Recargas, Copias };

inline int MinutosDe(int horas, int minutos) { return horas * 60 + minutos; }

class BonosEditor {
public:
    explicit BonosEditor(Database &db) : db_(db) {}

    QList<BonoRow> lista(ListaBonos l);
    QList<TasaRow> tasas();   // by value, highest first

    // nuevo: a new row (its code and description checked against the others); otherwise the
    // row of that code gets the new price, time or copies.
    Comprobacion guardar(ListaBonos l, bool nuevo, const BonoRow &row);
    void borrar(ListaBonos l, const QString &codigo);

    Comprobacion guardarTasa(bool nuevo, const TasaRow &row);   // row.id for a change
    void borrarTasa(int id);

    void setIvaGeneral(int idTax);   // -1: none

private:
    Database &db_;
};

} // namespace orv
