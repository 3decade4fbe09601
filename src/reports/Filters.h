#pragma once
// What the operator chose on the filter pages, as plain values: the window reads its controls into
// these, the statements and the station-log reader take them. Dates are whole days; a "from" after
// its "to" selects nothing.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace orv::reports {

// Page 0, daily cash.
struct CajaFilter {
    QDate day;
    QTime from{0, 0};         // equal times: the whole day; from after to: a shift over midnight
    QTime to{0, 0};
    QString operador;         // "ALL" or empty: every operator
    bool details = false;     // "Listado de detalles"
};

// Page 1, tickets.
struct TicketsFilter {
    QString operador;
    QDate from, to;
    bool details = false;
};

// Page 2, station activity.
struct ActividadFilter {
    QDate from, to;
    std::optional<QString> station;   // "En equipo número:" with the station's text
};

// Page 3, accounts: the sort list in its current order (items "01: Cuenta" .. "07: Ultima visita").
struct CuentasFilter {
    QStringList order;
    bool personal = false;    // "Datos personales"
    static QStringList defaultOrder();
};

// Page 5, account movements (kinds 4, 5, 6).
struct MovimientosFilter {
    enum Movimiento { Todos = 0, Cargos = 1, Abonos = 2 };
    QDate from, to;
    Movimiento movimiento = Todos;
    std::optional<QString> account;   // "Seleccionar cuenta:"
};

// Scope of the article pages 6 and 7.
struct ArticleScope {
    enum Kind { All = 0, Article = 1, Family = 2 };
    Kind kind = All;
    QString articleCode;    // the picked article's CODIGO
    QString articleName;    // the picked article's ARTICULO (current stock of one article)
    int family = 0;         // the picked family's ID_fam
    QString familyName;     // and its name, for the listing's heading
};

// Page 6, stock.
struct StocksFilter {
    enum Movimiento { EstadoActual = 0, EntradasDetalladas, SalidasDetalladas, EntradasResumidas, SalidasResumidas };
    QDate from, to;
    Movimiento movimiento = EstadoActual;
    ArticleScope scope;
};

// Page 7, article sales.
struct VentasFilter {
    QDate from, to;
    bool statistics = false;   // "Estadística de ventas"
    ArticleScope scope;
};

// Page 8, counter and prepaid sales.
struct ContadorFilter {
    QDate from, to;
};

// Page 9, top-up sales.
struct RecargasFilter {
    enum Voucher { Todos = 0, BonoTiempo = 1, RecargaMetalico = 2, BonoCopias = 3 };
    QDate from, to;
    bool statistics = false;
    Voucher voucher = Todos;
    QString code;          // the picked voucher's CODIGO
    QString description;   // and its DESCRIPCION
};

// Page 11, user statistics.
struct EstClientesFilter {
    QDate from, to;
    bool copies = false;   // "Copias utilizadas"
};

// Page 12, station statistics.
struct EstPuestosFilter {
    QDate from, to;
};

struct Filters {
    CajaFilter caja;
    TicketsFilter tickets;
    ActividadFilter actividad;
    CuentasFilter cuentas;
    MovimientosFilter movimientos;
    StocksFilter stocks;
    VentasFilter ventas;
    ContadorFilter contador;
    RecargasFilter recargas;
    EstClientesFilter estClientes;
    EstPuestosFilter estPuestos;

    // Every date today, every option on its first entry, the operator boxes on `operador`.
    static Filters defaults(const QDate &today, const QString &operador);
};

} // namespace orv::reports
