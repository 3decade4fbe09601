#pragma once
// Long lists (a million tickets, 100,000 articles) read a page at a time: the grid counts the
// list and reads only the pages it shows. Pages past the middle of a list are read from its end
// in the reverse order, so the last rows come without the database walking the whole list.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <exception>

namespace orv {

struct Tramo {
    bool alReves = false;   // read in the reverse order (then turn the rows round)
    QString limite;         // " LIMIT ? OFFSET ?" or empty (the whole list)
};

// The rows [desde, desde + n) of a list of `total` rows (total < 0: not known; n < 0: all from
// the start); the LIMIT and OFFSET values are appended to params.
inline Tramo tramo(int desde, int n, int total, QVariantList *params)
{
    desde = qMax(0, desde);
    Tramo t;
    t.alReves = n >= 0 && total > 0 && desde > total / 2;
    if (t.alReves) {
        const int hasta = qMin(total, desde + n);   // one past the page's last row
        *params << qMax(0, hasta - desde) << total - hasta;
    } else if (n >= 0) {
        *params << n << desde;
    }
    if (n >= 0)
        t.limite = QStringLiteral(" LIMIT ? OFFSET ?");
    return t;
}

template <class T> void enOrden(const Tramo &t, QList<T> &rows)
{
    if (t.alReves)
        std::reverse(rows.begin(), rows.end());
}

// The pages a grid's model holds. leer(desde, n) reads a page; a page that cannot be read holds
// no rows (painting never throws).
template <class T> class CachePaginas {
public:
    static constexpr int Pagina = 200;
    void vaciar() { paginas_.clear(); }
    template <class Leer> const T *en(int row, int filas, Leer leer) const
    {
        if (row < 0 || row >= filas)
            return nullptr;
        const int p = row / Pagina;
        auto it = paginas_.find(p);
        if (it == paginas_.end()) {
            QList<T> l;
            try {
                l = leer(p * Pagina, Pagina);
            } catch (const std::exception &) {
            }
            it = paginas_.insert(p, l);
        }
        const int i = row % Pagina;
        return i < it->size() ? &it->at(i) : nullptr;
    }

private:
    mutable QHash<int, QList<T>> paginas_;
};

} // namespace orv
