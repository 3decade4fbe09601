/*
 * Shows and drives the station grid: a table view over the RejillaPuestos model, whose delegate
 * paints each cell from the model's roles, while Qt's own selection is switched off. The selection
 * lives in the model. Mouse presses and the arrow, Home/End and page keys call SeleccionarFila
 * with a row counted from 1 and the Shift state, and the view only scrolls to the model's anchor.
 * Header clicks go to ClickCabecera, and the model's marcasCambiadas signal puts its sort mark
 * back on the header. Focus changes repaint the viewport and are reported through entrada.
 */
#include "console/grid/ui/RejillaVista.h"
#include "console/grid/RejillaPuestos.h"
#include "console/layout/ui/ColumnasQueCaben.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orv {

namespace {
const QColor kFilaImpar(0xF1, 0xF1, 0xF3);      // the odd rows' stripe
const QColor kSeleccionFoco(0x8F, 0xA3, 0xE7);  // selected rows while the grid has the focus
const QColor kSeleccionSinFoco(0x80, 0x80, 0x80);
}

void RejillaDelegado::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Rows are counted from 1, so model row 0 becomes row 1, which is odd and gets the stripe;
    // model row 1 stays white.
    const int fila = index.row() + 1;
    p->save();
    const QRect r = option.rect;
    p->fillRect(r, fila % 2 ? kFilaImpar : QColor(Qt::white));
    // A cell with no station gets only its stripe, with no selection colour, picture or text.
    if (!index.data(RejillaPuestos::RolTienePuesto).toBool()) {
        p->restore();
        return;
    }
    QColor texto = option.palette.color(QPalette::Text);
    if (index.data(RejillaPuestos::RolSeleccionada).toBool()) {
        const auto *vista = qobject_cast<const QWidget *>(option.widget);
        // The selection colour depends on whether the grid has focus, which is why the focus
        // handlers repaint the viewport.
        p->fillRect(r, vista && vista->hasFocus() ? kSeleccionFoco : kSeleccionSinFoco);
        texto = Qt::white;
    }
    const int n = index.data(RejillaPuestos::RolIcono).toInt();
    int izquierda = 0;
    // A negative icon number, a missing callback or a null pixmap draws no picture, and the text
    // keeps the whole cell.
    if (n >= 0 && icono_) {
        const QPixmap pm = icono_(n);
        if (!pm.isNull()) {
            const QSize s(16, 16);
            if (index.data(RejillaPuestos::RolIconoIzquierda).toBool()) {
                p->drawPixmap(QRect(QPoint(r.left() + 2, r.top() + (r.height() - 16) / 2), s), pm);
                // For example, in a 70-pixel cell the picture takes pixels 2 to 18, and the text
                // is centred in the 50 pixels that start 20 from the left.
                izquierda = 20;   // the text is centred in what the picture leaves
            } else {
                p->drawPixmap(QRect(QPoint(r.left() + (r.width() - 16) / 2, r.top() + (r.height() - 16) / 2), s), pm);
            }
        }
    }
    const QString t = index.data(Qt::DisplayRole).toString();
    if (!t.isEmpty()) {
        QFont f = option.font;
        f.setBold(index.data(RejillaPuestos::RolNegrita).toBool());
        p->setFont(f);
        p->setPen(texto);
        p->drawText(r.adjusted(izquierda, 0, 0, 0), Qt::AlignCenter, t);
    }
    p->restore();
}

RejillaVista::RejillaVista(RejillaPuestos &modelo, RejillaDelegado::Icono icono, QWidget *parent)
    : QTableView(parent), modelo_(modelo)
{
    setObjectName(QStringLiteral("JvContenidoStringGrid"));
    setModel(&modelo);
    setItemDelegate(new RejillaDelegado(std::move(icono), this));
    // Rows are selected only through the model and painted by the delegate, never by Qt's
    // selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #d4d8de; border: none; }"));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *h = horizontalHeader();
    h->setObjectName(QStringLiteral("JvContenidoHeaderStringGrid"));
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setHighlightSections(false);
    h->setStretchLastSection(true);
    h->setDefaultAlignment(Qt::AlignCenter);
    // One starting width in pixels per column, set before ColumnasQueCaben takes the header.
    const int anchos[NumColumnasRejilla] = {70, 64, 64, 140, 90, 90, 90};
    for (int c = 0; c < NumColumnasRejilla; ++c)
        setColumnWidth(c, anchos[c]);
    columnas_ = new ColumnasQueCaben(this, h);
    // A header click only asks the model to sort. The indicator changes when the model then emits
    // marcasCambiadas.
    connect(h, &QHeaderView::sectionClicked, this, [this](int c) { modelo_.ClickCabecera(c); });
    connect(&modelo_, &RejillaPuestos::marcasCambiadas, this, &RejillaVista::actualizarMarcas);
    setAlturaFila(21);
    actualizarMarcas();
}

int RejillaVista::anchoQuerido(int columna) const
{
    return columnas_->anchoQuerido(columna);
}

int RejillaVista::anchoMinimo() const
{
    return columnas_->anchoMinimo();
}

void RejillaVista::setAlturaFila(int h)
{
    // Heights of 4 or less, including 0 or negative ones, fall back to 21. The minimum section
    // size of 1 keeps small heights such as 5 from being raised by the header's own minimum.
    verticalHeader()->setDefaultSectionSize(h > 4 ? h : 21);
    verticalHeader()->setMinimumSectionSize(1);
}

void RejillaVista::actualizarMarcas()
{
    QHeaderView *h = horizontalHeader();
    for (int c = 0; c < NumColumnasRejilla; ++c) {
        // The first column whose mark is not -1 sets the indicator and ends the loop. With no
        // column marked, the indicator is cleared by passing section -1.
        const int m = modelo_.marca(c);
        if (m != -1) {
            // Mark 0 is ascending, shown as an arrow pointing up (the style draws Qt's descending
            // order that way).
            h->setSortIndicator(c, m == 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
            return;
        }
    }
    h->setSortIndicator(-1, Qt::AscendingOrder);
}

void RejillaVista::mousePressEvent(QMouseEvent *e)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        // A press below the last row gives row 0, which is passed on to the model as it is.
        const int fila = i.isValid() ? i.row() + 1 : 0;
        // A right click on a selected row keeps the selection for the popup.
        if (!(e->button() == Qt::RightButton && modelo_.filaSeleccionada(fila)))
            modelo_.SeleccionarFila(fila, e->modifiers() & Qt::ShiftModifier);
        if (i.isValid())
            setCurrentIndex(i);
    }
    // QTableView's own press handling is never called, so only the model's selection and the
    // setCurrentIndex above take effect.
    e->accept();
}

void RejillaVista::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Swallowed, so the base class does nothing with double clicks.
    e->accept();
}

void RejillaVista::keyPressEvent(QKeyEvent *e)
{
    // The anchor comes from the model and station rows run from 1 to n. For example, with n = 25,
    // PageDown from 3 goes to 13 and from 20 stops at 25, and Up at row 1 stays at 1. Any other
    // key goes to QTableView unchanged.
    const int n = modelo_.filasPuestos();
    int a = modelo_.ancla();
    switch (e->key()) {
    case Qt::Key_Up: a = a > 1 ? a - 1 : 1; break;
    case Qt::Key_Down: a = a < n ? a + 1 : n; break;
    case Qt::Key_Home: a = 1; break;
    case Qt::Key_End: a = n; break;
    case Qt::Key_PageUp: a = qMax(1, a - 10); break;
    case Qt::Key_PageDown: a = qMin(n, a + 10); break;
    default: QTableView::keyPressEvent(e); return;
    }
    // With no station rows nothing is selected or scrolled, but the key is still accepted.
    if (n > 0) {
        modelo_.SeleccionarFila(a, e->modifiers() & Qt::ShiftModifier);
        scrollTo(model()->index(a - 1, 0));
    }
    e->accept();
}

void RejillaVista::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    // EntrarRejilla gives the row to show, counted from 1. A value of 0 or less means there is
    // nothing to scroll to.
    const int a = modelo_.EntrarRejilla();
    if (a > 0)
        scrollTo(model()->index(a - 1, 0));
    viewport()->update();
    emit entrada(true);
}

void RejillaVista::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    viewport()->update();
    emit entrada(false);
}

} // namespace orv
