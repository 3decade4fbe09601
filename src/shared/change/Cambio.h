#pragma once
// The cash change dialog's logic, shared by the console and the point of sale: the amount due,
// the ticket paid, the amount handed over and the change, with the scratch row (udart on the
// console, udart_tpv on the point of sale) that the receipts read them from. Widget-free.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include "shared/money/Money.h"

namespace orv {

class Database;

// The scratch row of a payment in progress: ENTREGADO (handed over) and CAMBIO (change), both 0
// when no payment is in progress.
class FilaCambio {
public:
    virtual ~FilaCambio() = default;
    virtual Money entregado() = 0;
    virtual Money cambio() = 0;
    virtual void guardar(Money entregado, Money cambio) = 0;
};

// The row in memory: the point of sale keeps each till's own payment there, never in a shared row.
class FilaCambioMemoria : public FilaCambio {
public:
    Money entregado() override { return e_; }
    Money cambio() override { return c_; }
    void guardar(Money e, Money c) override { e_ = e; c_ = c; }
private:
    Money e_, c_;
};

// The row in the database: the first row of udart or udart_tpv (made when the table has none).
// Database errors throw DbError.
class FilaCambioDb : public FilaCambio {
public:
    enum class Tabla { Consola, PuntoDeVenta };   // udart, udart_tpv
    FilaCambioDb(std::function<Database *()> db, Tabla tabla);
    Money entregado() override;
    Money cambio() override;
    void guardar(Money entregado, Money cambio) override;
    // IMP: the amount being collected.
    void guardarImporte(Money importe);
private:
    Database &db();
    Money leer(const char *columna);
    std::function<Database *()> db_;
    QString tabla_;
};

class CambioModelo {
public:
    explicit CambioModelo(FilaCambio &fila, bool consola = true) : fila_(fila), consola_(consola) {}

    // Sets every field for one payment, so a dialog that lives for the whole run never shows or
    // prints the previous payment's ticket. tag: 0 prints the receipt, 1 the receipt with the
    // account's login card (console only).
    void preparar(Money total, int idTicket, const QString &loginCuenta = {}, int tag = 0);
    void setTotal(Money t) { total_ = t; }
    // The display's name of the amount due; empty: "Total Ticket:" (or the "no ticket" text).
    // The console names it as due now when it is not one ticket's whole amount.
    void setEtiquetaTotal(const QString &t) { etiquetaTotal_ = t; }
    const QString &etiquetaTotal() const { return etiquetaTotal_; }
    Money total() const { return total_; }
    int idTicket() const { return idTicket_; }
    const QString &loginCuenta() const { return login_; }
    int tag() const { return tag_; }
    bool consola() const { return consola_; }

    // The console shows "Imprimir Ticket" only for a ticket; the point of sale decides it itself.
    bool imprimirVisible(bool visibleAhora) const { return consola_ ? idTicket_ != 0 : visibleAhora; }

    // The amount the display shows for an amount due: a negative one is money given back, which
    // its label says, shown without the sign.
    static Money importeMostrado(Money total) { return total < Money() ? Money() - total : total; }
    // The amount typed in the entry; nullopt when it is no amount.
    static std::optional<Money> leerImporte(const QString &texto, const QLocale &locale);
    // Leaving the entry with this amount handed over: the display's eight lines. With the print
    // button shown the scratch row takes the amount and the change. Short of the total, the last
    // two lines are `textoFalta` and what is missing (never a negative change).
    QStringList salirEntrada(Money entregado, bool imprimirMostrado, const QString &textoTotal,
                             const QString &textoCambio, const QLocale &locale, const QString &textoFalta = {});
    // Closing: the scratch row back to 0 and 0.
    void cerrar();

    FilaCambio &fila() { return fila_; }

private:
    FilaCambio &fila_;
    bool consola_;
    Money total_;
    int idTicket_ = 0;
    QString login_;
    int tag_ = 0;
    QString etiquetaTotal_;
};

} // namespace orv
