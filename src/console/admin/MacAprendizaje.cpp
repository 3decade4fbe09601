/*
 * Finds the stations' MAC addresses and stores them. MacEnTablaVecinos parses the text of a
 * neighbour table, and ResolutorMacSistema reads that table, probing the station when its entry is
 * missing. AprendizajeMac walks the station list, resolves each row's address and writes
 * PUESTOS.mac. TrabajoMac runs that walk on a QThread it creates, with a Database opened inside
 * the thread, and forwards the worker's signals to its own over queued connections. Every restart
 * and the destructor go through soltar, which cancels the worker, cuts it off from this object,
 * and then deletes a finished thread at once or lets a running one free itself when it finishes.
 */
#include "console/admin/MacAprendizaje.h"
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QThread>
#include <QUdpSocket>
#include "shared/db/MensajesBD.h"

namespace orv {

QString MacEnTablaVecinos(const QString &tabla, const QString &ip)
{
    const QStringList lineas = tabla.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lineas.size(); ++i) {   // the first line is the header
        // After simplified(), column 0 is the IP, column 2 the flags in hexadecimal and column 3
        // the hardware address. A line with fewer than four columns, or with another IP, is passed
        // over, so the first complete match wins.
        const QStringList c = lineas[i].simplified().split(QLatin1Char(' '));
        if (c.size() < 4 || c[0] != ip)
            continue;
        bool ok = false;
        const int flags = c[2].toInt(&ok, 16);
        if (!ok || (flags & 0x2) == 0)   // not complete
            continue;
        // For example "aa:bb:cc:00:11:22" becomes "AA-BB-CC-00-11-22"; a text that does not split
        // into six colon-separated parts is skipped.
        QString mac = c[3].toUpper();
        const QStringList partes = mac.split(QLatin1Char(':'));
        if (partes.size() != 6)
            continue;
        mac = partes.join(QLatin1Char('-'));
        if (mac == QLatin1String("00-00-00-00-00-00"))
            continue;
        return mac;
    }
    return QString();
}

QString ResolutorMacSistema::direccionDeHost(const QString &host)
{
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return QString();
}

QString ResolutorMacSistema::macDeDireccion(const QString &ip)
{
    // Anything that does not parse as IPv4, a host name included, gives an empty result without
    // reading the table or touching the network.
    const QHostAddress a(ip);
    if (a.isNull() || a.protocol() != QAbstractSocket::IPv4Protocol)
        return QString();
    auto leer = [this, &ip] {
        QFile f(tabla_);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return MacEnTablaVecinos(QString::fromLatin1(f.readAll()), ip);
    };
    // When the first read already finds the entry, it returns at once, so the probe and its wait
    // (esperaMs_, 300 ms by default) are paid only for stations the kernel does not know yet.
    QString mac = leer();
    if (!mac.isEmpty())
        return mac;
    // An empty datagram to the discard port makes the kernel resolve the station's address.
    {
        // The socket lives only inside this block, so it is closed before the sleep. The read
        // after the wait is the final answer, and it is empty when the station did not answer in
        // time.
        QUdpSocket s;
        s.writeDatagram(QByteArray(), a, 9);
    }
    QThread::msleep(static_cast<unsigned long>(esperaMs_));
    return leer();
}

void AprendizajeMac::ejecutar(Database &db, const QList<int> &puestos, bool porHost, bool unPuesto)
{
    emit linea({textos_.habilitando, false});
    try {
        // Cancellation is checked only here, between stations, so a cancel takes effect after the
        // current look-up and its UPDATE.
        for (int n : puestos) {
            if (cancelado_)
                break;
            Query q = db.query(QStringLiteral("SELECT npuesto, ip, host FROM puestos WHERE npuesto = ?"));
            q.bind(n).exec();
            if (!q.next())
                continue;   // a station listed without its row is skipped
            const QString numero = QString::number(n);
            emit linea({textos_.puesto + QLatin1Char(' ') + numero, false});
            QString mac;
            if (porHost) {
                // In host mode the stored IP column is ignored; the host name is resolved on every
                // pass, and a name with no IPv4 address gives a failure line.
                const QString host = q.value(2).toString().trimmed();
                if (!host.isEmpty()) {
                    const QString ip = resolutor_.direccionDeHost(host);
                    if (!ip.isEmpty())
                        mac = resolutor_.macDeDireccion(ip).toUpper();
                }
            } else {
                const QString ip = q.value(1).toString().trimmed();
                if (!ip.isEmpty())
                    mac = resolutor_.macDeDireccion(ip).toUpper();
            }
            // In one-station mode the result line ends with the number and "...", e.g. " 7...";
            // for a list the number already appears in the station's root line.
            const QString tras = unPuesto ? QLatin1Char(' ') + numero + QStringLiteral("...") : QString();
            // The all-zero check is repeated here because a resolver other than the table parser
            // may return that value. Only a real MAC is written, and a failure leaves the stored
            // column as it was.
            if (!mac.isEmpty() && mac != QLatin1String("00-00-00-00-00-00")) {
                db.exec(QStringLiteral("UPDATE puestos SET mac = ? WHERE npuesto = ?"), {mac, n});
                emit macAprendida(n, mac);
                emit linea({textos_.success + tras, true});
            } else {
                emit linea({textos_.fail + tras, true});
            }
        }
    } catch (const DbError &e) {
        emit linea({mensajeBD(e), true});
    }
    emit linea({textos_.fin, false});
    emit terminado();
}

TrabajoMac::TrabajoMac(ConnectionParams params, std::shared_ptr<ResolutorMac> resolutor, TextosMac textos,
                       QObject *parent)
    : QObject(parent), params_(std::move(params)), resolutor_(std::move(resolutor)), textos_(std::move(textos))
{
    // The registration lets LineaMac travel through the queued connections set up in iniciar.
    qRegisterMetaType<orv::LineaMac>();
}

TrabajoMac::~TrabajoMac()
{
    soltar();
}

void TrabajoMac::soltar()
{
    cancelar();
    if (!hilo_)
        return;
    // Disconnecting first means any signal the worker still emits after this point reaches no slot
    // of this object.
    if (trabajo_)
        trabajo_->disconnect(this);
    if (hilo_->isFinished()) {
        delete hilo_;
        delete trabajo_;
    } else {
        // A look-up in progress is not waited for: the worker stops after it on its own and
        // frees itself then, so the console's timers and station lines never stand still.
        AprendizajeMac *t = trabajo_;
        QThread *h = hilo_;
        QObject::connect(h, &QThread::finished, h, [t, h] {
            delete t;
            h->deleteLater();
        });
    }
    hilo_ = nullptr;
    trabajo_ = nullptr;
}

void TrabajoMac::iniciar(const QList<int> &puestos, bool porHost, bool unPuesto)
{
    // A running pass is left alone; only a stopped one is replaced, and soltar frees it first.
    if (enMarcha())
        return;
    soltar();
    trabajo_ = new AprendizajeMac(*resolutor_, textos_);
    // The connections are queued because the signals are emitted on the new thread while this
    // object lives in the caller's thread.
    connect(trabajo_, &AprendizajeMac::linea, this, &TrabajoMac::linea, Qt::QueuedConnection);
    connect(trabajo_, &AprendizajeMac::macAprendida, this, &TrabajoMac::macAprendida, Qt::QueuedConnection);
    connect(trabajo_, &AprendizajeMac::terminado, this, &TrabajoMac::terminado, Qt::QueuedConnection);
    AprendizajeMac *t = trabajo_;
    const ConnectionParams params = params_;
    // The lambda holds its own copy of the parameters and a share of the resolver, so the resolver
    // stays alive for the thread even if this object is destroyed first.
    std::shared_ptr<ResolutorMac> guardado = resolutor_;
    hilo_ = QThread::create([t, params, puestos, porHost, unPuesto, guardado] {
        // Its own connection: the main thread's timers keep using theirs meanwhile.
        std::unique_ptr<Database> db;
        try {
            db = Database::open(params);
        } catch (const DbError &e) {
            // When the connection cannot be opened, the pass ends with the error line and
            // terminado but without the closing text line.
            emit t->linea({mensajeBD(e), false});
            emit t->terminado();
            return;
        }
        t->ejecutar(*db, puestos, porHost, unPuesto);
    });
    hilo_->start();
}

void TrabajoMac::cancelar()
{
    if (trabajo_)
        trabajo_->cancelar();
}

bool TrabajoMac::enMarcha() const
{
    return hilo_ && hilo_->isRunning();
}

bool TrabajoMac::esperar(int ms)
{
    // True when there is no thread, or when it finished within ms milliseconds.
    return !hilo_ || hilo_->wait(QDeadlineTimer(ms));
}

} // namespace orv
