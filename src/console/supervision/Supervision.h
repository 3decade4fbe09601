#pragma once
// The supervision lists of the console: the day's account movements and the day's station tickets
// not yet accounted, with their order (opciones.inf) and the marking of one or all rows as
// accounted (CONTA = 1). Widget-free: the rows come out as texts, picture and key.
#include <QList>
#include <QLocale>
#include <optional>
#include <QString>
#include <QStringList>

namespace orv {

class Clock;
class Database;

// One item of the list: caption, sub-items, picture and the row's key (MOVCUENTAS.ID or
// TICKET.ID_TICK).
struct FilaSupervision {
    QString caption;
    QStringList columnas;
    int imagen = 0;
    qint64 dato = 0;
};

class Supervision {
public:
    // clock: nullptr uses Clock::instance() (today is its date). locale: none formats with the
    // program's locale at each call, which follows a change of language.
    Supervision(Database &db, const Clock *clock = nullptr, std::optional<QLocale> locale = std::nullopt);

    // opciones.inf: true lists the oldest first, false the newest first.
    bool ordenAscendente();
    void setOrdenAscendente(bool asc);

    // Today's movements with CONTA = 0, by ID, in the list's order.
    QList<FilaSupervision> Movimientos();
    // Today's station tickets (NPUESTO <> 0) with CONTA = 0, in the list's order.
    QList<FilaSupervision> TicketsPuestos();

    // One row, or every row not yet accounted of any day (also the point of sale's tickets).
    void ContabilizarMovimiento(qint64 id);
    void ContabilizarMovimientos();
    void ContabilizarTicket(qint64 id);
    void ContabilizarTickets();

    // hours:mm:ss of a time balance, "---" when it is negative.
    static QString SaldoTiempo(const QVariant &segundos);

private:
    QDate hoy() const;
    Database &db_;
    const Clock *clock_;
    QLocale locale() const { return locale_.value_or(QLocale()); }
    std::optional<QLocale> locale_;
};

} // namespace orv
