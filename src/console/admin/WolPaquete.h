#pragma once
// The wake-on-LAN packet: six bytes 0xFF, then the station's six MAC bytes sixteen times (102
// bytes), sent in one UDP datagram to port 9. Widget-free.
#include <QByteArray>
#include <QString>

namespace orv {

// The packet for a MAC written with "-", ":" or nothing between the pairs; empty when fewer than
// twelve characters remain. A pair that is not hexadecimal gives the byte 0.
QByteArray PaqueteWol(const QString &mac);

// Sends the packet to the address ("255.255.255.255" when empty) and port. Returns false when
// nothing was sent (no MAC, an address that is not one, a socket error); the caller decides
// whether to say so.
bool EnviarWOL(const QString &mac, const QString &direccion, quint16 puerto = 9);

} // namespace orv

#include <QList>
namespace orv {
class Database;

// One station to wake: its number, MAC (empty when none stored) and the address to send to
// (empty: broadcast).
struct DestinoWol {
    int npuesto = 0;
    QString mac;
    QString direccion;
};

// The PUESTOS rows to wake, in table order: the one station npuesto (> 0), or every station of
// the group idGrupo when that group exists with a name, else every station. In host mode
// (opciones.Host) the address is empty. Throws DbError.
QList<DestinoWol> DestinosWol(Database &db, int npuesto, int idGrupo);

} // namespace orv
