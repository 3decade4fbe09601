/*
 * Moves a window of slots over rows numbered 1 to total. inicio shows the first page, and abajo
 * and arriba move it. Each of the three refills the slots through llenar and updates the next-page
 * and previous-page marks and the up and down flags.
 */
#include "pos/buttons/Paginador.h"

namespace orv {

bool Paginador::llenar(int actual, int *r)
{
    actual_ = actual;
    visibles_.clear();
    int row = actual;
    // Rows run from 1 to total_. A page that ends exactly on the last row returns false, so down_
    // keeps the false set by the caller.
    for (; row <= total_; ++row) {
        if (visibles_.size() == huecos_) {
            down_ = true;
            *r = row;
            return true;
        }
        visibles_.append(row);
    }
    return false;
}

void Paginador::inicio(int total)
{
    total_ = total;
    up_ = down_ = false;
    primera_ = siguiente_ = 0;
    int r = 0;
    if (llenar(1, &r)) {
        siguiente_ = r;
        // With 28 slots and a step of 18, a list of 40 gives r = 29 and primera_ = 11. Up later
        // fills from row 11, not row 1.
        primera_ = r - paso_;
    }
}

void Paginador::abajo()
{
    up_ = true;
    down_ = false;
    int actual = actual_;
    if (total_ >= siguiente_ && siguiente_ > 0)
        actual = siguiente_;
    int r = 0;
    if (llenar(actual, &r)) {
        siguiente_ = r;
        primera_ = r - paso_;
    }
}

void Paginador::arriba()
{
    down_ = true;
    up_ = false;
    int actual = 1;
    if (primera_ > 1) {
        up_ = true;
        actual = primera_;
        primera_ -= paso_;
    }
    int r = 0;
    if (llenar(actual, &r))
        siguiente_ = r;
}

} // namespace orv
