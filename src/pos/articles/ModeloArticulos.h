#pragma once
// The articles window's grid: "Referencia", "Artículo", "Descripción", "Precio", "Stock actual",
// of all articles or one family, sorted by the column whose title was clicked. It counts the
// list and reads only the pages it shows, sorted by the database.
#include <QAbstractTableModel>
#include <QHash>
#include <optional>
#include "pos/articles/ArticulosStore.h"
#include "pos/browser/Paginas.h"

namespace orv {

class ModeloArticulos : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloArticulos(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    // Opens (or reads again) the list of a family (0: all), or a search, in the current order.
    void abrir(ArticulosStore *store, const ArticulosStore::Filtro &f);
    // The columns shown (the Orden columns: 0 code, 1 name, 2 short description, 3 price,
    // 4 stock, 5 barcode) and their titles.
    void setColumnas(QList<int> columnas, QStringList titulos);
    // The titles alone (the language switched), the rows kept as they are.
    void setTitulos(const QStringList &titulos);
    ArticulosStore::Orden orden() const { return orden_; }
    // The order of the next abrir (a click on a column title).
    void setOrden(ArticulosStore::Orden o) { orden_ = o; }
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
    ArticulosStore::Filtro filtro_;
    QList<int> columnas_{0, 1, 2, 3, 4};
    QStringList titulos_{QStringLiteral("Referencia"), QString::fromUtf8("Artículo"), QString::fromUtf8("Descripción"),
                         QStringLiteral("Precio"), QStringLiteral("Stock actual")};
    ArticulosStore::Orden orden_;
    int filas_ = 0;
    // The pages read, with each row's place: one run of pages next to each other, each read from
    // its neighbour's edge (by key), so no row hides at a seam when the list changes meanwhile.
    struct Pagina {
        QList<ArticuloTPV> filas;
        QList<ArticulosStore::Clave> claves;
    };
    static constexpr int TamPagina = CachePaginas<ArticuloTPV>::Pagina;
    Pagina leerPagina(int p) const;
    mutable QHash<int, Pagina> paginas_;
};

} // namespace orv
