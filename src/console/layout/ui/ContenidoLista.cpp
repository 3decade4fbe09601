/*
 * Ties a QTreeWidget's header to the sort rules of ContenidoListaOrden. A header click updates the
 * marks kept in marcas_ and shows at most one arrow. It then reorders the top-level items by the
 * view's tag, which is kept in the widget's "Tag" property. OrdenarContenido sorts again with
 * whichever column is marked now.
 */
#include "console/layout/ui/ContenidoLista.h"
#include <QHeaderView>
#include <QTreeWidget>

namespace orv {

ContenidoLista::ContenidoLista(QTreeWidget *lista) : QObject(lista), lista_(lista)
{
    lista_->setSortingEnabled(false);   // the order is ours, not the view's
    lista_->header()->setSectionsClickable(true);
    connect(lista_->header(), &QHeaderView::sectionClicked, this, &ContenidoLista::JvContenidoListViewColumnClick);
}

int ContenidoLista::tag() const
{
    // Without a Tag property the tag is -1, which TagOrdenable rejects, so such a list never
    // sorts.
    return lista_->property("Tag").isValid() ? lista_->property("Tag").toInt() : -1;
}

void ContenidoLista::setTag(int tag)
{
    lista_->setProperty("Tag", tag);
}

void ContenidoLista::setMarcas(const MarcasOrden &marcas)
{
    marcas_ = marcas;
    mostrarMarcas();
}

void ContenidoLista::JvContenidoListViewColumnClick(int columna)
{
    const int n = lista_->columnCount();
    if (columna < 0 || columna >= n)
        return;
    // Marks are padded with -1 up to the column count, so a click on any column finds its slot.
    while (marcas_.size() < n)
        marcas_.append(-1);
    marcas_ = ClickColumnaContenido(marcas_, columna);
    mostrarMarcas();
    // The marks and the arrow change even for a view whose tag does not sort.
    if (TagOrdenable(tag()))
        ordenar(ClaveOrden(columna, marcas_.at(columna) == 0));
}

void ContenidoLista::OrdenarContenido()
{
    const int clave = ClaveActual(marcas_);
    if (clave >= 0)
        ordenar(clave);
}

void ContenidoLista::ordenar(int clave)
{
    const int t = tag();
    if (!TagOrdenable(t))
        return;
    QTreeWidgetItem *actual = lista_->currentItem();
    // The top-level items are taken out and put back in the new order, so any child items move
    // with their row. Each row's cells are read as text for the compare.
    QList<QTreeWidgetItem *> items = lista_->invisibleRootItem()->takeChildren();
    QList<QStringList> filas;
    filas.reserve(items.size());
    for (QTreeWidgetItem *it : items) {
        QStringList celdas;
        for (int c = 0; c < lista_->columnCount(); ++c)
            celdas << it->text(c);
        filas << celdas;
    }
    const QList<int> orden = OrdenContenido(t, clave, filas);
    QList<QTreeWidgetItem *> ordenados;
    ordenados.reserve(items.size());
    for (int i : orden)
        ordenados << items.at(i);
    lista_->invisibleRootItem()->addChildren(ordenados);
    // The item that was current is set again once the items are back.
    if (actual)
        lista_->setCurrentItem(actual);
}

void ContenidoLista::mostrarMarcas()
{
    // The header shows one arrow: the marked column's, or none.
    QHeaderView *h = lista_->header();
    for (int i = 0; i < marcas_.size(); ++i)
        if (marcas_.at(i) == 0 || marcas_.at(i) == 1) {
            h->setSortIndicatorShown(true);
            // Mark 0 shows the ascending arrow and mark 1 the descending one; only the first
            // marked column is shown.
            h->setSortIndicator(i, marcas_.at(i) == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
            return;
        }
    h->setSortIndicatorShown(false);
}

} // namespace orv
