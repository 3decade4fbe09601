#pragma once
// The station views of the main window: the navigation trees (groups, supervision), the station
// grid with its detail panel, the action panel and the grid's popup, and the station action
// handlers behind them (AbrirPuestoClick .. ApagarEquiposClick). It fills the empty panel bodies
// the main window made and answers the start sequence's hooks through PuestosSubsystems.
//
// What other subsystems bring is set from outside: the keypad dialog that confirms most actions
// (setTeclado; the main window installs it with the grid), the chat windows, the ticket and account top-up forms and the supervision lists.
#include "console/grid/AccionesPuestos.h"
#include "console/grid/GridHooks.h"
#include "console/grid/RejillaPuestos.h"
#include <QObject>
#include <QPixmap>
#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orv {

class AccionesPanel;
class Database;
class IconLists;
class PuestosSubsystems;
class RejillaVista;
class Translator;

class GridConsole : public QObject, public PuestosVistas {
    Q_OBJECT
public:
    struct Entorno {
        const Translator *lenguaje = nullptr;           // the main window's language
        const IconLists *iconos = nullptr;
        std::function<QPixmap(int)> iconoEstado;        // status icon n (0..10)
        std::function<int()> alturaFila;                // RowHeight of config.ini
        std::function<QString()> operador;
        std::function<Database *()> database;
        std::function<void(const QString &key, int tag)> barraEstado;   // status panel 3
    };
    // window: the main window holding the bodies JvNavegacionBody, JvContenidoBody, JvAccionesBody.
    GridConsole(QWidget *window, PuestosSubsystems &subs, Entorno entorno);
    ~GridConsole() override;

    RejillaPuestos &rejilla() { return *rejilla_; }
    AccionesPuestos &acciones() { return *acciones_; }
    RejillaVista *vista() const { return vista_; }
    AccionesPanel *panelAcciones() const { return panel_; }
    QTreeWidget *arbol(int pagina) const { return pagina == 0 ? tree0_ : tree1_; }
    QLabel *detalleCabecera() const { return detCab_; }
    QLabel *detalleTexto() const { return detTexto_; }
    // The main window's picture lists (nullptr when it gave none).
    const IconLists *iconos() const { return env_.iconos; }

    // --- Seams ---
    // The keypad dialog: gets the action, its collected stations and the error to show (5: no
    // station qualifies; 1 and 2: the prepaid top-up's checks) and calls the operations of
    // acciones() when confirmed; returns true when confirmed.
    struct PeticionTeclado {
        AccionTeclado accion = AccionTeclado::Abrir;
        QList<SeleccionPuesto> lista;
        int error = 0;
        QString nombreTarifa;   // prepaid top-up: the tariff preset
        bool porFranja = false;
    };
    using Teclado = std::function<bool(PeticionTeclado &)>;
    void setTeclado(Teclado f) { teclado_ = std::move(f); }
    // The rights check of an action (comprobar_permiso_acciones); default: the operator's rights.
    void setPermiso(std::function<bool(int accion)> f) { permiso_ = std::move(f); }
    // Chat window of a station, ticket note/removal on the first selected station, the account
    // top-up of a login, the supervision lists (1 account movements, 2 station tickets).
    void setConversacion(std::function<void(int npuesto)> f) { conversacion_ = std::move(f); }
    void setTicket(std::function<void(bool anotar)> f) { ticket_ = std::move(f); }
    void setRecargaCuenta(std::function<void(const TTareaCliente &)> f) { recarga_ = std::move(f); }
    void setListaSupervision(std::function<void(int raiz)> f) { listaSupervision_ = std::move(f); }
    // The stations list of tree 0's node (group ID, -1 for all), run on every change of it.
    void setListaPuestos(std::function<void(int idGrupo)> f) { listaPuestos_ = std::move(f); }
    // The Equipos page's link that creates a group.
    void setCrearGrupo(std::function<void()> f) { crearGrupo_ = std::move(f); }
    QTreeWidget *listaContenido() const { return lista_; }
    // What sends a wake-on-LAN packet (default EnviarWOL to the station's address or broadcast).

    // --- Views ---
    void CargarGrupos();   // Grupos from the database into both trees (throws DbError)
    void setGrupos(const QList<GrupoPuestos> &grupos);
    void MostrarPuestos();
    void HabilitarAccionesPuestos();
    void MostrarDetalle();
    // The detail panels: 0 hides the list's, 2 the stations list of tree 0's group (porIp: the
    // list identifies stations by IP), 3 the restart notice, 4 and 5 the supervision summary or
    // the one station selected.
    void MostrarDetalle(int tipo, bool porIp = true);
    QWidget *panelDetalleLista() const { return detLista_; }
    void seleccionarNodoSupervision(int idGrupo);
    void JvNavegacionChange(int pagina);
    // Drop of a station (from the stations list) on a node of tree 0; the tree then shows that
    // node. False when nothing changed.
    bool SoltarPuestoEnGrupo(int npuesto, QTreeWidgetItem *nodo);

    // --- Action handlers ---
    void ejecutar(AccionPuesto a);
    void AbrirPuestoClick();
    void CerrarPuestoClick();
    void IncrementarPrepagoClick();
    void IntercambiarPuestosClick();
    void DetenerContadorClick();
    void ReanudarContadorClick();
    void IniciarConversacionClick();
    void AbrirAdministradorClick();
    void CerrarAdministradorClick();
    void VolumenAudioClick();
    void EncenderEquipoClick();
    void EncenderEquiposClick();
    void ApagarEquipoClick();
    void ApagarEquiposClick();
    void DesactivarPuestoClick();
    void ActivarPuestoClick();

    // --- PuestosVistas ---
    void prepareGrid() override;
    void buildNavigation() override;
    void enableStationViews() override;
    void selectFirstViews() override;
    void showNavigationPage(int page) override;
    void disableStationViews() override;
    bool keyboardHook(int key, Qt::KeyboardModifiers modifiers, bool press) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The views in the window's panels, made once.
    void construirNavegacion(QWidget *window);
    void construirContenido(QWidget *window);
    void construirAcciones(QWidget *window);
    QString tr(const QString &key) const;
    bool permiso(int accion);
    void accionTeclado(AccionTeclado accion, int derecho);
    bool abrirTeclado(PeticionTeclado &p);
    void JvNavegacionTreeView1Change(QTreeWidgetItem *item);
    void mostrarPanelRejilla(bool rejilla);
    void guardarAnchosRejilla();
    void abrirWol(int npuesto);

    QWidget *window_;
    PuestosSubsystems &subs_;
    Entorno env_;
    std::unique_ptr<RejillaPuestos> rejilla_;
    std::unique_ptr<AccionesPuestos> acciones_;
    RejillaVista *vista_ = nullptr;
    AccionesPanel *panel_ = nullptr;
    QStackedWidget *paginas_ = nullptr;
    QTreeWidget *tree0_ = nullptr;
    QTreeWidget *tree1_ = nullptr;
    QWidget *panelRejilla_ = nullptr;
    QWidget *panelLista_ = nullptr;
    QLabel *detCab_ = nullptr;
    QLabel *detTexto_ = nullptr;
    QLabel *detImagen_ = nullptr;
    QWidget *detLista_ = nullptr;
    QLabel *detListaImagen_ = nullptr;
    QLabel *detLabel1_ = nullptr;
    QLabel *detLabel2_ = nullptr;
    QLabel *contenidoHeader_ = nullptr;
    bool habilitado_ = false;
    Teclado teclado_;
    std::function<bool(int)> permiso_;
    std::function<void(int)> conversacion_;
    std::function<void(bool)> ticket_;
    std::function<void(const TTareaCliente &)> recarga_;
    std::function<void(int)> listaSupervision_;
    std::function<void(int)> listaPuestos_;
    std::function<void()> crearGrupo_;
    QToolButton *enlaceCrearGrupo_ = nullptr;
    QTreeWidget *lista_ = nullptr;
};

} // namespace orv
