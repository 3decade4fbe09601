/*
 * A table model that reads a SQL statement's rows in blocks as the view scrolls. setConsulta
 * stores the statement and its bound values, then loads the first block inside a model reset.
 * fetchMore appends later blocks through leer, which adds LIMIT/OFFSET to the same statement. fin_
 * marks when a short block has shown the end. data passes each stored value through the optional
 * mostrar hook.
 */
#include "console/accounts/ModeloLista.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"

namespace orv {

ModeloLista::ModeloLista(std::function<Database *()> database, int columnas, QObject *parent)
    : QAbstractTableModel(parent), database_(std::move(database)), columnas_(columnas), cabeceras_(columnas)
{
}

QList<QVector<QVariant>> ModeloLista::leer(int desde, int cuantas)
{
    QList<QVector<QVariant>> r;
    // The connection is looked up on every read. With no provider or no connection, the result is
    // empty, which callers treat as the end of the list.
    Database *d = database_ ? database_() : nullptr;
    if (!d)
        return r;
    Query q = d->query(sql_ + QStringLiteral(" LIMIT ? OFFSET ?"));
    // Positional binding: the caller's values fill the statement's own placeholders first, then
    // LIMIT and OFFSET take the last two.
    for (const QVariant &v : valores_)
        q.bind(v);
    q.bind(cuantas).bind(desde).exec();
    r.reserve(cuantas);
    while (q.next()) {
        QVector<QVariant> fila(columnas_);
        for (int c = 0; c < columnas_; ++c)
            fila[c] = q.value(c);
        r << std::move(fila);
    }
    return r;
}

void ModeloLista::setConsulta(const QString &sql, const QVariantList &valores)
{
    // sql_ and the rows are cleared, and fin_ is set, before the read. If the read throws, the
    // model is left as an empty, finished list rather than the old query's rows.
    beginResetModel();
    sql_ = sql;
    valores_ = valores;
    filas_.clear();
    fin_ = true;
    try {
        filas_ = leer(0, BloqueInicial);
        // A short first block is the whole result. For example, 100 rows give fin_ true. Exactly
        // 256 rows leave fin_ false, so one more fetch returns nothing and then sets fin_.
        fin_ = filas_.size() < BloqueInicial;
    } catch (...) {
        // The reset is closed before rethrowing, so attached views never stay inside an unfinished
        // reset.
        endResetModel();
        throw;
    }
    endResetModel();
}

void ModeloLista::vaciar()
{
    beginResetModel();
    filas_.clear();
    sql_.clear();
    fin_ = true;
    endResetModel();
}

int ModeloLista::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(filas_.size());
}

int ModeloLista::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnas_;
}

QVariant ModeloLista::data(const QModelIndex &index, int role) const
{
    // The tip repeats the cell whole: a long name is cut by a narrow pane, and hovering shows it.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() || index.row() >= filas_.size()
        || index.column() >= columnas_)
        return {};
    const QVariant &v = filas_.at(index.row()).at(index.column());
    // Without a mostrar hook the stored value is shown as it is. The tooltip always gets the
    // display text converted to a string.
    const QVariant texto = mostrar ? mostrar(index.column(), v) : v;
    return role == Qt::ToolTipRole ? QVariant(texto.toString()) : texto;
}

QVariant ModeloLista::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnas_)
        return cabeceras_.at(section);
    return QAbstractTableModel::headerData(section, o, role);
}

bool ModeloLista::setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role)
{
    if (o != Qt::Horizontal || section < 0 || section >= columnas_ || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    cabeceras_[section] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

bool ModeloLista::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !fin_;
}

void ModeloLista::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || fin_)
        return;
    // Blocks grow with the list, so reaching row n costs a handful of statements, not n / 256.
    const int cuantas = std::max<int>(BloqueInicial, int(filas_.size()));
    QList<QVector<QVariant>> mas;
    try {
        mas = leer(int(filas_.size()), cuantas);
    } catch (const DbError &e) {
        // Called from the view's scrolling: an exception must not cross the event loop.
        fin_ = true;
        if (error)
            error(mensajeBD(e));
        return;
    }
    // A block shorter than requested means the end has been reached. An empty block inserts
    // nothing, so the view gets no empty insert.
    fin_ = mas.size() < cuantas;
    if (mas.isEmpty())
        return;
    beginInsertRows({}, int(filas_.size()), int(filas_.size() + mas.size() - 1));
    filas_ += std::move(mas);
    endInsertRows();
}

} // namespace orv
