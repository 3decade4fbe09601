#pragma once
// The point of sale's main window: the sale's lines and total, the code panel, the family and
// article buttons with the keypad, the stored-ticket browser, and the tool bars that open the
// other windows. It shows VentaTPV's state and forwards the keys to it; recording, printing and
// the devices live in the logic units.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include "platform/Translator.h"
#include "pos/sale/Catalogo.h"
#include "pos/sale/VentaTPV.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace orv {

class Database;
class DispositivosTPV;
class FilaCambio;
class TFrmcambio;
class TTrayBtn;
class TicketService;
class BrowserTickets;
class BotoneraTPV;
class PanelTickets;
class PanelCodigo;

// What the window needs from the start: the shared login dialog and what it opened.
struct ConexionTPV {
    std::function<bool(bool soloOperador)> login;   // true when an operator holding ACCESOTPV logged in
    std::function<QString()> operador;
    std::function<std::shared_ptr<Database>()> database;
    // The venue's language took over from config.ini's (1-based): the login asked again for a
    // change of operator speaks it too.
    std::function<void(int)> idioma;
};

class TFrmTPV : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmTPV(ConexionTPV conexion, QWidget *parent = nullptr);
    ~TFrmTPV() override;

    VentaTPV *venta() const { return venta_.get(); }
    TFrmcambio *cambio() const { return cambio_; }
    Database *db() const { return db_.get(); }
    const Translator &lenguaje() const { return lenguaje_; }

    // TienePermiso: the point of sale's rights check; a refusal is shown (except when the operator
    // has no row).
    bool TienePermiso(int derecho);

    // Actions (the buttons and keys call these; tests may too).
    void BtnF1Click();
    void BtnF2Click();
    void BtnF3Click();
    void BtnF4Click();
    void BtnF6Click();
    void BtnlineaClick();
    void BtnF9Click();
    void Edit1Enter();
    void BtnVerClick();
    void BtnModificarClick();
    void BtnImprimirClick();
    void teclado(VentaTPV::Tecla t, int digito = 0);
    void mostrarPanel(PanelTPV p);
    void refrescarBotones();   // families and articles read again (after maintenance)

signals:
    void loggedIn();
    void startFinished(bool ok);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void crearCabecera(QWidget *central, QVBoxLayout *root);
    QWidget *crearLineas(QWidget *central);
    QWidget *crearPaneles(QWidget *central);
    void crearPie(QWidget *central, QVBoxLayout *root);
    void conectarBotones();
    void idiomaAplicado();   // the texts set in code, after the language file's
    void arrancar();
    void aplicarEstado();
    void pintarLineas();
    void mostrarFactor();
    void banner(bool abierto);
    void salir();
    void anadirArticulo(const ArticuloTPV &a);
    bool introPanelCodigo(QWidget *w);
    bool teclaFuncion(int key, PanelTPV panel);
    void ayuda();
    void enviarVisor(const LineaTPV &l);
    void cobrar(const VentaTPV::Cierre &c);
    // The receipt of a ticket: in the payment being made (with what it pays), or a copy.
    void imprimir(int idTick, bool enCobro);
    void cargarSeleccionado(bool modificar);
    void filtrarTickets();
    void abrirArticulos();
    void abrirOpciones();
    void cambiarOperador();
    bool columnaOperador(const QString &columna);
    bool ejecutar(const std::function<void()> &f);
    QString str(const QString &key, const QString &def) const;

    ConexionTPV conexion_;
    Translator lenguaje_;
    QString printerIni_;
    std::shared_ptr<Database> db_;
    std::unique_ptr<TicketService> tickets_;
    std::unique_ptr<VentaTPV> venta_;
    std::unique_ptr<Catalogo> catalogo_;
    std::unique_ptr<DispositivosTPV> dispositivos_;
    std::unique_ptr<FilaCambio> fila_;
    std::unique_ptr<BrowserTickets> browser_;
    TFrmcambio *cambio_ = nullptr;
    // While the change dialog takes a payment that is not a ticket's whole amount: what it pays.
    std::optional<Money> cobroParcial_;
    bool arrancado_ = false;

    BotoneraTPV *botonera_ = nullptr;
    PanelTickets *panelTickets_ = nullptr;
    PanelCodigo *codigo_ = nullptr;

    QLabel *LabelTop = nullptr, *LabelTop2 = nullptr, *Labelfactor = nullptr, *LabelBottom = nullptr;
    QLabel *lbl_operador = nullptr, *lbl_time = nullptr;
    QTableWidget *StringGrid = nullptr;
    QStackedWidget *panels_ = nullptr;
    QToolButton *BtnF1 = nullptr, *BtnF2 = nullptr, *BtnF3 = nullptr, *BtnF4 = nullptr;
    TTrayBtn *TrayBtn1 = nullptr;
    QToolButton *Btn_buttons = nullptr, *BtnF6 = nullptr, *Btn_Imagenes = nullptr, *Btn_Ver = nullptr,
                *Btn_Codebar = nullptr, *Btn_modificar = nullptr, *Btn_Items = nullptr, *Btn_opciones = nullptr,
                *Btn_Imprimir = nullptr, *Btn_operator = nullptr, *Btn_minimize = nullptr, *Btn_salir = nullptr;
    QTimer *TimerLoad = nullptr, *TimerHora = nullptr;
};

} // namespace orv
