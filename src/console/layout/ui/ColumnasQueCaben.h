#pragma once
// Keeps a list's columns in view while the list is narrower than their widths (a counter's
// 1024x768 screen): they are shown narrower, each down to its title, and the last one stretches
// over what is left. The widths the program, the stored layout or the operator's drag set are the
// wanted ones, and the ones to keep.
#include <QList>
#include <QObject>

class QAbstractItemView;
class QHeaderView;

namespace orv {

class ColumnasQueCaben : public QObject {
public:
    ColumnasQueCaben(QAbstractItemView *vista, QHeaderView *cabecera);
    int anchoQuerido(int columna) const;
    // The least width of the list that shows every title whole (its frame and scroll bar counted).
    int anchoMinimo() const;
    // After a change of the titles' widths the header does not signal (a new font, say).
    void ajustarLuego();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ajustar();
    int anchoTitulo(int columna) const;   // with room for the sort mark only where it is shown
    int anchoTitulo(int columna, bool conMarca) const;
    QAbstractItemView *vista_;
    QHeaderView *cabecera_;
    QList<int> queridos_;
    bool ajustando_ = false;
    bool pendiente_ = false;
};

} // namespace orv
