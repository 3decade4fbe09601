#pragma once
// Fixed and variable tariffs, their intervals and the weekday time bands, without windows. Every
// change that touches several rows (a tariff with its intervals, a renumbering, a chain, a paste)
// is one transaction; after each change intervals chain from 0 and a day's bands tile the day.
#include <QList>
#include <QString>
#include <QTime>
#include "config/app/Rechazo.h"
#include "shared/money/Money.h"

namespace orv {

class Database;

struct TarifaRow {
    int id = 0;
    QString nom;
    Money cosHora, cosMin;
    int tipo = 0;
};
struct IntervaloRow {
    int ini = 0, fin = 0;   // minutes
    Money precio;
};
struct FranjaRow {
    QTime ini, fin;
    QString tarifa;
};

constexpr int MaxMinutosIntervalo = 1400;

class TarifasEditor {
public:
    explicit TarifasEditor(Database &db) : db_(db) {}

    QList<TarifaRow> tarifas(int tipo);          // in table order
    QList<IntervaloRow> intervalos(int idTarifa);   // by end
    QList<FranjaRow> franjas(int dia);           // by end; 0 Monday .. 6 Sunday

    Comprobacion nuevaFija(const QString &nombre, Money cosHora, Money cosMin);
    Comprobacion modificarFija(int id, Money cosHora, Money cosMin);
    Comprobacion nuevaVariable(const QString &nombre, int minutos, Money precio);
    // Refused while a band of any weekday names the tariff, or while it is the default tariff of
    // new accounts; its intervals go with it. Adding or deleting a tariff keeps that default
    // (opciones.op2_5, a position in the tariff list) naming the same tariff.
    Comprobacion borrarTarifa(int id);
    // The refusal borrarTarifa gives, checked before asking the operator.
    Comprobacion enUso(int id);

    Comprobacion nuevoIntervalo(int idTarifa, int minutos, Money precio);
    Comprobacion modificarIntervalo(int idTarifa, int fin, Money precio);
    Comprobacion borrarIntervalo(int idTarifa, int fin);   // never the only one

    Comprobacion nuevaFranja(int dia, const QTime &fin, const QString &tarifa);
    Comprobacion modificarFranja(int dia, const QTime &fin, const QString &tarifa);
    Comprobacion borrarFranja(int dia, const QTime &fin);
    bool tieneFranjas(int dia);
    // Replaces the bands of one day by copies of another's (nothing when they are the same day).
    void pegarDia(int origen, int destino);

private:
    int posicionEnLista(int id);   // from 1; 0 when it is not listed
    void insertadaEnLista(int id);
    void renumerar(int idTarifa);
    void encadenar(int dia);
    Database &db_;
};

} // namespace orv
