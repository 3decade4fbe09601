/*
 * Builds a panel with a view selector, a date picker, a read-only ticket table and four record
 * navigators. The table is backed by a ModeloTickets. filtrar opens the model on a BrowserTickets
 * with the chosen view and day, then selects the last row. The navigators move the current row
 * through ir, which clamps it to the model's rows, and navegadores re-enables them whenever the
 * current row changes or the model resets. A change of view or day only emits filtroCambiado, so
 * the owner must call filtrar to reload. A double-click emits ver, and elegida returns the ticket
 * of the current row.
 */
#include "pos/sale/ui/PanelTickets.h"
#include "platform/Clock.h"
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

PanelTickets::PanelTickets(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_tick"));
    auto *v = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    vista_ = new QComboBox(this);
    vista_->setObjectName(QStringLiteral("cmbView_Tickets"));
    vista_->addItems({QStringLiteral("Ver Tickets con fecha..."), QStringLiteral("Ver Tickets desde fecha..."),
                      QStringLiteral("Ver Tickets con cualquier fecha...")});
    dia_ = new QDateEdit(this);
    dia_->setObjectName(QStringLiteral("DateTimePicker"));
    dia_->setCalendarPopup(true);
    // The picker starts on the Clock's current date, not the system's.
    dia_->setDate(Clock::instance().now().date());
    h->addWidget(vista_, 2);
    h->addWidget(dia_, 1);
    v->addLayout(h);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);   // Tab goes on to the next control; arrows move in the list
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The model is parented to the grid, so it is destroyed with it.
    modelo_ = new ModeloTickets(grid_);
    // Rows are formatted with the panel's locale until setLocaleTickets replaces it.
    modelo_->setLocale(locale());
    grid_->setModel(modelo_);
    v->addWidget(grid_);
    // The record navigators: first and previous at the left, next and last at the right.
    auto *nav = new QHBoxLayout;
    // grupo makes a zero-margin container with a horizontal layout; boton reaches that layout
    // through grupo->layout() to append its button.
    const auto grupo = [this](const QString &nombre) {
        auto *w = new QWidget(this);
        w->setObjectName(nombre);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        return w;
    };
    const auto boton = [](QWidget *grupo, const QString &nombre, const QString &pista, QStyle::StandardPixmap icono) {
        auto *b = new QToolButton(grupo);
        b->setObjectName(nombre);
        b->setToolTip(pista);
        b->setIcon(grupo->style()->standardIcon(icono));
        b->setIconSize(QSize(20, 20));
        b->setMinimumSize(34, 30);
        b->setFocusPolicy(Qt::NoFocus);   // the list keeps the focus and its arrow keys
        grupo->layout()->addWidget(b);
        return b;
    };
    QWidget *atras = grupo(QStringLiteral("DBBackward")), *adelante = grupo(QStringLiteral("DBForward"));
    primero_ = boton(atras, QStringLiteral("DBBackwardFirst"), QStringLiteral("Primer ticket"), QStyle::SP_MediaSkipBackward);
    anterior_ = boton(atras, QStringLiteral("DBBackwardPrior"), QStringLiteral("Anterior ticket"), QStyle::SP_MediaSeekBackward);
    siguiente_ = boton(adelante, QStringLiteral("DBForwardNext"), QStringLiteral("Siguiente ticket"), QStyle::SP_MediaSeekForward);
    ultimo_ = boton(adelante, QStringLiteral("DBForwardLast"), QStringLiteral("Ultimo ticket"), QStyle::SP_MediaSkipForward);
    nav->addWidget(atras);
    nav->addStretch(1);
    nav->addWidget(adelante);
    v->addLayout(nav);
    connect(primero_, &QToolButton::clicked, this, [this] { ir(0); });
    // With no current row, row() is -1, so ir(-2) is clamped to row 0.
    connect(anterior_, &QToolButton::clicked, this, [this] { ir(grid_->currentIndex().row() - 1); });
    // With no current row, -1 + 1 gives row 0, the first ticket.
    connect(siguiente_, &QToolButton::clicked, this, [this] { ir(grid_->currentIndex().row() + 1); });
    connect(ultimo_, &QToolButton::clicked, this, [this] { ir(modelo_->rowCount() - 1); });
    // Connected after setModel, because setModel gives the view a new selection model; a
    // connection made earlier would listen to the old one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &PanelTickets::navegadores);
    connect(modelo_, &QAbstractItemModel::modelReset, this, &PanelTickets::navegadores);
    // Starts from the empty model: n = 0 and fila = -1, so all four navigators are disabled.
    navegadores();
    connect(vista_, &QComboBox::currentIndexChanged, this, &PanelTickets::filtroCambiado);
    connect(dia_, &QDateEdit::dateChanged, this, &PanelTickets::filtroCambiado);
    connect(grid_, &QTableView::doubleClicked, this, &PanelTickets::ver);
}

void PanelTickets::hoy(const QDate &dia)
{
    dia_->setDate(dia);
    // Each setter emits filtroCambiado only if its value really changes, so zero, one or two
    // signals can follow this call.
    vista_->setCurrentIndex(0);
}

void PanelTickets::filtrar(BrowserTickets &browser)
{
    const int vista = vista_->currentIndex();
    // View 2 ignores the day, so the picker is disabled while it is chosen.
    dia_->setEnabled(vista != 2);
    // qBound maps an index of -1 (no item chosen) to view 0.
    modelo_->abrir(&browser, BrowserTickets::Vista(qBound(0, vista, 2)), dia_->date());
    // On an empty result nothing is selected and the navigators stay disabled.
    if (modelo_->rowCount() > 0)
        grid_->selectRow(modelo_->rowCount() - 1);
    grid_->scrollToBottom();
}

void PanelTickets::ir(int fila)
{
    if (modelo_->rowCount() == 0)
        return;
    // Example with 5 rows: fila 7 becomes 4 and fila -1 becomes 0.
    fila = qBound(0, fila, modelo_->rowCount() - 1);
    grid_->selectRow(fila);
    grid_->scrollTo(modelo_->index(fila, 0));
}

// Each navigator offered where it leads somewhere.
void PanelTickets::navegadores()
{
    // fila is -1 when nothing is current. Example with n = 3 and fila = 0: first and previous are
    // off, next and last are on. With fila = -1, only previous is off.
    const int n = modelo_->rowCount(), fila = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    primero_->setEnabled(n > 0 && fila != 0);
    anterior_->setEnabled(fila > 0);
    siguiente_->setEnabled(n > 0 && fila < n - 1);
    ultimo_->setEnabled(n > 0 && fila != n - 1);
}

void PanelTickets::cerrar() { modelo_->cerrar(); }

std::optional<FilaTicket> PanelTickets::elegida() const
{
    const QModelIndex cur = grid_->currentIndex();
    // With no current row there is no ticket; otherwise the model supplies the row's data.
    return cur.isValid() ? modelo_->fila(cur.row()) : std::nullopt;
}

void PanelTickets::enfocar() { grid_->setFocus(); }
void PanelTickets::setTitulos(const QStringList &titulos) { modelo_->setTitulos(titulos); }
void PanelTickets::setLocaleTickets(const QLocale &l) { modelo_->setLocale(l); }

} // namespace orv
