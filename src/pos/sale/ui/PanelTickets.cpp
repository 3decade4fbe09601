#include "pos/sale/ui/PanelTickets.h"
#include "platform/Clock.h"
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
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
    dia_->setDate(Clock::instance().now().date());
    h->addWidget(vista_, 2);
    h->addWidget(dia_, 1);
    v->addLayout(h);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    modelo_ = new ModeloTickets(grid_);
    modelo_->setLocale(locale());
    grid_->setModel(modelo_);
    v->addWidget(grid_);
    connect(vista_, &QComboBox::currentIndexChanged, this, &PanelTickets::filtroCambiado);
    connect(dia_, &QDateEdit::dateChanged, this, &PanelTickets::filtroCambiado);
    connect(grid_, &QTableView::doubleClicked, this, &PanelTickets::ver);
}

void PanelTickets::hoy(const QDate &dia)
{
    dia_->setDate(dia);
    vista_->setCurrentIndex(0);
}

void PanelTickets::filtrar(BrowserTickets &browser)
{
    const int vista = vista_->currentIndex();
    dia_->setEnabled(vista != 2);
    modelo_->abrir(&browser, BrowserTickets::Vista(qBound(0, vista, 2)), dia_->date());
    if (modelo_->rowCount() > 0)
        grid_->selectRow(modelo_->rowCount() - 1);
    grid_->scrollToBottom();
}

void PanelTickets::cerrar() { modelo_->cerrar(); }

std::optional<FilaTicket> PanelTickets::elegida() const
{
    const QModelIndex cur = grid_->currentIndex();
    return cur.isValid() ? modelo_->fila(cur.row()) : std::nullopt;
}

void PanelTickets::enfocar() { grid_->setFocus(); }
void PanelTickets::setTitulos(const QStringList &titulos) { modelo_->setTitulos(titulos); }
void PanelTickets::setLocaleTickets(const QLocale &l) { modelo_->setLocale(l); }

} // namespace orv
