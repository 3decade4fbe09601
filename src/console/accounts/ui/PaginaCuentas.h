#pragma once
#include <QHash>
// The accounts page of the main window: the tab bar JvTabCuentas (accounts, prepaid codes), the
// list JvContenidoDBGridCuentas with its title-click sorting, its two tool bars and popup menu
// bound per view (both wrap their buttons onto more rows in a narrow pane), the status-bar counts, and the actions of both views (each checked against the
// operator's rights) with the windows they open.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include "console/accounts/CuentasLogica.h"
#include "console/accounts/ui/BarraFluida.h"
#include "console/layout/ContenidoListaOrden.h"

class QMenu;
class QTabBar;
class QTableView;
class QAction;

namespace orv {

class ModeloLista;

class CuentasConsola;
class Database;
class ImpresionConsola;
class IniFile;
class ServicioCuentas;
class Translator;

class PaginaCuentas : public QWidget {
    Q_OBJECT
public:
    struct Entorno {
        std::function<Database *()> database;
        CuentasConsola *cuentas = nullptr;
        const Translator *lenguaje = nullptr;          // the main window's texts
        std::function<QString()> operador;
        std::function<int()> idTax;                    // IdTaxGeneral
        std::function<QStringList()> tarifas;          // names of the tariff cache, in its order
        ImpresionConsola *impresion = nullptr;         // slips, drawer, change dialog; nullptr: none
        std::function<void(const QString &p1, const QString &p2)> barraEstado;   // panels 1 and 2
        std::function<bool(const QString &url)> abrirUrl;   // the mail link (default: the desktop's)
        // The report layer: address labels, the account card's preview and design (empty: not offered).
        std::function<void(QWidget *parent)> etiquetas;
        std::function<void(QWidget *editor)> vistaPreviaCarnet, disenarCarnet;
        // The live balance of a login in session at a station (the top-up windows show it).
        SaldoEnSesionFn enSesion;
    };
    PaginaCuentas(Entorno entorno, QWidget *parent = nullptr);
    ~PaginaCuentas() override;

    ServicioCuentas &servicio() { return *servicio_; }
    QTabBar *tabs() const { return tabs_; }
    QTableView *grid() const { return grid_; }
    QMenu *popup() const { return popup_; }
    BarraFluida *barraArriba() const { return arriba_; }
    BarraFluida *barraAbajo() const { return abajo_; }
    bool vistaCodigos() const;
    // The login of the list's current row; empty without one.
    QString loginActual() const;
    int filas() const;
    // The list's width with every column fitted and room for a name of 24 characters: what the
    // pane asks of a new desktop (the list's least width leaves the name only its title).
    int anchoPreferido() const;

    // JvTabCuentasTabSelected, MostrarTotalesCuentas, the list read again (same row kept when it
    // is still there).
    void JvTabCuentasTabSelected(int tab);
    void MostrarTotalesCuentas();
    // The tabs and column titles in the main window's language, after it changed.
    void retraducir();
    void refrescar(const QString &seleccionar = {});
    void ordenarPorColumna(int columna);
    // The search filter (empty: none).
    void filtrar(const QString &texto, bool porNombre, bool contiene);
    // The column widths the operator set by dragging, kept in config.ini; columns never set keep
    // no key and are fitted to their titles and rows.
    void GuardarAnchos(IniFile &ini) const;
    // The default desktop's widths: the dragged widths are forgotten, every column fitted again.
    void RestablecerAnchos();

    // The actions of both views.
    void ejecutar(AccionCuentas a);
    void ejecutar(AccionCodigos a);
    // "Incrementar prepago" on a station whose session runs on a login: the top-up its kind of
    // tariff calls for, on that login.
    void RecargarDesdePuesto(const QString &login, const QString &tipoTarifa);
    // The top-up windows on a login (the editor's credit buttons in modify mode use these).
    void abrirRecarga(Credito k, bool codigo, const QString &login);

signals:
    void cambiado();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construir();
    void MostrarAcciones();
    void ajustarColumnas();
    int anchoTitulo(int columna, const QString &texto) const;
    int anchoAjustado(int columna, int titulo) const;
    void LeerAnchos();
    bool permiso(bool codigos, int derecho, bool mostrar = true);
    QString t(const QString &key, const QString &fallback) const;
    int idioma() const;
    QStringList cabeceras() const;
    void NuevaCuenta();
    void ModificarCuenta(bool soloLectura);
    void BorrarCuenta(bool codigo);
    void ImprimirLogin(bool codigo);
    void EmailCuentas();
    void Buscar(bool codigos);
    void Purgar(bool codigos);
    void EtiquetasCuentas();
    void NuevoCodigo();
    void ModificarCodigo();
    bool CrearCodigoRapido();

    Entorno env_;
    std::unique_ptr<ServicioCuentas> servicio_;
    QTabBar *tabs_ = nullptr;
    QTableView *grid_ = nullptr;
    ModeloLista *modelo_ = nullptr;
    BarraFluida *arriba_ = nullptr;
    BarraFluida *abajo_ = nullptr;
    QMenu *popup_ = nullptr;
    MarcasOrden marcas_[2];
    QString orden_[2];
    QString filtro_;
    bool filtroNombre_ = false;
    bool filtroContiene_ = false;
    // Widths the operator set by dragging a title's edge (0: none, the column is fitted).
    QList<int> anchosOperador_;
    QHash<int, int> datosVistos_;   // per column: the widest text its rows showed in either view
    bool arrastrando_ = false;   // a mouse button is down on the titles
};

} // namespace orv
