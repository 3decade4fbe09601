/*
 * Computes the widths to show a list's columns at: the last column is set to its title's width,
 * and when the total is more than the space, every other column gives up part of what it has
 * beyond its title, in proportion to that surplus. Pixels lost to integer rounding are then taken
 * one at a time from the first columns that still have surplus.
 */
#include "console/layout/AnchosQueCaben.h"
#include <QtGlobal>

namespace orv {

QList<int> AnchosQueCaben(const QList<int> &queridos, const QList<int> &titulos, int disponible)
{
    const int n = int(qMin(queridos.size(), titulos.size()));
    QList<int> w = queridos.mid(0, n);
    if (n == 0)
        return w;
    w[n - 1] = titulos[n - 1];
    int total = 0;
    for (int a : w)
        total += a;
    const int exceso = total - disponible;
    if (exceso <= 0)
        return w;
    QList<int> holgura(n, 0);
    int totalHolgura = 0;
    for (int c = 0; c + 1 < n; ++c) {
        holgura[c] = qMax(0, w[c] - titulos[c]);
        totalHolgura += holgura[c];
    }
    if (totalHolgura == 0)
        return w;
    const int quitar = qMin(exceso, totalHolgura);
    int quitado = 0;
    for (int c = 0; c + 1 < n; ++c) {
        // The product is taken in 64 bits so it cannot overflow. Example: surpluses 30 and 10 with
        // quitar 5 give 150/40 = 3 and 50/40 = 1, so 4 pixels are removed here and the loop below
        // takes the fifth from column 0.
        const int q = int(qint64(holgura[c]) * quitar / totalHolgura);
        w[c] -= q;
        holgura[c] -= q;
        quitado += q;
    }
    for (int c = 0; c + 1 < n && quitado < quitar; ++c)   // what the rounding left
        if (holgura[c] > 0) {
            --w[c];
            --holgura[c];
            ++quitado;
        }
    return w;
}

} // namespace orv
