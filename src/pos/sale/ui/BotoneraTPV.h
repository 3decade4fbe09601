#pragma once
// The family and article buttons of the point of sale: two panels, one of text buttons and one of
// pictures, showing the same pages. A family button shows its articles; an article button hands
// the article to the sale.
#include <QObject>
#include <QWidget>
#include <array>
#include <functional>
#include "pos/buttons/Paginador.h"
#include "pos/sale/Catalogo.h"

class QAbstractButton;
class QPushButton;

namespace orv {

// A button of the sale window's panels and keypad: pressed with the mouse or the keys, it never
// takes the focus from the code fields.
QPushButton *botonTPV(QWidget *parent, const QString &name, const QString &text);

// One panel: the families down the left (1: all, 2..8 a page of families, arrows above and
// below), 28 article slots beside them with their arrows under.
class PanelBotones : public QWidget {
    Q_OBJECT
public:
    enum class Flecha { FamiliasArriba, FamiliasAbajo, ArticulosArriba, ArticulosAbajo };
    PanelBotones(bool imagenes, QWidget *parent);
    bool imagenes() const { return imagenes_; }
    QAbstractButton *familia(int slot) const { return familias_.at(size_t(slot - 1)); }
    QAbstractButton *articulo(int slot) const { return articulos_.at(size_t(slot - 1)); }
    QAbstractButton *flecha(Flecha f) const { return flechas_.at(size_t(f)); }

private:
    const bool imagenes_;
    std::array<QAbstractButton *, 8> familias_{};
    std::array<QAbstractButton *, 28> articulos_{};
    std::array<QAbstractButton *, 4> flechas_{};
};

class BotoneraTPV : public QObject {
    Q_OBJECT
public:
    // Runs a step that reads the database, telling the operator when it fails.
    using Ejecutar = std::function<bool(const std::function<void()> &)>;
    using Texto = std::function<QString(const QString &key, const QString &fallback)>;
    BotoneraTPV(QWidget *parent, Ejecutar ejecutar, Texto str);

    PanelBotones *panel(bool imagenes) const { return imagenes ? imagenes_ : botones_; }
    // The families and the articles of all of them, read again.
    void refrescar(Catalogo &catalogo);
    // What the keypad and the arrow keys press, on the panel shown.
    void pulsarFamilia(int slot, bool imagenes);
    void pulsarArticulo(int slot, bool imagenes);
    void pulsarFlecha(PanelBotones::Flecha f, bool imagenes);

signals:
    void articulo(const ArticuloTPV &a);

private:
    void conectar(PanelBotones *p);
    void familia(int slot);
    void mostrarArticulos(int idFam);
    void pintarFamilias();
    void pintarArticulos();
    void pintarFlechas();

    Ejecutar ejecutar_;
    Texto str_;
    Catalogo *catalogo_ = nullptr;
    PanelBotones *botones_ = nullptr, *imagenes_ = nullptr;
    QList<FamiliaTPV> familias_;
    QList<ArticuloTPV> articulos_;
    Paginador pagFamilias_{7, 7};
    Paginador pagArticulos_{28, 18};
};

} // namespace orv
