#pragma once
// The message queue's logic: one conversation entry per station, the texts received and not yet
// read kept in order in the entry, the entry's blink counter, and the operator's texts queued to
// the station (its ChatEnviar queue and the "MSG" command).
//
// Texts are kept in order as a list: a received text that happens to contain "#9" stays one text.
// An outgoing text loses its line breaks (each becomes a blank) so it cannot end the line early
// or pass for a command; a text of blanks only is not sent.
//
// The window (TFrmColaMensajes) draws the entries and owns the chat windows; it tells this which
// chat window is the application's active one. Widget-free; main thread only.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include "console/stations/StationModel.h"

namespace orv {

struct Conversacion {
    int NPuesto = 0;
    QString Hora;               // the locale's time of the last activity
    QStringList Pendientes;     // received and not yet read, in order
    int Parpadeo = 0;           // blink ticks left (0 not blinking)
    int Imagen = 0;             // 0 normal, 1 blink picture
    QString titulo() const;     // station number, at least two digits
};

class ColaMensajes : public QObject, public StationChat {
    Q_OBJECT
public:
    static constexpr int TicksParpadeo = 120;   // 500 ms each: one minute
    static constexpr int MaxPendientes = 200;   // unread texts kept per station

    explicit ColaMensajes(StationModel &model, QObject *parent = nullptr);

    // The station whose chat window is the application's active window (0 none). Default none.
    void setPuestoActivo(std::function<int()> f) { puestoActivo_ = std::move(f); }

    const QList<Conversacion> &conversaciones() const { return lista_; }
    const Conversacion *conversacion(int npuesto) const;

    // LoadListViewConversacion: adds or refreshes the station's entry; a non-empty text joins its
    // unread texts.
    void LoadListViewConversacion(int npuesto, const QString &texto, bool parpadeo);
    // StationChat: a text from a station (through the station timer). Goes straight to the open
    // chat window when it is the active one (mostrar), else waits in the entry, which blinks.
    void MensajeRecibido(int puesto, const QString &texto) override;
    // The texts waiting in the entry, taken out (the entry stops blinking): what opening the entry
    // from the queue shows.
    QStringList AbrirConversacion(int npuesto);
    // ActualizarFecha: the entry's time is now.
    void ActualizarFecha(int npuesto);
    void BorrarConversacion(int npuesto);
    void BorrarTodas();
    // One blink step of every entry (TimerMensajesTimer).
    void Parpadear();

    // The operator's text to a station: line breaks removed; false (nothing queued) when blank or
    // the station does not exist. The entry's time is updated.
    bool EnviarMensaje(int npuesto, const QString &texto);
    // The text as it is queued: each line break (CR, LF, CRLF) becomes a blank.
    static QString TextoSaliente(const QString &texto);

signals:
    void cambiado();
    // A received text for an open, active chat window (MostrarRecibido).
    void mostrar(int npuesto, const QString &texto);

private:
    int indice(int npuesto) const;
    QString ahora() const;
    StationModel &model_;
    std::function<int()> puestoActivo_;
    QList<Conversacion> lista_;
};

} // namespace orv
