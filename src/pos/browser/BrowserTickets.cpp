#include "pos/browser/BrowserTickets.h"
#include <QColor>
#include <algorithm>
#include <QSqlRecord>
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

namespace orv {

QString BrowserTickets::donde(Vista v, const QDate &dia, QVariantList *params) const
{
    // A day is a range of FECHA, so an index on FECHA serves it on both engines.
    const QDateTime desde(dia, QTime(0, 0));
    if (v == Vista::ConFecha) {
        *params << db_.dialect().dateTimeValue(desde) << db_.dialect().dateTimeValue(desde.addDays(1));
        return QStringLiteral("WHERE fecha >= ? AND fecha < ? ");
    }
    if (v == Vista::DesdeFecha) {
        *params << db_.dialect().dateTimeValue(desde);
        return QStringLiteral("WHERE fecha >= ? ");
    }
    return {};
}

int BrowserTickets::contar(Vista v, const QDate &dia)
{
    QVariantList params;
    const QString where = donde(v, dia, &params);
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket ") + where, params).toInt();
}

QList<FilaTicket> BrowserTickets::pagina(Vista v, const QDate &dia, int desde, int n, int total)
{
    QVariantList params;
    desde = qMax(0, desde);
    const bool alReves = n >= 0 && total > 0 && desde > total / 2;
    QString sql = QStringLiteral("SELECT id_tick, num_ticket, fecha, hora, importe FROM ticket ") + donde(v, dia, &params)
                  + (alReves ? QStringLiteral("ORDER BY id_tick DESC") : QStringLiteral("ORDER BY id_tick"));
    if (alReves) {
        const int hasta = qMin(total, desde + n);   // one past the page's last row
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        params << qMax(0, hasta - desde) << total - hasta;
    } else if (n >= 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        params << n << desde;
    }
    Query q = db_.query(sql);
    for (const QVariant &p : params)
        q.bind(p);
    q.exec();
    QList<FilaTicket> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), Dialect::toDateTime(q.value(2)),
                    Dialect::toDateTime(q.value(3)), Dialect::toMoney(q.value(4))});
    if (alReves)
        std::reverse(out.begin(), out.end());
    return out;
}

QList<FilaTicket> BrowserTickets::listar(Vista v, const QDate &dia)
{
    return pagina(v, dia, 0, -1);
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

void ModeloTickets::abrir(BrowserTickets *b, BrowserTickets::Vista v, const QDate &dia)
{
    beginResetModel();
    browser_ = b;
    vista_ = v;
    dia_ = dia;
    paginas_.clear();
    filas_ = 0;
    try {
        filas_ = b ? b->contar(v, dia) : 0;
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
    paginas_.clear();
    endResetModel();
}

const FilaTicket *ModeloTickets::cargada(int row) const
{
    if (!browser_ || row < 0 || row >= filas_)
        return nullptr;
    const int p = row / Pagina;
    auto it = paginas_.find(p);
    if (it == paginas_.end()) {
        QList<FilaTicket> l;
        try {
            l = browser_->pagina(vista_, dia_, p * Pagina, Pagina, filas_);
        } catch (const std::exception &) {
            // Painting never throws: a page that cannot be read shows empty rows.
        }
        it = paginas_.insert(p, l);
    }
    const int i = row % Pagina;
    return i < it->size() ? &it->at(i) : nullptr;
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
    if (!index.isValid() || index.row() >= filas_)
        return {};
    if (role == Qt::DisplayRole) {
        const FilaTicket *p = cargada(index.row());
        if (!p)
            return {};
        const FilaTicket &f = *p;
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
