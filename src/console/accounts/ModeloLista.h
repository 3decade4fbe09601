#pragma once
// The accounts and codes list, read a block at a time with LIMIT/OFFSET. A scrollable query result
// makes PostgreSQL send the whole table before the first row shows; a block keeps the first paint
// independent of how many accounts the venue has, on both engines.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace orv {

class Database;

class ModeloLista : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int BloqueInicial = 256;

    ModeloLista(std::function<Database *()> database, int columnas, QObject *parent = nullptr);

    // The statement must have a total order (every block is read again from the engine). Throws
    // DbError when the first block cannot be read; later blocks report through `error`.
    void setConsulta(const QString &sql, const QVariantList &valores = {});
    void vaciar();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    // A read failure while scrolling: the list stops growing and the caller tells the operator.
    std::function<void(const QString &)> error;
    // What a cell shows for its stored value (column, value); empty: the value as it is.
    std::function<QVariant(int, const QVariant &)> mostrar;

private:
    QList<QVector<QVariant>> leer(int desde, int cuantas);

    std::function<Database *()> database_;
    int columnas_;
    QString sql_;
    QVariantList valores_;
    QList<QVector<QVariant>> filas_;
    QVector<QString> cabeceras_;
    bool fin_ = true;
};

} // namespace orv
