#pragma once
// The list pages of the options window: a grid with Add, Modify (also a double click on the grid)
// and Delete; the tariff page with its three grids and the weekday bar; the monitored printers.
#include <QWidget>
#include <functional>
#include <optional>
#include "shared/money/Money.h"
#include "platform/Translator.h"

class QPushButton;
class QTableWidget;
class QTabBar;

namespace orv {

class Database;

// A grid of rows, each with a key (item data of its first cell).
class PaginaLista : public QWidget {
    Q_OBJECT
public:
    struct Row { QVariant key; QStringList cells; };
    struct Config {
        QString grid;                  // object name of the grid
        // The column titles in the active language, asked again when the language switches.
        std::function<QStringList()> headers;
        QString add, mod, del;         // object names of the buttons
        std::function<QList<Row>()> load;
        std::function<void()> onAdd;
        std::function<void(const QVariant &key)> onMod;
        std::function<void(const QVariant &key)> onDel;
    };
    PaginaLista(Config config, const Translator &tr, QWidget *parent = nullptr);
    void reload();
    // The column titles again, after a switch of language.
    void traducir();
    QTableWidget *grid() const { return grid_; }
    QVariant currentKey() const;
    void selectKey(const QVariant &key);
private:
    Config c_;
    QTableWidget *grid_ = nullptr;
};

// The tariff page: fixed tariffs, variable tariffs with their intervals, and the weekday bands.
class PaginaTarifas : public QWidget {
    Q_OBJECT
public:
    PaginaTarifas(Database &db, const Translator &tr, QWidget *parent = nullptr);
    void setDatabase(Database &db) { db_ = &db; }
    void setSubPage(int n);
    int subPage() const;
    void reload();
    void setDia(int dia);
    int dia() const;
    // The texts built here (column titles, labels, weekdays) in the language now active.
    void traducir();
    // The buttons' actions.
    void nuevaFija();
    void modificarFija();
    void borrarFija();
    void nuevaVariable();
    void borrarVariable();
    void nuevoIntervalo();
    void modificarIntervalo();
    // The interval dialog: a new interval (fin empty) or the price of the one ending at fin.
    void dialogoIntervalo(int id, std::optional<int> fin, Money precio);
    void borrarIntervalo();
    void nuevaFranja();
    void modificarFranja();
    void borrarFranja();
    void copiar();
    void pegar();
    PaginaLista *fijas() const { return fijas_; }
    PaginaLista *variables() const { return variables_; }
    PaginaLista *intervalos() const { return intervalos_; }
    PaginaLista *franjas() const { return franjas_; }
private:
    QString str(const char *key, const char *fallback) const;
    bool borrarTarifa(const QVariant &key);
    void dialogoFija(bool modificar);
    Database *db_;
    const Translator &tr_;
    QWidget *stack_ = nullptr;
    PaginaLista *fijas_ = nullptr, *variables_ = nullptr, *intervalos_ = nullptr, *franjas_ = nullptr;
    QTabBar *dias_ = nullptr;
    QPushButton *pegar_ = nullptr;
    int copiado_ = -1;
};

} // namespace orv
