// The main window's layout between runs: applying the stored desktop at start, restoring the
// default desktop, and reading back the live layout to store it at close.
#include "console/app/ui/TFrmMain.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/chat/ui/TFrmColaMensajes.h"
#include "console/supervision/ui/SupervisionListas.h"
#include "console/app/ui/ConsoleEvents.h"
#include "shared/login/ui/ProgramLogin.h"
#include "console/grid/ui/GridConsole.h"
#include "console/layout/ui/LayoutAnclaje.h"
#include "console/printmonitor/ui/MonitorConsola.h"
#include "console/app/ProgramLauncher.h"
#include "console/grid/RejillaPuestos.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/app/PuestosSubsystems.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "console/supervision/ui/SupervisionListas.h"
#include "console/protocol/StationProtocol.h"
#include "console/app/StationProtocolConsole.h"
#include "console/keypad/ui/TecladoConsola.h"
#include "console/app/ui/TFrmAcercade.h"
#include "console/app/ui/TFrmprogress.h"
#include "console/app/ui/TXPMenuItemPainter.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

void TFrmMain::AplicarDisposicion()
{
    using C = ControlDisposicion;
    IniFile ini(ProgramPaths::configIni());
    disposicion_ = LeerDisposicion(ini);
    if (!disposicion_.guardada) {
        if (!jvMonitor_->isHidden())
            MonitorDeImpresionesClick();
        RestaurarEscritorioPredeterminadoClick();
        return;
    }
    const Disposicion &d = disposicion_;
    if (d.maximized) {
        timerLoadTag_ = 1;
    } else {
        const EstadoControl &m = d[C::FrmMain];
        QRect g(m.left, m.top, m.width, m.height);
        // A place no screen shows any more (a screen removed since) would leave the window out of reach.
        QScreen *scr = QGuiApplication::screenAt(g.center());
        if (!scr) {
            scr = screen();
            if (scr)
                g.moveTopLeft(scr->availableGeometry().topLeft());
        }
        setGeometry(g);
    }
    // Panels with a View menu item are hidden through it, so their pictures follow.
    const auto aplicar = [](bool visible, bool shown, const std::function<void()> &click) {
        if (!visible && shown)
            click();
    };
    aplicar(d[C::JvNavegacion].visible, !jvNavegacion_->isHidden(), [this] { PanelDeNavegacionClick(); });
    anchoNavegacion_ = d[C::JvNavegacion].width;
    setMaximizedCount(d.maximizedCount);
    aplicar(d[C::JvMensajes].visible, !jvMensajes_->isHidden(), [this] { MensajesClick(); });
    aplicar(d[C::JvAcciones].visible, !jvAcciones_->isHidden(), [this] { AccionesClick(); });
    aplicar(d[C::JvAccionesMensajes].visible, !jvAccionesMensajes_->isHidden(), [this] { AccionesMensajesClick(); });
    aplicar(d[C::JvMonitor].visible, !jvMonitor_->isHidden(), [this] { MonitorDeImpresionesClick(); });
    aplicar(d[C::JvStatusBar].visible, !statusBar()->isHidden(), [this] { BarraDeEstadoClick(); });
    // The dockable windows: a hidden one keeps no place of its own; a floating one floats there.
    for (const auto &[control, anclaje] : {std::pair{C::FrmColaMensajes, anclajeMensajes_}, std::pair{C::FrmMonitor, anclajeMonitor_}}) {
        const EstadoControl &c = d[control];
        if (!c.floating)
            continue;
        QRect g(anclaje->zona()->mapToGlobal(QPoint(0, 0)), QSize(c.undockWidth, c.undockHeight));
        if (c.visible)
            g = QRect(c.left, c.top, c.width, c.height);
        if (!QGuiApplication::screenAt(g.center()) && screen())
            g.moveTopLeft(screen()->availableGeometry().topLeft());
        anclaje->desacoplar(g);
    }

    // Sizes: the content takes the rest, now and when the window is maximised after it is shown.
    const int nav = jvNavegacion_->isHidden() ? 0 : d[C::JvNavegacion].width;
    const int col = jvAccionesMensajes_->isHidden() ? 0 : d[C::JvAccionesMensajes].width;
    const int w = qMax(spNavegacion_->width(), nav + col + 100);
    spNavegacion_->setSizes({nav, w - nav - col, col});
    // The accounts pane where the stored desktop had it: under the grid with its stored height
    // (the monitor, under the tree, then takes what the tree leaves of the navigation panel).
    colocarCuentas(d.alturaCuentasBajoPuestos > 0);
    const int mon = cuentasBajoPuestos_ ? d.alturaCuentasBajoPuestos : jvMonitor_->isHidden() ? 0 : d[C::JvMonitor].height;
    spContenido_->setSizes({qMax(spContenido_->height(), mon + 100) - mon, mon});
    const int men = jvMensajes_->isHidden() ? 0 : d[C::JvMensajes].height;
    spAccionesMensajes_->setSizes({qMax(spAccionesMensajes_->height(), men + 100) - men, men});
    mitadNavegacion_ = false;
    setAlturaNavegacion(d[C::JvNavegacionUp].height);
    updateStatusWidths();
}

void TFrmMain::RestaurarEscritorioPredeterminadoClick()
{
    timerLoadTag_ = 1;
    QSize area = size();
    if (QScreen *scr = screen())
        area = scr->availableGeometry().size();
    const bool locked = !updatesEnabled();
    setUpdatesEnabled(false);
    setPanelNavegacion(true);
    if (jvAccionesMensajes_->isHidden())
        AccionesMensajesClick();
    for (QWidget *p : {jvAcciones_, jvMensajes_})
        if (p->isHidden())
            setPanelDerecho(p, true);
    anclajeMensajes_->acoplar();
    emit mensajesVisibles(true);
    anclajeMonitor_->acoplar();
    if (jvMonitor_->isHidden())
        MonitorDeImpresionesClick();
    emit monitorVisible(true);
    if (statusBar()->isHidden())
        BarraDeEstadoClick();
    // With every panel shown: the accounts list asks for room to show a name whole, as far as
    // the station grid's titles and the action column leave it.
    const auto minimo = [](const QWidget *w) { return qMax(w->minimumWidth(), w->minimumSizeHint().width()); };
    AnchosDeseados deseados;
    if (cuentas_)
        deseados.navegacion = cuentas_->anchoPreferido();
    // The grid's titles in the panel's frame, or the panel's other contents (the room summary
    // under the grid) when they need more.
    deseados.contenidoMinimo = minimo(jvContenido_);
    if (grid_ && grid_->vista()) {
        const auto *marco = qobject_cast<const QFrame *>(jvContenido_);
        deseados.contenidoMinimo = qMax(deseados.contenidoMinimo, grid_->vista()->anchoMinimo() + (marco ? 2 * marco->frameWidth() : 0));
    }
    // The splitter's two handles, and a little for the window's frame: the content gives them up.
    deseados.contenidoMinimo += 2 * spNavegacion_->handleWidth() + 8;
    deseados.accionesMinimo = minimo(jvAccionesMensajes_);
    const EscritorioPredeterminado e = CalcularEscritorioPredeterminado(area.width(), area.height(), deseados);
    anchoNavegacion_ = e.navegacion;
    spNavegacion_->setSizes({e.navegacion, e.contenido, e.accionesMensajes});
    colocarCuentas(e.cuentasBajoPuestos);
    // Under the grid the accounts pane has a third of the height; the monitor, under the tree,
    // has half the navigation panel as the pane had there.
    const int bajo = cuentasBajoPuestos_ ? e.cuentas : e.monitor;
    spContenido_->setSizes({area.height() - bajo, bajo});
    spAccionesMensajes_->setSizes({area.height() - e.mensajes, e.mensajes});
    setMaximizedCount(2);
    mitadNavegacion_ = true;
    mitadNavegacion();
    // Before the start nothing may be written (a cancelled login leaves config.ini as it was):
    // the column sections' reset is then written with the layout at close.
    columnasPendientes_ = !startResult_;
    if (!columnasPendientes_) {
        IniFile ini(ProgramPaths::configIni());
        RestablecerColumnasContenido(ini);
    }
    // The live lists follow, so hiding them later stores the defaults, not the old widths.
    if (listas_)
        listas_->RestablecerAnchos();
    if (cola_) {
        cola_->RestablecerAnchos();
        if (!columnasPendientes_)
            cola_->GuardarAnchos();
    }
    restablecerRejilla();
    if (cuentas_) {
        cuentas_->RestablecerAnchos();
        if (!columnasPendientes_) {
            IniFile ini(ProgramPaths::configIni());
            ini.setAutoSave(false);
            cuentas_->GuardarAnchos(ini);
            ini.save();
        }
    }
    if (isVisible())
        QTimer::singleShot(0, this, [this] {
            // The frame a window manager adds counts too: the whole window fits the screen.
            if (QScreen *scr = screen()) {
                const QSize marco = frameGeometry().size() - geometry().size();
                resize(scr->availableGeometry().size() - marco);
            }
            showMaximized();
        });
    updateStatusWidths();
    setUpdatesEnabled(!locked);
}

void TFrmMain::restablecerRejilla()
{
    // The station grid's header: every section at 80 (at least 3), no arrow on sections 2 and 3,
    // then the first supervision node, or the sort of section 2 when it is already selected.
    if (!grid_ || !grid_->vista())
        return;
    RejillaVista *v = grid_->vista();
    v->horizontalHeader()->setMinimumSectionSize(3);
    AnchosColumnas a;
    for (int c = 0; c < NumColumnasRejilla; ++c) {
        v->setColumnWidth(c, 80);
        if (c == 2 || c == 3)
            grid_->rejilla().setMarca(c, -1);
        a.anchos << 80;
        a.marcas << grid_->rejilla().marca(c);
    }
    v->actualizarMarcas();
    if (startResult_ == ConsoleStartup::Result::Started && v->isVisible()) {
        QTreeWidget *t = grid_->arbol(1);
        if (t && t->topLevelItemCount() > 0 && t->currentItem() != t->topLevelItem(0))
            grid_->selectFirstViews();
        else
            grid_->rejilla().ClickCabecera(2);
    }
    if (!columnasPendientes_) {
        IniFile ini(ProgramPaths::configIni());
        GuardarAnchosColumnas(ini, SeccionCabeceraRejilla(), a);
    }
}

Disposicion TFrmMain::disposicionActual() const
{
    using C = ControlDisposicion;
    Disposicion d = disposicion_;   // the dockable windows keep what was read until they exist
    d.guardada = true;
    d.maximized = isMaximized();
    d.maximizedCount = maximizedCount_;
    d.alturaCuentasBajoPuestos = cuentasBajoPuestos_ ? qMax(1, cuentas_->height()) : 0;
    const auto estado = [](const QWidget *w, bool visible) {
        EstadoControl c;
        c.visible = visible;
        const QRect g = w->geometry();
        c.left = g.left();
        c.top = g.top();
        c.width = g.width();
        c.height = g.height();
        c.undockWidth = g.width();
        c.undockHeight = g.height();
        return c;
    };
    EstadoControl m = estado(this, isVisible());
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    m.left = g.left();
    m.top = g.top();
    m.width = m.undockWidth = g.width();
    m.height = m.undockHeight = g.height();
    d[C::FrmMain] = m;
    d[C::JvNavegacion] = estado(jvNavegacion_, !jvNavegacion_->isHidden());
    if (jvNavegacion_->isHidden())
        d[C::JvNavegacion].width = d[C::JvNavegacion].undockWidth = anchoNavegacion_;
    d[C::JvNavegacionUp] = estado(jvNavegacion_, true);
    if (QWidget *pane = spNavegacionUp_ ? spNavegacionUp_->widget(0) : nullptr)
        d[C::JvNavegacionUp].height = d[C::JvNavegacionUp].undockHeight = pane->height();
    d[C::JvMensajes] = estado(jvMensajes_, !jvMensajes_->isHidden());
    d[C::JvAcciones] = estado(jvAcciones_, !jvAcciones_->isHidden());
    d[C::JvAccionesMensajes] = estado(jvAccionesMensajes_, !jvAccionesMensajes_->isHidden());
    d[C::JvMonitor] = estado(jvMonitor_, !jvMonitor_->isHidden());
    d[C::JvStatusBar] = estado(statusBar(), !statusBar()->isHidden());
    for (const auto &[control, anclaje] : {std::pair{C::FrmColaMensajes, anclajeMensajes_}, std::pair{C::FrmMonitor, anclajeMonitor_}}) {
        QWidget *v = anclaje->ventana();
        if (!v)
            continue;
        EstadoControl c = estado(v, anclaje->flotante() ? v->isVisible() : !v->isHidden());
        c.floating = anclaje->flotante();
        d[control] = c;
    }
    return d;
}

void TFrmMain::GuardarDisposicion()
{
    IniFile ini(ProgramPaths::configIni());
    if (columnasPendientes_)
        RestablecerColumnasContenido(ini);
    columnasPendientes_ = false;
    EscribirDisposicion(ini, disposicionActual());
    ini.setAutoSave(false);
    if (cuentas_)
        cuentas_->GuardarAnchos(ini);
    ini.save();
    if (cola_)
        cola_->GuardarAnchos();
}

} // namespace orv
