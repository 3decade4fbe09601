#pragma once
// The point of sale's settings: the options it owns, the ticket counter, printer.ini's section
// "ASCIICodes_TPV" (paper-cut and drawer codes, where the drawer hangs) and the cash shifts.
// Widget-free; database errors throw DbError, a printer.ini that cannot be written comes back as
// false with nothing else changed.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace orv {

class Database;

struct AjustesTPV {
    int ultimoTicket = 0;      // contador.num_ticket when loaded
    int proximoTicket = 1;     // the next number the operator wants
    bool desglose = false;     // desgloseiva_tpv
    QString impresora;         // impresoratick_tpv ("NoPrinter" when none)
    QStringList codigos;       // Edit1..Edit25 as texts (15 cut codes, 10 drawer codes)
    int cashDrawer = 1;        // 1 on the ticket printer, 2 on a serial port
    int port = 1;              // index of "COM 1".."COM 4"
    QString cabecera, pie;     // TEXTO_TICK, TEXTO_FINAL
    bool visor = false;        // activarvisor
    int ancho = 20;            // caractereslineavisor
    QString alineacion;        // alingvisor: izquierda, centro, derecha
    int modo = 0;              // modovisor
    int puertoVisor = 0;       // puertovisor (index of "COM 1".."COM 10")
};

namespace conftpv {

AjustesTPV cargar(Database &db, const QString &printerIni);
// Saves printer.ini first (false when it cannot be written: nothing else is saved), then the
// options and the counter in one transaction.
bool guardar(Database &db, const QString &printerIni, const AjustesTPV &a, QString *error = nullptr);

struct Turno {
    QString nombre;
    QTime inicio, fin;
};
QList<Turno> turnos(Database &db);
enum class ResultadoTurno { Hecho, SinNombre, Duplicado };
ResultadoTurno anadirTurno(Database &db, const Turno &t);
void modificarTurno(Database &db, const Turno &t);   // the times of the shift with that name
void borrarTurno(Database &db, const QString &nombre);

} // namespace conftpv
} // namespace orv
