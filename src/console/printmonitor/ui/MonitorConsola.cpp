/*
 * Puts the print-job monitor and the message queue into the main window. It builds the
 * MonitorImpresion with an environment of callbacks (database, operator, tax id, translation, grid
 * row repaint, summary-sheet printing), then its TFrmMonitor window. Next come the ColaMensajes
 * and its TFrmColaMensajes window. Each window goes into its named body panel, or is parented
 * straight to the main window when that panel is missing. The monitor's tree is not built here: a
 * builder is handed to PuestosSubsystems for the start sequence to run later, and it is cleared
 * again when the monitor is destroyed.
 */
#include "console/printmonitor/ui/MonitorConsola.h"
#include "platform/Clock.h"
#include "console/printmonitor/HojaResumen.h"
#include "console/layout/ui/CuerpoPanel.h"
#include "console/chat/ColaMensajes.h"
#include "console/core/ConsoleSettings.h"
#include "console/grid/ui/GridConsole.h"
#include "console/printmonitor/MonitorImpresion.h"
#include "console/app/PuestosSubsystems.h"
#include "console/chat/ui/TFrmColaMensajes.h"
#include "console/app/ui/TFrmMain.h"
#include "console/printmonitor/ui/TFrmMonitor.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include <QCoreApplication>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {
// Null when the window has no such panel; callers then only parent the widget to the window.
QVBoxLayout *cuerpo(QWidget *ventana, const QString &name)
{
    return CuerpoPanel(ventana, name);
}
} // namespace

MonitorConsola InstalarMonitorConsola(QWidget *ventana, PuestosSubsystems &puestos, StationProtocol *protocolo,
                                      GridConsole *grid, int lenguaje, std::function<QString()> operador,
                                      std::function<Database *()> database, const ImagenesMonitorConsola &imagenes)
{
    MonitorConsola r;
    // Shared so that the lambdas kept by the monitor and the start sequence keep this translator
    // alive after this call returns; a language change in it reaches every one of them.
    auto textos = std::make_shared<Translator>(QStringLiteral("FrmMonitor"));
    textos->setLanguage(lenguaje);
    StationModel &model = puestos.puestos();

    MonitorImpresion::Entorno env;
    env.database = database;
    env.operador = std::move(operador);
    // Read at each call, so a later change of the console settings is picked up.
    env.idTaxGeneral = [] { return consoleSettings().IdTaxGeneral; };
    env.texto = [textos](const QString &key, const QString &fallback) { return textos->str(key, fallback); };
    // Captures the model by reference, so the model must outlive the monitor.
    env.repintar = [&model](const TTareaCliente &t) { model.grid().RepintarFila(t.Indice); };
    // The summary sheet goes to the job's printer; a failure is logged and shown on the job's
    // line in the monitor (no box: it happens on a station's line): the job is charged, moved
    // and logged all the same.
    env.imprimirResumen = [textos, &model](const TTrabajo &j) {
        // The anonymous-user label is looked up at each print, so it follows the current language.
        return ImprimirHojaResumen(j, textos->str(QStringLiteral("Anonimo"), QStringLiteral("Anonimo")), model.clock().now(),
                                   QLocale(), textos.get());
    };
    r.monitor = new MonitorImpresion(model, puestos.cuentas(), std::move(env), ventana);
    r.monitor->conectar(protocolo);
    QObject::connect(r.monitor, &MonitorImpresion::errorCobro, ventana, [ventana](const QString &texto) {
        // Deferred to the event loop so that the modal box does not open inside the charge that
        // emitted the signal.
        QTimer::singleShot(0, ventana, [ventana, texto] { MessageBox::error(ventana, texto); });
    });
    r.ventanaMonitor = new TFrmMonitor(*r.monitor, lenguaje, imagenes.barraEstado);
    if (QVBoxLayout *l = cuerpo(ventana, QStringLiteral("JvMonitorBody")))
        l->addWidget(r.ventanaMonitor);
    else
        r.ventanaMonitor->setParent(ventana);
    MonitorImpresion *monitor = r.monitor;
    TFrmMonitor *vMonitor = r.ventanaMonitor;
    TFrmColaMensajes *vCola = nullptr;   // set below
    // The builder below is made before the queue window exists. It holds this shared slot, which
    // is filled once that window is created; until then the builder skips the queue's language.
    auto vColaRef = std::make_shared<TFrmColaMensajes *>(nullptr);
    // Captures raw pointers to the monitor and its window; the connection to destroyed below
    // removes this builder with the monitor.
    puestos.setConstruirMonitor([monitor, ventana, textos, vMonitor, vColaRef] {
        // The start sequence chose the language before this step.
        if (auto *main = qobject_cast<TFrmMain *>(ventana)) {
            const int n = main->lenguaje().language();
            textos->setLanguage(n);
            vMonitor->setLenguaje(n);
            if (*vColaRef)
                (*vColaRef)->setLenguaje(n);
        }
        try {
            // Throws DbError when the options or the impresoras table cannot be read.
            monitor->ConstruirMonitorDesdeBase();
        } catch (const DbError &e) {
            // Without its printers the monitor lists nothing; the console still starts.
            monitor->ConstruirMonitor(false, {});
            MessageBox::error(ventana, mensajeBD(e));
        }
    });

    QObject::connect(r.monitor, &QObject::destroyed, [&puestos] { puestos.setConstruirMonitor({}); });

    r.cola = new ColaMensajes(model, ventana);
    // From here on the station model hands its chat texts to this queue.
    model.setChat(r.cola);
    // The station model may outlive the window: it must not hand texts to a queue that is gone.
    QObject::connect(r.cola, &QObject::destroyed, [&model] { model.setChat(nullptr); });
    r.ventanaCola = new TFrmColaMensajes(*r.cola, lenguaje, imagenes.barraEstado, imagenes.mensajes);
    vCola = r.ventanaCola;
    *vColaRef = vCola;
    if (QVBoxLayout *l = cuerpo(ventana, QStringLiteral("JvMensajesBody")))
        l->addWidget(r.ventanaCola);
    else
        r.ventanaCola->setParent(ventana);
    // Column widths are saved when the application quits; the connection goes away with the queue
    // window if that window is destroyed first.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, r.ventanaCola, &TFrmColaMensajes::GuardarAnchos);
    if (grid) {
        TFrmColaMensajes *cola = r.ventanaCola;
        // The grid's "start a conversation" action opens the conversation for that station in the
        // queue window.
        grid->setConversacion([cola](int npuesto) { cola->IniciarConversacion(npuesto); });
    }
    return r;
}

} // namespace orv
