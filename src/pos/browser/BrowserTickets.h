#pragma once
// The stored-ticket browser: the tickets of a day, from a day on, or of all days, in ID_TICK order
// (console tickets included), and a stored ticket's lines as sale lines. A table model shows the
// list in the sale window. Widget-free; throws DbError.
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include "pos/sale/VentaTPV.h"
#include "shared/money/Money.h"

namespace orv {

class Database;

struct FilaTicket {
    int idTick = 0;
    QString numero;
    QDateTime fecha;
    QDateTime hora;
    Money importe;
};

class BrowserTickets {
public:
    enum class Vista { ConFecha = 0, DesdeFecha = 1, Todas = 2 };
    explicit BrowserTickets(Database &db) : db_(db) {}

    QList<FilaTicket> listar(Vista v, const QDate &dia);
    // CargarTicket's lines: ID, name, quantity, price, amount and tax type as stored, no code.
    QList<LineaTPV> cargar(int idTick);

private:
    Database &db_;
};

// The browser grid's rows: "TICKET", "FECHA", "HORA", "IMPORTE".
class ModeloTickets : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloTickets(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setFilas(QList<FilaTicket> filas);
    const QList<FilaTicket> &filas() const { return filas_; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void setLocale(const QLocale &l) { locale_ = l; }

private:
    QList<FilaTicket> filas_;
    QLocale locale_;
};

} // namespace orv
