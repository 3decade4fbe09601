#pragma once
// The articles window's grid: "Referencia", "Artículo", "Descripcion", "Precio", "Stock actual",
// of all articles or one family, sorted by the column whose title was clicked. It counts the
// list and reads only the pages it shows, sorted by the database.
#include <QAbstractTableModel>
#include <optional>
#include "pos/articles/ArticulosStore.h"
#include "pos/browser/Paginas.h"

namespace orv {

class ModeloArticulos : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloArticulos(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    // Opens (or reads again) the list of a family (0: all) in the current order.
    void abrir(ArticulosStore *store, int idFam);
    ArticulosStore::Orden orden() const { return orden_; }
    // The order of the next abrir (a click on a column title).
    void setOrden(ArticulosStore::Orden o) { orden_ = o; }
    int familia() const { return idFam_; }
    // The article at that row (read when needed); nothing outside the list.
    std::optional<ArticuloTPV> fila(int row) const;
    // The row of an article in the list as it is now; -1 when it is not in it.
    int filaDe(int id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    const ArticuloTPV *cargado(int row) const;
    ArticulosStore *store_ = nullptr;
    int idFam_ = 0;
    ArticulosStore::Orden orden_;
    int filas_ = 0;
    CachePaginas<ArticuloTPV> paginas_;
};

} // namespace orv
