#pragma once
// The sale in progress at the point of sale: the lines, the quantity factor and the keypad's number
// buffer, the running total, opening, cancelling, modifying a stored ticket, and recording through
// the shared ticket service (number, ticket, lines and stock changes in one transaction).
// Widget-free; the sale window shows this state and forwards its keys here.
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>
#include "pos/sale/Catalogo.h"
#include "shared/money/Money.h"

namespace orv {

class TicketService;

// One line of the sale (Tlineas).
struct LineaTPV {
    int id = 0;          // articulos.ID; 0 for a free line
    QString codigo;      // as typed, or the button's article code; empty for loaded lines
    QString articulo;
    double cant = 1;
    Money importe;
    Money precio;
    int idTax = 0;
};

// The four panels beside the lines.
enum class PanelTPV { Botones, Imagenes, Codigo, Buscar };

class VentaTPV {
public:
    // Quantities beyond this are typing errors, refused with a message (amounts: Money::typedLimit).
    static constexpr double MaxCantidad = 100000;

    explicit VentaTPV(TicketService &tickets, QLocale locale = QLocale());

    bool abierta() const { return abierta_; }
    bool modificando() const { return modificar_; }
    const QList<LineaTPV> &lineas() const { return lineas_; }
    Money total() const { return total_; }
    double factor() const { return factor_; }
    const QString &buffer() const { return buffer_; }
    PanelTPV panel() const { return panel_; }
    void setPanel(PanelTPV p) { panel_ = p; }
    const QLocale &locale() const { return locale_; }
    // The language switched: what is typed and shown from now on follows its locale.
    void setLocale(const QLocale &l);

    // F1: a new, empty sale.
    void abrir();
    // F3: everything dropped, nothing written (a stored ticket being modified stays as it was).
    void cancelar();
    // Shows a stored ticket's lines, the sale closed.
    void ver(const QList<LineaTPV> &cargadas);
    // Reopens a stored ticket to add lines to it.
    void modificar(int idTick, const QList<LineaTPV> &cargadas);

    enum class Rechazo { Ninguno, Cerrada, SinDescripcion, Cantidad, Precio, Importe };
    // Appends a line to the open sale; the factor goes back to 1 and the buffer is emptied when
    // asked (lines from the code panel).
    Rechazo anadir(const LineaTPV &linea, bool vaciarBuffer = true);
    // A button's article with the current factor as quantity.
    Rechazo anadirArticulo(const ArticuloTPV &a);
    static LineaTPV lineaDeArticulo(const ArticuloTPV &a, double cant);
    // precio × cant, exact, half to even to 1/10000 (beyond the limit it saturates, and anadir
    // refuses it).
    static Money importe(Money precio, double cant);
    static bool cantidadValida(double cant);
    static bool importeValido(Money m);
    // A quantity or price typed in the locale's format ("." also accepted as the separator);
    // nothing when it is no number (a price: why, too).
    std::optional<double> leerCantidad(const QString &texto) const;
    Money::Input leerPrecio(const QString &texto) const;

    // The code panel: what its edits hold (the code box, description, quantity and price).
    struct EntradaCodigo {
        QString codigo, articulo, cantidad, precio;
    };
    // What the edits show for an article found by the code box or the search: its name, the
    // quantity and its price with every decimal it has, so the line keeps the exact price.
    EntradaCodigo camposDeArticulo(const ArticuloTPV &a, double cant) const;
    // F10: the line the code panel's edits make, added to the sale. hallado: the article the code
    // box names (by code or barcode), which gives the line its id and tax type.
    struct ResultadoCodigo {
        Rechazo rechazo = Rechazo::Ninguno;
        Money::InputError errorImporte = Money::InputError::None;   // Precio / Importe: why
        LineaTPV linea;
    };
    ResultadoCodigo anadirDeCodigo(const EntradaCodigo &e, const std::optional<ArticuloTPV> &hallado);

    // The keypad (on screen and the physical keys routed to it).
    enum class Tecla { Digito, Punto, Menos, Por, C, Supr, Barra, Intro };
    struct Efecto {
        int familia = 0;     // "/" : the family button to click (1-based), 0 none
        int articulo = 0;    // Enter: the article button to click, 0 none
        bool suprimida = false;
    };
    Efecto tecla(Tecla t, int digito = 0);

    // "1,00 X": the factor as the label shows it.
    QString factorTexto() const;
    QString totalTexto() const;

    // F2: records the sale. Nothing: no line (or no new line in modify mode). Throws DbError and
    // leaves the sale open and unchanged when the database refuses (nothing is written then).
    struct Cierre {
        enum class Tipo { Nada, Venta, Modificacion } tipo = Tipo::Nada;
        int idTick = 0;
        int numero = 0;        // the new ticket's number (Venta)
        Money total;           // what is owed now: the sale, or what the lines added to a stored
                               // ticket add (negative: what they give back)
        Money importeTicket;   // the stored ticket's amount now
    };
    Cierre cerrar();

private:
    void recalcular();
    TicketService &tickets_;
    QLocale locale_;
    QList<LineaTPV> lineas_;
    QString buffer_;
    double factor_ = 1;
    Money total_;
    bool abierta_ = false;
    bool modificar_ = false;
    int idTicketModificar_ = 0;
    int lineasCargadas_ = 0;
    PanelTPV panel_ = PanelTPV::Botones;
};

} // namespace orv
