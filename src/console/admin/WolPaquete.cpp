/*
 * Builds and sends wake-on-LAN packets and picks the PUESTOS rows they go to. PaqueteWol makes the
 * bytes and EnviarWOL sends them in one datagram, while DestinosWol reads the stations, MACs and
 * addresses a caller passes on to EnviarWOL.
 */
#include "console/admin/WolPaquete.h"
#include <QHostAddress>
#include <QUdpSocket>

namespace orv {

QByteArray PaqueteWol(const QString &mac)
{
    QString limpio = mac;
    limpio.remove(QLatin1Char('-'));
    limpio.remove(QLatin1Char(':'));
    // Only the first twelve characters left after stripping are read. For example
    // "AA-BB-CC-DD-EE-FF" gives "AABBCCDDEEFF" and the bytes AA, BB, CC, DD, EE, FF; any extra
    // characters are ignored.
    if (limpio.size() < 12)
        return {};
    QByteArray bytes(6, '\0');
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = limpio.mid(i * 2, 2).toUInt(&ok, 16);
        bytes[i] = ok ? char(v) : '\0';
    }
    // Six 0xFF bytes, then sixteen copies of the six MAC bytes: 6 + 96 = 102 bytes.
    QByteArray paquete(6, char(0xFF));
    paquete.reserve(102);
    for (int i = 0; i < 16; ++i)
        paquete.append(bytes);
    return paquete;
}

bool EnviarWOL(const QString &mac, const QString &direccion, quint16 puerto)
{
    const QByteArray paquete = PaqueteWol(mac);
    if (paquete.isEmpty())
        return false;
    const QHostAddress destino(direccion.isEmpty() ? QStringLiteral("255.255.255.255") : direccion.trimmed());
    if (destino.isNull())
        return false;
    QUdpSocket s;
    const qint64 n = s.writeDatagram(paquete, destino, puerto);
    // A partial write counts as failure, and so does the -1 the socket returns on error.
    return n == paquete.size();
}

} // namespace orv

#include <QSqlRecord>
#include "shared/db/Database.h"
#include "shared/options/Options.h"

namespace orv {

QList<DestinoWol> DestinosWol(Database &db, int npuesto, int idGrupo)
{
    const bool host = loadOptions(db, {QStringLiteral("Host")}).Host;
    bool porGrupo = false;
    // A group filters only when no single station is asked for and its row has a non-empty name; a
    // missing or unnamed group falls back to every station.
    if (npuesto <= 0 && idGrupo > 0) {
        Query q = db.query(QStringLiteral("SELECT Nombre FROM Grupos WHERE ID = ?"));
        q.bind(idGrupo).exec();
        porGrupo = q.next() && !q.value(0).toString().isEmpty();
    }
    QString sql = QStringLiteral("SELECT npuesto, mac, ip FROM puestos");
    if (npuesto > 0)
        sql += QStringLiteral(" WHERE npuesto = ?");
    else if (porGrupo)
        sql += QStringLiteral(" WHERE grupo = ?");
    sql += QStringLiteral(" ORDER BY npuesto");
    Query q = db.query(sql);
    // The bind follows the same choice as the WHERE clause, so the number of placeholders and
    // bound values always match.
    if (npuesto > 0)
        q.bind(npuesto);
    else if (porGrupo)
        q.bind(idGrupo);
    q.exec();
    QList<DestinoWol> r;
    while (q.next()) {
        DestinoWol d;
        d.npuesto = q.value(0).toInt();
        d.mac = q.value(1).isNull() ? QString() : q.value(1).toString().trimmed();
        // The ternary's condition is (host || NULL ip). In host mode, or with no stored IP, the
        // address is empty, which EnviarWOL turns into a broadcast.
        d.direccion = host || q.value(2).isNull() ? QString() : q.value(2).toString().trimmed();
        r.append(d);
        if (npuesto > 0)
            break;
    }
    return r;
}

} // namespace orv
