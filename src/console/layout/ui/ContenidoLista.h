#pragma once
// The content list's header clicks and sorting on a QTreeWidget (the list view of the station and
// group lists and the supervision lists): the sort mark of each column shown as the header's sort
// arrow, the view's compare rule by the list's tag (ContenidoListaOrden), and OrdenarContenido for
// views that refill the list.
#include "console/layout/ContenidoListaOrden.h"
#include <QObject>

class QTreeWidget;

namespace orv {

class ContenidoLista : public QObject {
    Q_OBJECT
public:
    // Takes over the header clicks of `lista`; the tag is read from its "Tag" property (int).
    explicit ContenidoLista(QTreeWidget *lista);

    QTreeWidget *lista() const { return lista_; }
    int tag() const;
    void setTag(int tag);
    MarcasOrden marcas() const { return marcas_; }
    void setMarcas(const MarcasOrden &marcas);

    // JvContenidoListViewColumnClick.
    void JvContenidoListViewColumnClick(int columna);
    // Sorts again with the current mark; nothing without one.
    void OrdenarContenido();
    // Sorts the items with a sort key (column x 10 + 1 ascending, column x 10 descending).
    void ordenar(int clave);

private:
    void mostrarMarcas();

    QTreeWidget *lista_;
    MarcasOrden marcas_;
};

} // namespace orv
