/*
 * Keeps the console's per-station chat entries in a list in the order they first appeared, looked
 * up by station number with a linear search. A received text either goes straight to the active
 * chat window through mostrar or waits in its entry, which then blinks; opening the entry takes
 * the texts out. Every change emits cambiado so the window can redraw, and Parpadear must be
 * called on a timer for the blink to advance. Outgoing texts are flattened to one line before they
 * are queued to the station.
 */
#include "console/chat/ColaMensajes.h"
#include "console/grid/AccionesPuestos.h"
#include "console/stations/TareaCliente.h"
#include "platform/Clock.h"
#include <QLocale>
#include <QRegularExpression>

namespace orv {

QString Conversacion::titulo() const
{
    // Station 7 gives "07"; 123 stays "123", as the width is only a minimum.
    return QStringLiteral("%1").arg(NPuesto, 2, 10, QLatin1Char('0'));
}

ColaMensajes::ColaMensajes(StationModel &model, QObject *parent) : QObject(parent), model_(model) {}

int ColaMensajes::indice(int npuesto) const
{
    for (int i = 0; i < lista_.size(); ++i)
        if (lista_.at(i).NPuesto == npuesto)
            return i;
    return -1;
}

const Conversacion *ColaMensajes::conversacion(int npuesto) const
{
    const int i = indice(npuesto);
    return i < 0 ? nullptr : &lista_.at(i);
}

QString ColaMensajes::ahora() const
{
    return QLocale().toString(model_.clock().now().time(), QLocale::ShortFormat);
}

void ColaMensajes::LoadListViewConversacion(int npuesto, const QString &texto, bool parpadeo)
{
    int i = indice(npuesto);
    if (i < 0) {
        Conversacion c;
        c.NPuesto = npuesto;
        lista_ << c;
        // A new entry goes at the end, so the list keeps the order of first activity.
        i = lista_.size() - 1;
    }
    Conversacion &c = lista_[i];
    c.Hora = ahora();
    if (!texto.isEmpty()) {
        c.Pendientes << texto;
        // A station that floods its chat costs its own oldest texts, not the console's memory.
        while (c.Pendientes.size() > MaxPendientes)
            c.Pendientes.removeFirst();
    }
    // Even a refresh without blinking sets the counter to 0, which stops a blink in progress.
    c.Parpadeo = parpadeo ? TicksParpadeo : 0;
    c.Imagen = 0;
    emit cambiado();
}

void ColaMensajes::MensajeRecibido(int puesto, const QString &texto)
{
    if (puestoActivo_ && puestoActivo_() == puesto) {
        LoadListViewConversacion(puesto, QString(), false);
        emit mostrar(puesto, texto);
    } else {
        LoadListViewConversacion(puesto, texto, true);
    }
}

QStringList ColaMensajes::AbrirConversacion(int npuesto)
{
    const int i = indice(npuesto);
    if (i < 0)
        return {};
    Conversacion &c = lista_[i];
    const QStringList r = c.Pendientes;
    c.Pendientes.clear();
    c.Parpadeo = 0;
    c.Imagen = 0;
    emit cambiado();
    return r;
}

void ColaMensajes::ActualizarFecha(int npuesto)
{
    const int i = indice(npuesto);
    if (i < 0)
        return;
    lista_[i].Hora = ahora();
    emit cambiado();
}

void ColaMensajes::BorrarConversacion(int npuesto)
{
    const int i = indice(npuesto);
    if (i < 0)
        return;
    lista_.removeAt(i);
    emit cambiado();
}

void ColaMensajes::BorrarTodas()
{
    lista_.clear();
    emit cambiado();
}

void ColaMensajes::Parpadear()
{
    bool algo = false;
    for (Conversacion &c : lista_) {
        if (c.Parpadeo > 0) {
            // Starting from 120, the first step shows picture 1, then 0, and so on; the last step,
            // at 1, leaves picture 0.
            c.Imagen = c.Parpadeo % 2 == 1 ? 0 : 1;
            --c.Parpadeo;
            algo = true;
        }
    }
    if (algo)
        emit cambiado();
}

QString ColaMensajes::TextoSaliente(const QString &texto)
{
    // CRLF is tried first, so "a\r\nb" becomes "a b" with one blank, not two.
    static const QRegularExpression saltos(QStringLiteral("\r\n|\r|\n"));
    QString r = texto;
    r.replace(saltos, QStringLiteral(" "));
    return r;
}

bool ColaMensajes::EnviarMensaje(int npuesto, const QString &texto)
{
    const QString limpio = TextoSaliente(texto);
    if (limpio.trimmed().isEmpty())
        return false;
    if (!EnviarMensajePuesto(model_, limpio, npuesto))
        return false;
    ActualizarFecha(npuesto);
    return true;
}

} // namespace orv
