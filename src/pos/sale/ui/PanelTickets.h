#pragma once
// The point of sale's browser of stored tickets: a view (of a day, from a day, of any day), the
// day, the list read a page at a time as it scrolls, and the record navigators under it (first
// and previous, next and last ticket).
#include <QWidget>
#include <optional>
#include "pos/browser/BrowserTickets.h"

class QComboBox;
class QDateEdit;
class QTableView;
class QToolButton;

namespace orv {

class PanelTickets : public QWidget {
    Q_OBJECT
public:
    explicit PanelTickets(QWidget *parent = nullptr);

    // Today's tickets, the last one chosen.
    void hoy(const QDate &dia);
    // The list of the view and day chosen, read again from the browser.
    void filtrar(BrowserTickets &browser);
    // The list let go; it is read again when shown.
    void cerrar();
    // The ticket chosen in the list, if any.
    std::optional<FilaTicket> elegida() const;
    void enfocar();
    void setTitulos(const QStringList &titulos);
    void setLocaleTickets(const QLocale &l);

signals:
    // The view or the day changed.
    void filtroCambiado();
    // A ticket of the list double-clicked.
    void ver();

private:
    void ir(int fila);
    void navegadores();

    ModeloTickets *modelo_ = nullptr;
    QToolButton *primero_ = nullptr, *anterior_ = nullptr, *siguiente_ = nullptr, *ultimo_ = nullptr;
    QComboBox *vista_ = nullptr;
    QDateEdit *dia_ = nullptr;
    QTableView *grid_ = nullptr;
};

} // namespace orv
