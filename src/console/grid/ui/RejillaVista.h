#pragma once
// The station grid on screen (JvContenidoStringGrid): a table view over RejillaPuestos whose
// delegate paints the striped rows, the selection of the current view, the status pictures and
// the texts. Selection is the model's (each view keeps its own), not the view's.
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace orv {

class ColumnasQueCaben;

class RejillaPuestos;

class RejillaDelegado : public QStyledItemDelegate {
public:
    using Icono = std::function<QPixmap(int n)>;
    RejillaDelegado(Icono icono, QObject *parent) : QStyledItemDelegate(parent), icono_(std::move(icono)) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
private:
    Icono icono_;
};

class RejillaVista : public QTableView {
    Q_OBJECT
public:
    RejillaVista(RejillaPuestos &modelo, RejillaDelegado::Icono icono, QWidget *parent = nullptr);
    RejillaPuestos &modelo() { return modelo_; }
    void setAlturaFila(int h);
    // Column widths (header sections) and the sort marks shown on the header.
    void actualizarMarcas();
    // The width a column is given (by the program, the stored layout or the operator's drag), which
    // is what is kept. While the grid is too narrow to show every column so, the columns are shown
    // narrower, each down to its title, so the stations' time and amount stay in view.
    int anchoQuerido(int columna) const;
    // The least width that shows every column's title whole.
    int anchoMinimo() const;

signals:
    void entrada(bool dentro);   // the grid got or lost the focus

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    RejillaPuestos &modelo_;
    ColumnasQueCaben *columnas_ = nullptr;
};

} // namespace orv
