#pragma once
// The stored-ticket browser: the tickets of a day, from a day on, or of all days, in ID_TICK order
// (console tickets included), and a stored ticket's lines as sale lines. A table model shows the
// list in the sale window. Widget-free; throws DbError.
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <optional>
#include <QList>
#include <QLocale>
#include "pos/browser/Paginas.h"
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

    // The tickets of a view a page at a time (the grid reads only what it shows, so a million
    // tickets open at once): how many there are, and `n` of them from position `desde` in ID_TICK
    // order (n < 0: all from there).
    // hastaId (> 0): the list as it stood when opened, the tickets whose ID_TICK is at most that
    // (ultimoId() then); tickets recorded meanwhile stay out, so no page shifts and none hides
    // another.
    int ultimoId();
    int contar(Vista v, const QDate &dia, int hastaId = 0);
    // total (when known): pages in the second half are read from the end, so the last tickets,
    // where the browser opens, come without walking the whole list.
    QList<FilaTicket> pagina(Vista v, const QDate &dia, int desde, int n, int total = -1, int hastaId = 0);
    // CargarTicket's lines: ID, name, quantity, price, amount and tax type as stored, no code.
    QList<LineaTPV> cargar(int idTick);

private:
    QString donde(Vista v, const QDate &dia, int hastaId, QVariantList *params) const;
    Database &db_;
};

// The browser grid's rows: "TICKET", "FECHA", "HORA", "IMPORTE".
class ModeloTickets : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloTickets(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    // Opens a view: counts its tickets; rows are read a page at a time as they are shown.
    void abrir(BrowserTickets *b, BrowserTickets::Vista v, const QDate &dia);
    void cerrar();
    // The ticket at that row (read when needed); nothing outside the list.
    std::optional<FilaTicket> fila(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    // The dates, times and amounts follow the window's language (rows shown again at once).
    void setLocale(const QLocale &l);
    // The four column titles in the window's language.
    void setTitulos(const QStringList &t);

private:
    const FilaTicket *cargada(int row) const;
    BrowserTickets *browser_ = nullptr;
    BrowserTickets::Vista vista_ = BrowserTickets::Vista::Todas;
    QDate dia_;
    int filas_ = 0;
    int hastaId_ = 0;
    CachePaginas<FilaTicket> paginas_;
    QLocale locale_;
    QStringList titulos_ = {QStringLiteral("TICKET"), QStringLiteral("FECHA"), QStringLiteral("HORA"), QStringLiteral("IMPORTE")};
};

} // namespace orv
