#pragma once
// The station protocol's wire format as plain functions: no socket, no window, no station list.
//
// Console to station: one line per send, in Windows-1252, followed by "\r".
// Station to console: every read is split at "\r" and "\n"; each piece (also the text after the
// last line end) is one message "id1 TAB id2 TAB line". A piece that is empty, too long or cannot
// be cut is dropped, so nothing a client sends can name a station it does not name.
//
// The outgoing line is built from a plain snapshot of the station (EstadoLinea), so the station's
// ping timer can call it without this unit knowing the station record.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include "shared/money/Formatos.h"
#include "shared/money/Money.h"

namespace orv::protocolo {

// A message longer than this is not a station line; it is dropped whole.
constexpr qsizetype MaxMensajeBytes = 4096;
// A read holding more messages than this is a flood, not a station: the rest of that read is
// dropped. A station sends one line per write.
constexpr int MaxMensajesPorLectura = 64;

// --- Text ------------------------------------------------------------------------------------
QString DeWindows1252(QByteArrayView bytes);
// Characters Windows-1252 lacks become "?".
QByteArray AWindows1252(QStringView text);
// The bytes of one outgoing line: the text in Windows-1252 followed by "\r".
QByteArray LineaParaEnviar(const QString &linea);

// --- Incoming --------------------------------------------------------------------------------
// The pieces of one read, split at "\r" and "\n"; empty pieces are left out. At most
// MaxMensajesPorLectura pieces are returned.
QList<QByteArray> CortarLectura(QByteArrayView datos);

struct MensajePuesto {
    QString id1;        // text before the first TAB
    QString id2;        // text between the first and the second TAB
    QString recibido;   // text after the second TAB (Recibido)
};
// Cuts one message. nullopt (drop it) when it is longer than MaxMensajeBytes, blank, or lacks the
// two TABs that delimit the identifiers.
std::optional<MensajePuesto> LeerMensaje(QByteArrayView mensaje);

// The station lines the console understands, in the order the prefixes are tested.
enum class LineaPuesto {
    Desconocida,
    Msg,       // "MSG\t" chat text
    Clino,     // "CLINO\t"
    Tarno,     // "TARNO\t"
    Pingtar,   // "PINGTAR\t" count TAB amount
    Ack,       // "ACK\t"
    Setpass,   // "SETPASS\t" new password TAB flag
    Cli,       // "CLI\t" login TAB password
    Adm,       // "ADM"
    Finpau,    // "FINPAU\t"
    Imppau,    // "IMPPAU\t" printer, job, document, pages, copies
    Impcon,    // "IMPCON\t" decision, printer, job, result
    Finadm,    // "FINADM" (only in administrator mode)
};
// In administrator mode only "FINADM" and "MSG\t" are understood.
LineaPuesto ClasificarLinea(QStringView recibido, bool modoAdministrador);
// The text after the line's keyword (and its TAB).
QString TextoTrasClave(const QString &recibido, LineaPuesto tipo);
// Field i (0-based) of the text after the keyword, split at TABs; empty when missing.
QString Campo(const QString &recibido, LineaPuesto tipo, int i);

// "PINGTAR": the count read as a whole number (0 when it is not one, or out of the 32-bit range)
// and the amount as a decimal number with "." (0 when it is not one).
struct Pingtar {
    std::int64_t tiempo = 0;
    Money coste;
};
Pingtar LeerPingtar(const QString &recibido);

// "CLI": login and password, each cut to 10 characters and trimmed.
struct Credenciales {
    QString login;
    QString password;
};
Credenciales LeerCredenciales(const QString &textoTrasCli);

// "SETPASS": the new password and whether it is the first one (flag "1").
struct Setpass {
    QString nuevaClave;
    bool inicial = false;
};
Setpass LeerSetpass(const QString &recibido);

// "IMPPAU" and "IMPCON" with their numbers checked; nullopt when a number field is not a number
// (the line is dropped rather than half applied).
struct Imppau {
    QString impresora;
    int numero = 0;
    QString documento;
    int paginas = 0;
    int copias = 0;
};
std::optional<Imppau> LeerImppau(const QString &recibido);
struct Impcon {
    int decision = 0;
    QString impresora;
    int numero = 0;
    bool impreso = false;   // the fourth field is "1"
};
std::optional<Impcon> LeerImpcon(const QString &recibido);

// --- Outgoing --------------------------------------------------------------------------------
// PendingCommand codes and the line each one sends.
enum ComandoPendiente : int {
    CmdNinguno = 0,
    CmdMsg = 1,
    CmdOff = 6,
    CmdCli = 7,
    CmdNocli = 8,
    CmdSetpass = 9,
    CmdOffGnip = 10,
    CmdVol = 12,
    CmdImpcon = 16,
};
inline const QString ComandoTextoImpcon = QStringLiteral("CmIMPCON");

// ImpconKind: the decision of the console's "IMPCON" line.
enum ImpconKind : int { ImpconCanceladoOperador = 0, ImpconCanceladoAuto = 1, ImpconAprobado = 2, ImpconReintentar = 3 };

// LoginRefusal codes of "NOCLI", and the login check's other results.
enum ResultadoLogin : int {
    LoginAceptado = 0,
    LoginClaveErronea = 1,
    LoginDesconocido = 2,       // also a free-use station
    LoginDesactivada = 3,
    LoginSinCredito = 4,
    LoginEnUso = 5,
    LoginSinTarifa = 7,
    LoginCaducada = 13,
    LoginNuevaClave = 21,       // not a refusal: answered with "CLI\t21"
};


// What the line builder reads of a station.
struct EstadoLinea {
    int Estado = 0;
    int EstadoAnterior = 0;
    int PendingCommand = 0;
    QString ComandoTexto;
    QString ChatEnviar;
    int ModoApagado = 0;
    int CodigoCli = LoginNuevaClave;
    int CodigoNoCli = 0;
    QString ResultadoSetPass;
    int Volumen = 0;
    int ImpconDecision = 0;
    QString ImpconImpresora;
    int ImpconTrabajo = 0;
    std::int64_t Tiempo = 0;            // ms
    std::int64_t TiempoRestante = 0;    // ms
    std::int64_t SegPrepago = 0;        // s
    Money Coste;
    Money Pagado;
    QString Cuenta;
    QString Pass;
    QString TipoTarifa;
    int SeguridadUsuario = 0;
    bool Alarma = false;
    QString Linea;                      // the line built last time
};

struct OpcionesLinea {
    bool tiemporestante = false;        // opciones.tiemporestante
    QLocale locale;                     // currency format of the cost and the credit
};

struct LineaConstruida {
    QString linea;
    bool resetPendingCommand = false;   // a command line was built: PendingCommand = 0
    bool limpiarComandoTexto = false;   // "CmIMPCON" was consumed: ComandoTexto cleared
};

// Builds the station's next line. minutoAlarma is the station's remembered alarm minute (0 when
// its timer starts); it is updated when "GNIP" is sent. Line ends inside a text (a chat text, a
// printer name) become blanks, so a field can never end the line early or pass for a command.
LineaConstruida ConstruirLinea(const EstadoLinea &estado, const OpcionesLinea &opciones, int &minutoAlarma);

// The session fields S of a status line (starting with its TAB-separated "0").
QString CamposSesion(const EstadoLinea &estado, const OpcionesLinea &opciones);

// The locale's currency decimals (2 for the euro, 0 for the yen).
int DecimalesMoneda(const QLocale &locale);

} // namespace orv::protocolo
