/*
 * Builds the filtered, paged ticket queries for the browser and turns a stored ticket's lines into
 * sale lines through TicketService. ModeloTickets::abrir fixes a bound ID and a row count. Every
 * later page request reuses both, fetched on demand through CachePaginas when the view asks for
 * data. cerrar drops the browser, after which rows yield nothing until the next abrir.
 */
#include "pos/browser/BrowserTickets.h"
#include <QColor>
#include <QSqlRecord>
#include "platform/ProgramLanguage.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

namespace orv {

// Each condition pushes its values onto params in placeholder order, and WHERE 1 = 1 lets every
// condition start with AND. For ConFecha on day D the range is D 00:00 inclusive to D+1 00:00
// exclusive. Todas adds no date condition, and a hastaId of 0 or less adds no ID bound.
QString BrowserTickets::donde(Vista v, const QDate &dia, int hastaId, QVariantList *params) const
{
    // A day is a range of FECHA, so an index on FECHA serves it on both engines.
    const QDateTime desde(dia, QTime(0, 0));
    QString w = QStringLiteral("WHERE 1 = 1 ");
    if (v == Vista::ConFecha) {
        *params << db_.dialect().dateTimeValue(desde) << db_.dialect().dateTimeValue(desde.addDays(1));
        w += QStringLiteral("AND fecha >= ? AND fecha < ? ");
    } else if (v == Vista::DesdeFecha) {
        *params << db_.dialect().dateTimeValue(desde);
        w += QStringLiteral("AND fecha >= ? ");
    }
    if (hastaId > 0) {
        *params << hastaId;
        w += QStringLiteral("AND id_tick <= ? ");
    }
    return w;
}

int BrowserTickets::ultimoId()
{
    // On an empty table MAX gives NULL, which toInt turns into 0, so the later count has no ID
    // bound.
    return db_.scalar(QStringLiteral("SELECT MAX(id_tick) FROM ticket")).toInt();
}

int BrowserTickets::contar(Vista v, const QDate &dia, int hastaId)
{
    QVariantList params;
    const QString where = donde(v, dia, hastaId, &params);
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket ") + where, params).toInt();
}

QList<FilaTicket> BrowserTickets::pagina(Vista v, const QDate &dia, int desde, int n, int total, int hastaId)
{
    QVariantList params;
    const QString where = donde(v, dia, hastaId, &params);
    // When alReves is set the query runs in descending ID order, and enOrden puts the rows back in
    // ascending order before they are returned.
    const Tramo t = tramo(desde, n, total, &params);
    Query q = db_.query(QStringLiteral("SELECT id_tick, num_ticket, fecha, hora, importe FROM ticket ") + where
                        + (t.alReves ? QStringLiteral("ORDER BY id_tick DESC") : QStringLiteral("ORDER BY id_tick")) + t.limite);
    // Positional binding: values go in the order donde and tramo collected them.
    for (const QVariant &p : params)
        q.bind(p);
    q.exec();
    QList<FilaTicket> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), Dialect::toDateTime(q.value(2)),
                    Dialect::toDateTime(q.value(3)), Dialect::toMoney(q.value(4))});
    enOrden(t, out);
    return out;
}

QList<LineaTPV> BrowserTickets::cargar(int idTick)
{
    QList<LineaTPV> out;
    TicketService s(db_);
    // Copies field by field; the article code is not carried over.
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

void ModeloTickets::abrir(BrowserTickets *b, BrowserTickets::Vista v, const QDate &dia)
{
    beginResetModel();
    browser_ = b;
    vista_ = v;
    dia_ = dia;
    paginas_.vaciar();
    filas_ = 0;
    hastaId_ = 0;
    // On failure the reset is still ended so attached views are not left mid-reset. The model
    // stays empty (filas_ 0) and the error is rethrown.
    try {
        // The list as it stands now, bounded by the newest ticket: a ticket another program
        // records meanwhile never shifts a page, so none hides another.
        hastaId_ = b ? b->ultimoId() : 0;
        filas_ = b ? b->contar(v, dia, hastaId_) : 0;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void ModeloTickets::cerrar()
{
    beginResetModel();
    browser_ = nullptr;
    filas_ = 0;
    paginas_.vaciar();
    endResetModel();
}

const FilaTicket *ModeloTickets::cargada(int row) const
{
    if (!browser_)
        return nullptr;
    // A missing page is read with the same view, day, total and bound that abrir fixed, so every
    // page comes from the same list.
    return paginas_.en(row, filas_, [this](int desde, int n) { return browser_->pagina(vista_, dia_, desde, n, filas_, hastaId_); });
}

std::optional<FilaTicket> ModeloTickets::fila(int row) const
{
    if (const FilaTicket *f = cargada(row))
        return *f;
    return std::nullopt;
}

int ModeloTickets::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : filas_;
}

int ModeloTickets::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ModeloTickets::data(const QModelIndex &index, int role) const
{
    // Rows past filas_ return nothing, without touching the page cache.
    if (!index.isValid() || index.row() >= filas_)
        return {};
    if (role == Qt::DisplayRole) {
        const FilaTicket *p = cargada(index.row());
        if (!p)
            return {};
        const FilaTicket &f = *p;
        switch (index.column()) {
        case 0: return f.numero;
        // Only the date part of fecha is shown and only the time part of hora.
        case 1: return f.fecha.isValid() ? f.fecha.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
        case 2: return f.hora.isValid() ? longTimeWithoutZone(f.hora.time(), locale_) : QString();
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
    return section >= 0 && section < titulos_.size() ? QVariant(titulos_.at(section)) : QVariant();
}

void ModeloTickets::setLocale(const QLocale &l)
{
    locale_ = l;
    // Only columns 1 to 3 depend on the locale, so the ticket number column is not signalled.
    if (filas_ > 0)
        emit dataChanged(index(0, 1), index(filas_ - 1, 3), {Qt::DisplayRole});
}

void ModeloTickets::setTitulos(const QStringList &t)
{
    // A list of any other length is ignored and the current titles stay.
    if (t.size() != 4)
        return;
    titulos_ = t;
    emit headerDataChanged(Qt::Horizontal, 0, 3);
}

} // namespace orv
