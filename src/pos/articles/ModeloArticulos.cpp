#include "pos/articles/ModeloArticulos.h"
#include <QLocale>

namespace orv {

void ModeloArticulos::setColumnas(QList<int> columnas, QStringList titulos)
{
    beginResetModel();
    columnas_ = std::move(columnas);
    titulos_ = std::move(titulos);
    endResetModel();
}

void ModeloArticulos::setTitulos(const QStringList &titulos)
{
    titulos_ = titulos;
    emit headerDataChanged(Qt::Horizontal, 0, int(columnas_.size()) - 1);
}

void ModeloArticulos::abrir(ArticulosStore *store, const ArticulosStore::Filtro &f)
{
    beginResetModel();
    store_ = store;
    filtro_ = f;
    paginas_.clear();
    filas_ = 0;
    try {
        // The list is taken as it stands now, bounded by the newest id: rows added meanwhile
        // never shift a page, so none hides another.
        if (store)
            filtro_.hastaId = store->ultimoId();
        filas_ = store ? store->contar(filtro_) : 0;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

ModeloArticulos::Pagina ModeloArticulos::leerPagina(int p) const
{
    Pagina r;
    try {
        const auto antes = paginas_.constFind(p - 1);
        const auto despues = paginas_.constFind(p + 1);
        const bool hayAntes = antes != paginas_.cend() && antes->claves.size() == TamPagina;
        const bool hayDespues = despues != paginas_.cend() && !despues->claves.isEmpty();
        if (hayAntes) {
            r.filas = store_->paginaJunto(filtro_, orden_, antes->claves.last(), false, TamPagina, &r.claves);
            // Between two pages read before, it stops where the next one starts: no row twice.
            if (hayDespues)
                for (qsizetype i = 0; i < r.claves.size(); ++i)
                    if (r.claves.at(i).id == despues->claves.first().id) {
                        r.filas.resize(i);
                        r.claves.resize(i);
                        break;
                    }
        } else if (hayDespues) {
            r.filas = store_->paginaJunto(filtro_, orden_, despues->claves.first(), true, TamPagina, &r.claves);
        } else {
            // A page away from every page read (a jump to a far record) is found by its place in
            // the list, and the pages read before are let go: every page from now on is read by key
            // from this one, so no two runs of pages meet with a row hidden between them when the
            // list changed meanwhile.
            paginas_.clear();
            r.filas = store_->pagina(filtro_, orden_, p * TamPagina, TamPagina, filas_, &r.claves);
        }
    } catch (const std::exception &) {
        r = {};   // painting never throws: an unread page shows empty rows
    }
    return r;
}

const ArticuloTPV *ModeloArticulos::cargado(int row) const
{
    if (!store_ || row < 0 || row >= filas_)
        return nullptr;
    const int p = row / TamPagina;
    auto it = paginas_.find(p);
    if (it == paginas_.end())
        it = paginas_.insert(p, leerPagina(p));
    const int i = row % TamPagina;
    return i < it->filas.size() ? &it->filas.at(i) : nullptr;
}

std::optional<ArticuloTPV> ModeloArticulos::fila(int row) const
{
    if (const ArticuloTPV *a = cargado(row))
        return *a;
    return std::nullopt;
}

int ModeloArticulos::filaDe(int id) const
{
    if (!store_)
        return -1;
    const int r = store_->posicion(filtro_, orden_, id);
    return r < filas_ ? r : -1;
}

int ModeloArticulos::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : filas_;
}

int ModeloArticulos::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnas_.size());
}

QVariant ModeloArticulos::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= filas_)
        return {};
    if (role == Qt::DisplayRole) {
        const ArticuloTPV *a = cargado(index.row());
        if (!a)
            return {};
        switch (columnas_.value(index.column(), -1)) {
        case 5: return a->barCode;
        case 0: return a->codigo;
        case 1: return a->articulo;
        case 2: return a->des;
        case 3: return a->precio.toCurrencyString();
        case 4: return QLocale().toString(a->stock);
        }
    } else if (role == Qt::TextAlignmentRole && (columnas_.value(index.column()) == 3 || columnas_.value(index.column()) == 4)) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ModeloArticulos::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        return int(Qt::DescendingOrder);   // drawn as the marker pointing up: upward
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    return section >= 0 && section < titulos_.size() ? titulos_.at(section) : QVariant();
}

} // namespace orv
