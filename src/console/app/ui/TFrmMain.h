#pragma once
// The console's main window: the menu, the status bar, the room for the navigation, content,
// actions, messages and print-monitor panels, and the start timer that brings the console up
// (ConsoleStartup) after the operator logged in. Closing saves the stations and the layout.
#include "console/core/ConsoleSettings.h"
#include "console/app/ConsoleStartup.h"
#include "console/layout/Disposicion.h"
#include "shared/icons/IconLibrary.h"
#include "platform/Translator.h"
#include <QDateTime>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;

namespace orv {

class SupervisionListas;
class TFrmColaMensajes;

class ConsoleEventFilter;
class ProgramLogin;
class GridConsole;
class LayoutAnclaje;
class PaginaCuentas;
class PuestosSubsystems;
class ImpresionConsola;
class TFrmprogress;
class TXPMenuItemPainter;
class Database;
class PlazoRespuesta;
class StationProtocol;

class TFrmMain : public QMainWindow, private StartupUi {
    Q_OBJECT
public:
    // subsystems: the console's stations, tariffs and views, whose start the window runs.
    TFrmMain(PuestosSubsystems &subsystems, ConsoleData &data, ProgramLogin &login, QWidget *parent = nullptr);
    ~TFrmMain() override;

    ConsoleStartup &startup() { return startup_; }
    const Translator &lenguaje() const { return lenguaje_; }
    QTimer *timerLoad() { return &timerLoad_; }
    int timerLoadTag() const { return timerLoadTag_; }
    const IconLists &icons() const { return icons_; }
    // Status icon n (0..10) as loaded at show.
    QPixmap iconoEstado(int n) const { return n >= 0 && n < 11 ? iconosEstado_[n] : QPixmap(); }
    int rowHeight() const { return rowHeight_; }
    QAction *menuAction(const QString &name) const;
    TFrmprogress *progressWindow() const { return progress_; }
    // Docking of the print monitor (JvMonitor) and the message queue (JvMensajes) windows.
    LayoutAnclaje *anclajeMonitor() const { return anclajeMonitor_; }
    LayoutAnclaje *anclajeMensajes() const { return anclajeMensajes_; }
    // The station views (grid, trees, actions).
    GridConsole *gridConsole() const { return grid_; }
    // The slips, the cash drawer and the change dialog (ImprimirTicket, AbrirCajon, Frmcambio...).
    ImpresionConsola *impresion() const { return impresion_; }
    // The accounts and prepaid codes page.
    PaginaCuentas *paginaCuentas() const { return cuentas_; }

    // The status-bar setter: a text not given leaves its panel; the tag changes with panel 3.
    void ActualizarBarraEstado(std::optional<QString> p0, std::optional<QString> p1,
                               std::optional<QString> p2, std::optional<QString> p3, int tag);
    const StatusBarModel &barraEstado() const { return status_; }
    QLabel *statusPanel(int n) const { return panels_.at(n); }
    // The pictures panel 3 draws by the bar's tag (ImageListStatusBar); the print monitor and the
    // message queue take theirs from the same list. Filled when the window is made.
    const QList<QPixmap> &statusImages() const { return statusImages_; }

    // What ends the program after a cancelled login or a failed start (default: leave the
    // event loop with that code).
    void setTerminate(std::function<void(int code)> f) { terminate_ = std::move(f); }
    // The result of the start sequence, once it ran.
    std::optional<ConsoleStartup::Result> startResult() const { return startResult_; }

    // Menu handlers.
    void PreferenciasClick();
    void CambiodeOperadorClick();
    void SalirClick();
    void VentadeTPVClick();
    void ConsoladecontrolremotoClick();
    void InformesClick();
    void AyudaDeControlClick();
    void AcercaDeClick();

    // The View menu: each item shows or hides its panel and switches its own picture.
    void PanelDeNavegacionClick();
    void AccionesClick();
    void MensajesClick();
    void MonitorDeImpresionesClick();
    void BarraDeEstadoClick();
    void AccionesMensajesClick();   // the right-hand column (no visible menu item)
    void RestaurarEscritorioPredeterminadoClick();
    // AplicarDisposicion at show, GuardarDisposicion at close (config.ini).
    void AplicarDisposicion();
    void GuardarDisposicion();
    // The layout as the window shows it now (what GuardarDisposicion writes).
    Disposicion disposicionActual() const;

signals:
    void startFinished(int result);   // ConsoleStartup::Result
    void loggedIn();
    // The message queue and print monitor windows follow their panels (shown, hidden, docked).
    void mensajesVisibles(bool shown);
    void monitorVisible(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // StartupUi
    std::optional<QString> login() override;
    void showOperator(const QString &name) override;
    void lockUpdates(bool locked) override;
    void processEvents() override;
    int activeLanguage() const override { return lenguaje_.language(); }
    void setLanguage(int oneBased) override;

    void buildMenu();
    void buildPanels();
    void buildStatusBar();
    void instalarVistas(StationProtocol *protocolo);
    void instalarCuentas();
    // The change dialog (and the keypad it was shown from) after a session was added to its ticket.
    void refrescarTicket(int idTick);
    void applyTexts();
    void FormShow();
    void TimerLoadTimer();
    void setPanelNavegacion(bool show);
    void setPanelDerecho(QWidget *panel, bool show);
    // A panel about to be shown at `deseado` pixels beside (or under) the content: when the content
    // would keep less than its minimum, the window grows by the shortfall.
    void hacerSitio(QSplitter *sp, QWidget *contenido, int deseado);
    // The navigation pane (the pages' trees) over the accounts pane: its height, or half of the
    // navigation panel.
    void setAlturaNavegacion(int altura);
    void mitadNavegacion();
    void setMenuShown(const QString &item, bool shown);
    void setMaximizedCount(int count);
    // The accounts pane under the station grid and the print monitor under the navigation tree
    // (a narrow screen's desktop), or each back in its own place.
    void colocarCuentas(bool bajoPuestos);
    void restablecerRejilla();
    void cargarIconosEstado();
    void updateStatusWidths();
    void repaintPanel3();
    int anchoPanel3_ = 0;   // what panel 3's text (and picture) needs
    void setMenuImage(QAction *a, int image);
    void setNavigationPage(int page);
    QString tr2(const QString &key, const QString &fallback = {}) const { return lenguaje_.str(key, fallback); }

    PuestosSubsystems &subs_;
    ProgramLogin &login_;
    ConsoleStartup startup_;
    Translator lenguaje_;
    IconLists icons_;
    std::array<QPixmap, 11> iconosEstado_;
    int rowHeight_ = 21;
    QTimer timerLoad_;
    bool timerLoadEnabled_ = false;
    int timerLoadTag_ = 0;
    bool shownOnce_ = false;
    StatusBarModel status_;
    std::array<QLabel *, 4> panels_{};
    QList<QPixmap> statusImages_;
    ConsoleEventFilter *events_ = nullptr;
    TFrmprogress *progress_ = nullptr;
    GridConsole *grid_ = nullptr;
    ImpresionConsola *impresion_ = nullptr;
    PaginaCuentas *cuentas_ = nullptr;
    QString operadorMostrado_;   // null until an operator is shown
    QDateTime iniciadaEn_;       // when the start finished: later saves of Parametros wait for a restart
    QString textoOperador(const QString &name) const;
    void iniciarPrograma(const QString &name);   // a program of the system; says so when it cannot
    std::function<void(int)> terminate_;
    std::optional<ConsoleStartup::Result> startResult_;
    // The start's own patience with a slow server, from the login until the start has ended.
    std::shared_ptr<Database> dbInicio_;
    std::unique_ptr<PlazoRespuesta> plazoInicio_;

    QHash<QString, QAction *> actions_;
    QHash<QString, QMenu *> menus_;
    QSplitter *spNavegacion_ = nullptr;     // navigation | content | actions and messages
    QSplitter *spContenido_ = nullptr;      // content over print monitor (or over the accounts pane)
    QSplitter *spNavegacionUp_ = nullptr;   // navigation pane over the accounts pane (or over the monitor)
    bool cuentasBajoPuestos_ = false;       // the accounts pane under the content
    bool mitadNavegacion_ = false;          // the default desktop's half, until the operator moves it
    QSplitter *spAccionesMensajes_ = nullptr;
    QWidget *jvNavegacion_ = nullptr;
    QWidget *jvContenido_ = nullptr;
    QWidget *jvMonitor_ = nullptr;
    QWidget *jvAccionesMensajes_ = nullptr;
    QWidget *jvAcciones_ = nullptr;
    QWidget *jvMensajes_ = nullptr;
    QLabel *navHeader_ = nullptr;
    std::array<QToolButton *, 2> navPages_{};
    Disposicion disposicion_;      // as read at show: the dockable windows' places are kept from it
    int anchoNavegacion_ = 0;      // the navigation panel's width while it is hidden
    int maximizedCount_ = 2;
    bool columnasPendientes_ = false;   // the default desktop's column reset, still to be written
    TXPMenuItemPainter *painter_ = nullptr;
    LayoutAnclaje *anclajeMonitor_ = nullptr;
    SupervisionListas *listas_ = nullptr;   // the content lists
    TFrmColaMensajes *cola_ = nullptr;      // the message queue's window
    LayoutAnclaje *anclajeMensajes_ = nullptr;
};

} // namespace orv
