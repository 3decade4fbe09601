#pragma once
// Sorting of the content list (JvContenidoListView) without any window: the sort marks of its
// column headers, what a header click does to them, and the compare rule of each view, chosen by
// the list's tag (400 the day's account movements, 401 the station tickets not yet accounted,
// 500 and 501 the station and group lists).
#include <QList>
#include <QStringList>

namespace orv {

enum TagContenido {
    TagMovCuentas = 400,
    TagTicketsPuestos = 401,
    TagListaPuestos = 500,
    TagListaGrupos = 501,
};

// Sort mark of a column: 0 ascending, 1 descending, -1 none.
using MarcasOrden = QList<int>;

// A click on column `columna`: every other mark is cleared; the clicked column becomes ascending
// when it had no mark or was descending, else descending.
MarcasOrden ClickColumnaContenido(const MarcasOrden &marcas, int columna);

// The sort key of a column and direction: column x 10 + 1 ascending, column x 10 descending.
constexpr int ClaveOrden(int columna, bool ascendente) { return columna * 10 + (ascendente ? 1 : 0); }

// Whether the view with this tag sorts at all on a header click.
bool TagOrdenable(int tag);

// Compares two rows (cell 0 the caption, cell i the sub-item of column i) for the view `tag` and
// the sort key `clave`: negative when a goes first, 0 when the rule leaves their order.
int CompararContenido(int tag, int clave, const QStringList &a, const QStringList &b);

// The rows in their new order (a stable sort: rows that compare equal keep their order).
QList<int> OrdenContenido(int tag, int clave, const QList<QStringList> &filas);

// The key OrdenarContenido sorts again with: the first column whose mark is 0 or 1; -1 without one.
int ClaveActual(const MarcasOrden &marcas);

} // namespace orv
