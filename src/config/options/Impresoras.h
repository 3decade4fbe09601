#pragma once
// The monitored printers (impresoras) and the article each one charges, without windows.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include "config/app/Rechazo.h"

namespace orv {

class Database;

struct ImpresoraRow {
    int id = 0;
    QString nom;
    QString codArt;
    bool genTick = false;
};

class ImpresorasEditor {
public:
    explicit ImpresorasEditor(Database &db) : db_(db) {}
    QList<ImpresoraRow> lista();
    QList<QPair<QString, QString>> articulos();   // (CODIGO, ARTICULO) by article name
    // nuevo: the printer must not be monitored already; otherwise the row of that name changes.
    Comprobacion guardar(bool nuevo, const ImpresoraRow &row);
    void borrar(int id);
private:
    Database &db_;
};

} // namespace orv
