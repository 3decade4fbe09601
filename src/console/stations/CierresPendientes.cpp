#include "console/stations/CierresPendientes.h"
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

const QString Extension = QStringLiteral(".cierre");

QString base36(std::uint64_t v, int ancho)
{
    QString s = QString::number(v, 36).toUpper();
    if (s.size() < ancho)
        s.prepend(QString(ancho - s.size(), QLatin1Char('0')));
    return s.right(ancho);
}

// fsync of a file or a folder by path; errno text when it fails.
QString sincronizarRuta(const QString &path, bool carpeta)
{
    const int fd = ::open(QFile::encodeName(path).constData(), carpeta ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const int r = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    return r == 0 ? QString() : QString::fromLocal8Bit(std::strerror(e));
}

} // namespace

QByteArray CierreSesion::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("id")] = id;
    o[QStringLiteral("npuesto")] = npuesto;
    o[QStringLiteral("anterior")] = anterior;
    o[QStringLiteral("tarifa")] = tarifa;
    o[QStringLiteral("tipoTarifa")] = tipoTarifa;
    o[QStringLiteral("cuenta")] = cuenta;
    o[QStringLiteral("ticket")] = ticket;
    // Integers as text: JSON numbers are doubles.
    o[QStringLiteral("tiempo")] = QString::number(tiempo);
    o[QStringLiteral("segPrepago")] = QString::number(segPrepago);
    o[QStringLiteral("creditoTiempo")] = QString::number(creditoTiempo);
    o[QStringLiteral("segundosSesion")] = QString::number(segundosSesion);
    o[QStringLiteral("coste")] = QString::number(coste.raw());
    o[QStringLiteral("pagado")] = QString::number(pagado.raw());
    if (momentoLog != 0) {
        o[QStringLiteral("momentoLog")] = QString::number(momentoLog);
        o[QStringLiteral("operadorLog")] = operadorLog;
        o[QStringLiteral("segundosLog")] = QString::number(segundosLog);
        o[QStringLiteral("modoLog")] = modoLog;
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

CierreSesion CierreSesion::fromJson(const QByteArray &json)
{
    CierreSesion c;
    QJsonParseError err;
    const QJsonDocument d = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !d.isObject())
        return c;
    const QJsonObject o = d.object();
    auto entero = [&o](const char *k, bool *ok) {
        bool b = false;
        const qint64 v = o.value(QLatin1String(k)).toString().toLongLong(&b);
        *ok = *ok && b;
        return v;
    };
    bool ok = true;
    c.npuesto = o.value(QStringLiteral("npuesto")).toInt();
    c.anterior = o.value(QStringLiteral("anterior")).toInt();
    c.tarifa = o.value(QStringLiteral("tarifa")).toString();
    c.tipoTarifa = o.value(QStringLiteral("tipoTarifa")).toString();
    c.cuenta = o.value(QStringLiteral("cuenta")).toString();
    c.ticket = o.value(QStringLiteral("ticket")).toString();
    c.tiempo = entero("tiempo", &ok);
    c.segPrepago = entero("segPrepago", &ok);
    c.creditoTiempo = entero("creditoTiempo", &ok);
    c.segundosSesion = entero("segundosSesion", &ok);
    c.coste = Money::fromRaw(entero("coste", &ok));
    c.pagado = Money::fromRaw(entero("pagado", &ok));
    // Closes kept before the log line joined the journal have none.
    if (o.contains(QStringLiteral("momentoLog"))) {
        c.momentoLog = entero("momentoLog", &ok);
        c.operadorLog = o.value(QStringLiteral("operadorLog")).toString();
        c.segundosLog = entero("segundosLog", &ok);
        c.modoLog = o.value(QStringLiteral("modoLog")).toInt();
    }
    if (ok && (c.anterior == 1 || c.anterior == 2))
        c.id = o.value(QStringLiteral("id")).toString();
    return c;
}

QString CierreSesion::nuevoId(std::int64_t msEpoch)
{
    static std::uint64_t contador = 0;
    // 8 characters of milliseconds last until the year 2059; 4 of counter make ids unique within one.
    return base36(std::uint64_t(std::max<std::int64_t>(msEpoch, 0)), 8) + base36(contador++ % (36ull * 36 * 36 * 36), 4);
}

QString DiarioCierres::ruta(const QString &id) const
{
    return folder_ + QLatin1Char('/') + id + Extension;
}

bool DiarioCierres::guardar(const CierreSesion &c, bool sincronizar)
{
    error_.clear();
    if (folder_.isEmpty())
        return false;
    if (!QDir().mkpath(folder_)) {
        // The notice that shows it says what failed, in the operator's language: only the path here.
        error_ = QStringLiteral("\"%1\"").arg(folder_);
        return false;
    }
    // Written beside, synced, then renamed: the journal never holds half a close.
    const QString destino = ruta(c.id);
    const QString tmp = destino + QStringLiteral(".tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = QStringLiteral("\"%1\": %2").arg(tmp, f.errorString());
        return false;
    }
    const QByteArray bytes = c.toJson();
    const bool escrito = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    const QString motivo = f.errorString();
    f.close();
    if (!escrito) {
        error_ = QStringLiteral("\"%1\": %2").arg(tmp, motivo);
        QFile::remove(tmp);
        return false;
    }
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(destino).constData()) != 0) {
        error_ = QStringLiteral("\"%1\": %2").arg(destino, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(tmp);
        return false;
    }
    return !sincronizar || sincronizarCarpeta();
}

bool DiarioCierres::sincronizarCarpeta()
{
    error_.clear();
    if (folder_.isEmpty())
        return true;
    const QString e = sincronizarRuta(folder_, true);
    if (!e.isEmpty()) {
        error_ = QStringLiteral("\"%1\": %2").arg(folder_, e);
        return false;
    }
    return true;
}

bool DiarioCierres::quitar(const QString &id, bool sincronizar)
{
    error_.clear();
    if (folder_.isEmpty())
        return true;
    const QString r = ruta(id);
    if (QFile::exists(r) && !QFile::remove(r)) {
        error_ = QStringLiteral("\"%1\"").arg(r);
        return false;
    }
    if (sincronizar)
        sincronizarRuta(folder_, true);
    return true;
}

QList<CierreSesion> DiarioCierres::cargar()
{
    error_.clear();
    QList<CierreSesion> out;
    if (folder_.isEmpty())
        return out;
    QDir dir(folder_);
    for (const QString &n : dir.entryList({QStringLiteral("*") + Extension + QStringLiteral(".tmp")}, QDir::Files))
        QFile::remove(dir.filePath(n));
    // Ids sort by time, so the names do too.
    const QStringList nombres = dir.entryList({QStringLiteral("*") + Extension}, QDir::Files, QDir::Name);
    QStringList malos;
    for (const QString &n : nombres) {
        QFile f(dir.filePath(n));
        CierreSesion c;
        if (f.open(QIODevice::ReadOnly))
            c = CierreSesion::fromJson(f.read(64 * 1024));
        if (c.id.isEmpty() || c.id + Extension != n)
            malos << dir.filePath(n);
        else
            out << c;
    }
    if (!malos.isEmpty())
        error_ = malos.join(QStringLiteral(", "));
    return out;
}

} // namespace orv
