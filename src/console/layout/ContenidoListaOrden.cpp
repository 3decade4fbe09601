/*
 * Sorts the content list's rows without any widgets. A header click turns the marks into a single
 * marked column. The mark becomes a key: the column times 10, plus 1 when ascending. The key and
 * the view's tag choose a compare rule per column, and OrdenContenido returns the row indices in
 * stable order.
 */
#include "console/layout/ContenidoListaOrden.h"
#include <algorithm>
#include <numeric>

namespace orv {

namespace {

QString celda(const QStringList &fila, int columna)
{
    // A short row or a negative column gives an empty cell, which then compares as text.
    return columna >= 0 && columna < fila.size() ? fila.at(columna) : QString();
}

int compararTexto(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Captions that are numbers compare by value. One that is not a number (an empty or damaged row)
// goes before every number instead of stopping the sort, and such captions compare as text.
int compararEntero(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const qlonglong x = a.trimmed().toLongLong(&okA);
    const qlonglong y = b.trimmed().toLongLong(&okB);
    if (okA && okB)
        return x < y ? -1 : (x > y ? 1 : 0);
    // Example: "12" against "" gives 1, so the empty caption goes first when ascending.
    if (okA != okB)
        return okA ? 1 : -1;
    return compararTexto(a, b);
}

} // namespace

MarcasOrden ClickColumnaContenido(const MarcasOrden &marcas, int columna)
{
    MarcasOrden r(marcas.size(), -1);
    if (columna < 0 || columna >= marcas.size())
        return r;
    const int antes = marcas.at(columna);
    // Example: marks {-1,0,-1} clicked on column 1 give {-1,1,-1}, and a second click gives
    // {-1,0,-1}.
    r[columna] = antes == -1 || antes == 1 ? 0 : 1;
    return r;
}

bool TagOrdenable(int tag)
{
    return tag == TagMovCuentas || tag == TagTicketsPuestos || tag == TagListaPuestos || tag == TagListaGrupos;
}

int CompararContenido(int tag, int clave, const QStringList &a, const QStringList &b)
{
    // Key 31 is column 3 ascending and key 30 is column 3 descending. A column without a rule in
    // the view leaves c at 0, so its rows keep their order.
    const int col = clave / 10;
    const bool ascendente = clave % 10 == 1;
    int c = 0;
    switch (tag) {
    case TagMovCuentas:
        if (col == 0 || col == 3)
            c = compararTexto(celda(a, col), celda(b, col));
        break;
    case TagTicketsPuestos:
        if (col == 0)
            c = compararEntero(celda(a, 0), celda(b, 0));
        else if (col == 1 || col == 4)
            c = compararTexto(celda(a, col), celda(b, col));
        break;
    case TagListaPuestos:
    case TagListaGrupos:
        c = col == 0 ? compararEntero(celda(a, 0), celda(b, 0)) : compararTexto(celda(a, col), celda(b, col));
        break;
    default:
        break;
    }
    // Negating gives the descending order, and ties stay 0, so the stable sort keeps them in
    // place.
    return ascendente ? c : -c;
}

QList<int> OrdenContenido(int tag, int clave, const QList<QStringList> &filas)
{
    QList<int> orden(filas.size());
    std::iota(orden.begin(), orden.end(), 0);
    std::stable_sort(orden.begin(), orden.end(), [&](int x, int y) {
        return CompararContenido(tag, clave, filas.at(x), filas.at(y)) < 0;
    });
    return orden;
}

int ClaveActual(const MarcasOrden &marcas)
{
    for (int i = 0; i < marcas.size(); ++i)
        if (marcas.at(i) == 0 || marcas.at(i) == 1)
            return ClaveOrden(i, marcas.at(i) == 0);
    return -1;
}

} // namespace orv
