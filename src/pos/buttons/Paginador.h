#pragma once
// The pages of the family and article buttons: a list shown a page of slots at a time, with the
// marks of the next page (the first row not shown) and of the page before. The family pages step
// by 7 over 7 slots, the article pages by 18 over 28 slots, so "Up" after "Down" does not simply
// go back a page: the venues know their buttons by these positions. Widget-free.
#include <QList>

namespace orv {

class Paginador {
public:
    Paginador(int huecos, int paso) : huecos_(huecos), paso_(paso) {}

    // A new list of `total` rows, shown from the first.
    void inicio(int total);
    void abajo();
    void arriba();

    // The 1-based row numbers shown, one per slot from the first (fewer than the slots at the end).
    const QList<int> &visibles() const { return visibles_; }
    bool puedeSubir() const { return up_; }
    bool puedeBajar() const { return down_; }
    int primera() const { return primera_; }
    int siguiente() const { return siguiente_; }
    int huecos() const { return huecos_; }

private:
    // Fills from row `actual`; true when rows remain after the page (r = the first not shown).
    bool llenar(int actual, int *r);
    int huecos_, paso_;
    int total_ = 0;
    int actual_ = 1;
    int primera_ = 0, siguiente_ = 0;
    bool up_ = false, down_ = false;
    QList<int> visibles_;
};

} // namespace orv
