#include "pos/browser/BrowserTickets.h"
#include <QColor>
#include <QSqlRecord>
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

namespace orv {

QList<FilaTicket> BrowserTickets::listar(Vista v, const QDate &dia)
{
    QString sql = QStringLiteral("SELECT id_tick, num_ticket, fecha, hora, importe FROM ticket ");
    QVariantList params;
    // A day is a range of FECHA, so the index on FECHA serves it on both engines.
    const QDateTime desde(dia, QTime(0, 0));
    if (v == Vista::ConFecha) {
        sql += QStringLiteral("WHERE fecha >= ? AND fecha < ? ");
        params << db_.dialect().dateTimeValue(desde) << db_.dialect().dateTimeValue(desde.addDays(1));
    } else if (v == Vista::DesdeFecha) {
        sql += QStringLiteral("WHERE fecha >= ? ");
        params << db_.dialect().dateTimeValue(desde);
    }
    sql += QStringLiteral("ORDER BY id_tick");
    Query q = db_.query(sql);
    for (const QVariant &p : params)
        q.bind(p);
    q.exec();
    QList<FilaTicket> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), Dialect::toDateTime(q.value(2)),
                    Dialect::toDateTime(q.value(3)), Dialect::toMoney(q.value(4))});
    return out;
}

QList<LineaTPV> BrowserTickets::cargar(int idTick)
{
    QList<LineaTPV> out;
    TicketService s(db_);
    for (const LineaLeida &l : s.LineasTicket(idTick)) {
        LineaTPV t;
        t.id = l.idArt;
        t.articulo = l.articulo;
        t.cant = l.cant;
        t.precio = l.precio;
        t.importe = l.importe;
        t.idTax = l.idTax;
        out << t;
    }
    return out;
}

void ModeloTickets::setFilas(QList<FilaTicket> filas)
{
    beginResetModel();
    filas_ = std::move(filas);
    endResetModel();
}

int ModeloTickets::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(filas_.size());
}

int ModeloTickets::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ModeloTickets::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= filas_.size())
        return {};
    const FilaTicket &f = filas_.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return f.numero;
        case 1: return f.fecha.isValid() ? f.fecha.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
        case 2: return f.hora.isValid() ? locale_.toString(f.hora.time(), QLocale::LongFormat) : QString();
        case 3: return f.importe.toCurrencyString(locale_);
        }
    } else if (role == Qt::TextAlignmentRole) {
        if (index.column() == 0)
            return int(Qt::AlignCenter);
        if (index.column() == 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    } else if (role == Qt::BackgroundRole && index.row() % 2 == 1) {
        return QColor(0xF1, 0xF1, 0xF3);   // 15987185
    }
    return {};
}

QVariant ModeloTickets::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titulos[] = {"TICKET", "FECHA", "HORA", "IMPORTE"};
    return section >= 0 && section < 4 ? QString::fromLatin1(titulos[section]) : QVariant();
}

} // namespace orv
