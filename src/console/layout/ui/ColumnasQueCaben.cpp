#include "console/layout/ui/ColumnasQueCaben.h"
#include "console/layout/AnchosQueCaben.h"
#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

namespace orv {

ColumnasQueCaben::ColumnasQueCaben(QAbstractItemView *vista, QHeaderView *cabecera)
    : QObject(vista), vista_(vista), cabecera_(cabecera)
{
    cabecera_->setStretchLastSection(true);
    for (int c = 0; c < cabecera_->count(); ++c)
        queridos_ << cabecera_->sectionSize(c);
    // A width set by the program or dragged by the operator is the one kept; the list then fits.
    // (The last column stretches over what is left: its width is the header's, never wanted.)
    connect(cabecera_, &QHeaderView::sectionResized, this, [this](int c, int, int nuevo) {
        if (ajustando_ || c < 0)
            return;
        while (queridos_.size() < cabecera_->count())
            queridos_ << cabecera_->sectionSize(int(queridos_.size()));
        if (c + 1 >= cabecera_->count())
            return;
        queridos_[c] = nuevo;
        ajustarLuego();
    });
    // The titles' widths change with the language and with the column carrying the sort mark.
    connect(cabecera_, &QHeaderView::sortIndicatorChanged, this, &ColumnasQueCaben::ajustarLuego);
    connect(cabecera_, &QHeaderView::sectionCountChanged, this, &ColumnasQueCaben::ajustarLuego);
    if (vista_->model())
        connect(vista_->model(), &QAbstractItemModel::headerDataChanged, this, &ColumnasQueCaben::ajustarLuego);
    vista_->viewport()->installEventFilter(this);
}

int ColumnasQueCaben::anchoQuerido(int columna) const
{
    return columna + 1 >= cabecera_->count() ? cabecera_->sectionSize(columna) : queridos_.value(columna);
}

int ColumnasQueCaben::anchoMinimo() const
{
    int ancho = 2 * vista_->frameWidth();
    if (vista_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        ancho += vista_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vista_);
    // Whichever column carries the sort mark.
    int marca = 0;
    for (int c = 0; c < cabecera_->count(); ++c)
        if (!cabecera_->isSectionHidden(c)) {
            ancho += anchoTitulo(c, false);
            marca = qMax(marca, anchoTitulo(c, true) - anchoTitulo(c, false));
        }
    return ancho + marca;
}

void ColumnasQueCaben::ajustarLuego()
{
    if (pendiente_)
        return;
    pendiente_ = true;
    QMetaObject::invokeMethod(this, [this] { ajustar(); }, Qt::QueuedConnection);
}

bool ColumnasQueCaben::eventFilter(QObject *o, QEvent *e)
{
    if (o == vista_->viewport() && e->type() == QEvent::Resize)
        ajustarLuego();
    return false;
}

int ColumnasQueCaben::anchoTitulo(int c) const
{
    return anchoTitulo(c, cabecera_->isSortIndicatorShown() && cabecera_->sortIndicatorSection() == c);
}

int ColumnasQueCaben::anchoTitulo(int c, bool conMarca) const
{
    QStyleOptionHeader o;
    o.initFrom(cabecera_);
    o.orientation = Qt::Horizontal;
    o.section = c;
    o.text = vista_->model() ? vista_->model()->headerData(c, Qt::Horizontal).toString() : QString();
    o.sortIndicator = conMarca ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
    return qMax(cabecera_->style()->sizeFromContents(QStyle::CT_HeaderSection, &o, QSize(), cabecera_).width(),
                cabecera_->fontMetrics().horizontalAdvance(o.text) + 16);
}

void ColumnasQueCaben::ajustar()
{
    pendiente_ = false;
    const int n = cabecera_->count();
    if (ajustando_ || n == 0)
        return;
    while (queridos_.size() < n)
        queridos_ << cabecera_->sectionSize(int(queridos_.size()));
    QList<int> titulos;
    for (int c = 0; c < n; ++c)
        titulos << anchoTitulo(c);
    const QList<int> w = AnchosQueCaben(queridos_.mid(0, n), titulos, vista_->viewport()->width());
    // The last column is set to its title: the header stretches it over what is left (it never
    // shrinks a stretched section below the width it was given).
    ajustando_ = true;
    for (int c = 0; c < n; ++c)
        if (cabecera_->sectionSize(c) != w[c])
            cabecera_->resizeSection(c, w[c]);
    ajustando_ = false;
}

} // namespace orv
