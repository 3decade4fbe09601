/*
 * Connects the notices subsystem to the main window. Each mostrar signal creates or updates one
 * non-modal message box per kind of notice, found again by object name, and cerrar closes that
 * box. Closing a box tells the subsystem to discard that kind. Two status-bar labels are polled by
 * timers: one each second for the database state and waiting closes, one every two seconds for
 * settings that wait for a restart. The translator and the application's error hook capture
 * references, so QuitarAvisos clears them while those objects still exist.
 */
#include "console/app/ui/VentanaAvisos.h"
#include "console/app/ui/ConsoleApplication.h"
#include "console/app/PuestosSubsystems.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include "shared/options/AvisoReinicio.h"
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace orv {

namespace {

QString textoEstado(PuestosSubsystems &p)
{
    const StationModel &m = p.puestos();
    const AvisosConsola &a = p.avisos();
    // The number of closes still waiting to be written.
    const auto n = m.cierresPendientes().size();
    const QString hora = QStringLiteral("HH:mm:ss");
    const QString caida = p.inaccesibleDesde().isValid()
        ? a.texto(TextoAviso::EstadoInaccesible).arg(p.inaccesibleDesde().toString(hora))
        : QString();
    // A close waits for the disk a moment after every logout: counted only while the database
    // is away or refusing, when the count means something.
    if (n == 0 || (caida.isEmpty() && !m.fallandoDesde().isValid()))
        return caida;
    QString t;
    // Inaccessibility takes priority over write failures, so at most one cause is shown before the
    // count.
    if (!caida.isEmpty())
        t = caida + QStringLiteral(" — ");
    else if (m.fallandoDesde().isValid())
        t = a.texto(TextoAviso::EstadoSinEscritura).arg(m.fallandoDesde().toString(hora)) + QStringLiteral(" — ");
    // One close gets its own wording; any other count fills the plural text's placeholder.
    return t + (n == 1 ? a.texto(TextoAviso::EstadoUnCierre) : a.texto(TextoAviso::EstadoCierres).arg(n));
}

// Shown once the operator is in no dialog: a notice taking the focus would close the change
// dialog of a payment in progress (and a modal dialog would keep the notice from being answered).
void mostrarLibre(QPointer<QMessageBox> box)
{
    // The box may have been deleted while it waited; the null guard ends the retries.
    if (!box)
        return;
    if (QApplication::activeModalWidget()) {
        // Checked again every half second. The box is the timer's context, so deleting the box
        // cancels a pending retry.
        QTimer::singleShot(500, box, [box] { mostrarLibre(box); });
        return;
    }
    box->show();
}

} // namespace

void InstalarAvisos(QMainWindow *ventana, PuestosSubsystems &puestos, const Translator &lenguaje)
{
    AvisosConsola &avisos = puestos.avisos();
    // The lambda captures the translator by reference, which is why QuitarAvisos must reset it
    // before the translator is destroyed.
    avisos.setTraductor([&lenguaje](const QString &clave, const QString &espanol) { return lenguaje.str(clave, espanol); });
    QObject::connect(&avisos, &AvisosConsola::mostrar, ventana,
                     [ventana, &avisos](const QString &tipo, const QString &texto, bool) {
        const QString nombre = QStringLiteral("Aviso_") + tipo;
        // Looking the box up by kind means a repeated notice of the same kind replaces the text
        // instead of stacking a second box.
        auto *box = ventana->findChild<QMessageBox *>(nombre);
        if (!box) {
            box = new QMessageBox(QMessageBox::Warning, avisos.texto(TextoAviso::Titulo), texto, QMessageBox::Ok, ventana);
            box->setObjectName(nombre);
            box->setWindowModality(Qt::NonModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // Discarding on close lets the subsystem raise the same kind again later as a new box.
            QObject::connect(box, &QMessageBox::finished, &avisos, [&avisos, tipo] { avisos.descartar(tipo); });
            mostrarLibre(box);
        } else {
            box->setText(texto);
        }
    });
    QObject::connect(&avisos, &AvisosConsola::cerrar, ventana, [ventana](const QString &tipo) {
        if (auto *box = ventana->findChild<QMessageBox *>(QStringLiteral("Aviso_") + tipo))
            box->close();
    });

    auto *panel = new QLabel(ventana->statusBar());
    panel->setObjectName(QStringLiteral("EstadoBaseDatos"));
    panel->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    panel->hide();
    ventana->statusBar()->addPermanentWidget(panel);
    auto *timer = new QTimer(panel);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, panel, [panel, &puestos] {
        const QString t = textoEstado(puestos);
        panel->setText(t);
        // An empty text hides the label, so the red panel shows only while there is something to
        // report.
        panel->setVisible(!t.isEmpty());
    });
    timer->start();

    // An error that escaped every handler is a notice too, not a box that stops the stations.
    if (auto *app = qobject_cast<ConsoleApplication *>(QCoreApplication::instance()))
        app->setAvisoError([&avisos](const QString &texto) {
            avisos.avisar(AvisosConsola::Errores, avisos.texto(TextoAviso::ErrorInesperado).arg(texto));
        });
}

void InstalarAvisoReinicio(QMainWindow *ventana, const Translator &lenguaje, std::function<QDateTime()> inicio)
{
    auto *panel = new QLabel(ventana->statusBar());
    panel->setObjectName(QStringLiteral("AvisoReinicio"));
    panel->setStyleSheet(QStringLiteral("QLabel { color: #8a5a00; font-weight: bold; }"));
    panel->hide();
    ventana->statusBar()->addPermanentWidget(panel);
    // Shared so the timer's copied lambda keeps the reader alive for as long as the panel lives.
    auto aviso = std::make_shared<AvisoReinicio>(ProgramPaths::configIni());
    auto *timer = new QTimer(panel);
    timer->setInterval(2000);
    QObject::connect(timer, &QTimer::timeout, panel, [panel, aviso, inicio = std::move(inicio), &lenguaje] {
        // Asked with the console's start time, which the caller supplies through inicio on each
        // tick.
        const bool pendiente = aviso->pendiente(inicio());
        if (pendiente)
            panel->setText(lenguaje.str(QStringLiteral("CambiosParametros"),
                                        QStringLiteral("Hay cambios de Parámetros que se aplicarán al reiniciar Orvenda 2008")));
        panel->setVisible(pendiente);
    });
    timer->start();
}

void QuitarAvisos(PuestosSubsystems &puestos)
{
    // Empty functions here release both hooks that reference the window's translator and notices.
    puestos.avisos().setTraductor({});
    if (auto *app = qobject_cast<ConsoleApplication *>(QCoreApplication::instance()))
        app->setAvisoError({});
}

} // namespace orv
