/*
 * Keeps the journal of closes and station rows on disk until the database takes them. Ids are
 * 12-character base-36 texts built from milliseconds and a counter; one process-wide value behind
 * a mutex keeps new ids ahead of every id made or seen. Each entry is stored as compact JSON with
 * integers as text, in a file named by its id plus an extension. Writes go to a temporary file
 * beside the target, which is fsynced and then renamed over it. Reading removes temporary
 * leftovers, hands entries over in name order, and accepts an entry only when the id inside it
 * matches its file name.
 */
#include "console/stations/CierresPendientes.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace orv {

namespace {

// A fixed width makes text order match number order. Since 36^12 (about 4.7e18) is below the int64
// limit, every 12-character id parses.
constexpr int AnchoId = 12;

// fsync of a file or a folder by path; errno text when it fails.
QString sincronizarRuta(const QString &path, bool carpeta)
{
    // A folder is opened with O_DIRECTORY so that fsync makes the renames and unlinks inside it
    // durable.
    const int fd = ::open(QFile::encodeName(path).constData(), carpeta ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const int r = ::fsync(fd);
    // errno is saved before close, which may overwrite it.
    const int e = errno;
    ::close(fd);
    return r == 0 ? QString() : QString::fromLocal8Bit(std::strerror(e));
}

// An id as its number: milliseconds × 36^4 + counter. -1 when the text is no id.
std::int64_t valorId(const QString &id)
{
    if (id.size() != AnchoId)
        return -1;
    // Only ASCII digits and letters pass, so a sign or any other character the base-36 parse might
    // accept is rejected first.
    for (QChar c : id)
        if (!c.isDigit() && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && !(c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return -1;
    bool ok = false;
    const std::int64_t v = id.toLongLong(&ok, 36);
    return ok ? v : -1;
}

// Holds the last id value made or seen in this process, shared by nuevo and noAntesDe under m. It
// is -1 until the first one.
struct Ultimo {
    std::mutex m;
    std::int64_t valor = -1;
};
Ultimo &ultimo()
{
    // As a function-local static, it is built on first use, and that construction is thread-safe.
    static Ultimo u;
    return u;
}

} // namespace

namespace IdDiario {

QString nuevo(std::int64_t msEpoch)
{
    // 36^4 ids per millisecond; 12 base-36 characters last until the year 2059.
    constexpr std::int64_t PorMs = 36LL * 36 * 36 * 36;
    Ultimo &u = ultimo();
    std::lock_guard<std::mutex> l(u.m);
    // PorMs is 1679616. At ms 1000 the base is 1679616000; if the last value was 1679616005 from
    // the same millisecond, the result is 1679616006. A clock set back gives a smaller base, so
    // the last value + 1 wins. A negative time counts as 0.
    u.valor = std::max(std::max<std::int64_t>(msEpoch, 0) * PorMs, u.valor + 1);
    QString s = QString::number(u.valor, 36).toUpper();
    // Zero-padding to 12 keeps shorter values sorting before longer ones as texts.
    if (s.size() < AnchoId)
        s.prepend(QString(AnchoId - s.size(), QLatin1Char('0')));
    return s;
}

void noAntesDe(const QString &id)
{
    // A text that is no id gives -1, which the max below leaves without effect.
    const std::int64_t v = valorId(id);
    Ultimo &u = ultimo();
    std::lock_guard<std::mutex> l(u.m);
    u.valor = std::max(u.valor, v);
}

bool valido(const QString &texto)
{
    return valorId(texto) >= 0;
}

bool tomada(const QString &id, const QString &marca)
{
    // A mark that is no id means nothing is taken. An id that is no id gives -1, so it counts as
    // taken whenever the mark is valid.
    const std::int64_t m = valorId(marca);
    return m >= 0 && valorId(id) <= m;
}

} // namespace IdDiario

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
    // The log fields are written only for a close that owes a log line; fromJson reads them only
    // when momentoLog is present.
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
    // Parses an integer stored as text. A missing key or bad text clears ok, and the id is then
    // withheld below.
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
    // The id is kept only when every integer parsed and the ended state is 1 or 2. Otherwise the
    // empty id marks the text as no close, and cargar rejects it.
    if (ok && (c.anterior == 1 || c.anterior == 2))
        c.id = o.value(QStringLiteral("id")).toString();
    return c;
}

QByteArray FilaPendiente::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("id")] = id;
    o[QStringLiteral("npuesto")] = npuesto;
    o[QStringLiteral("fila")] = QJsonArray::fromVariantList(valores);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

FilaPendiente FilaPendiente::fromJson(const QByteArray &json)
{
    FilaPendiente f;
    QJsonParseError err;
    const QJsonDocument d = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !d.isObject())
        return f;
    const QJsonObject o = d.object();
    // Without a row array and a numeric station, the empty id marks the text as no row.
    if (!o.value(QStringLiteral("fila")).isArray() || !o.value(QStringLiteral("npuesto")).isDouble())
        return f;
    f.npuesto = o.value(QStringLiteral("npuesto")).toInt();
    // JSON keeps numbers as doubles: the whole ones go back to integers.
    for (const QVariant &v : o.value(QStringLiteral("fila")).toArray().toVariantList())
        f.valores << (v.typeId() == QMetaType::Double && v.toDouble() == double(qint64(v.toDouble()))
                          ? QVariant(qlonglong(v.toDouble()))
                          : v);
    f.id = o.value(QStringLiteral("id")).toString();
    return f;
}

bool DiarioCierres::guardar(const CierreSesion &c, bool sincronizar)
{
    // The file name carries the id, which cargar compares against the id inside the file.
    return escribir(folder_ + QLatin1Char('/') + c.id + ExtensionCierre, c.toJson(), sincronizar);
}

bool DiarioCierres::guardar(const FilaPendiente &f, bool sincronizar)
{
    return escribir(folder_ + QLatin1Char('/') + f.id + ExtensionFila, f.toJson(), sincronizar);
}

bool DiarioCierres::escribir(const QString &destino, const QByteArray &bytes, bool sincronizar)
{
    error_.clear();
    // Without a folder, nothing is written and the result is false.
    if (folder_.isEmpty())
        return false;
    if (!QDir().mkpath(folder_)) {
        // The notice that shows it says what failed, in the operator's language: only the path here.
        error_ = QStringLiteral("\"%1\"").arg(folder_);
        return false;
    }
    // Written beside, synced, then renamed: the journal never holds half an entry.
    const QString tmp = destino + QStringLiteral(".tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = QStringLiteral("\"%1\": %2").arg(tmp, f.errorString());
        return false;
    }
    // The write, the flush and the fsync must all succeed. The error text is taken before close.
    const bool escrito = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    const QString motivo = f.errorString();
    f.close();
    if (!escrito) {
        error_ = QStringLiteral("\"%1\": %2").arg(tmp, motivo);
        QFile::remove(tmp);
        return false;
    }
    // rename replaces an existing entry of the same id in one step.
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(destino).constData()) != 0) {
        error_ = QStringLiteral("\"%1\": %2").arg(destino, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(tmp);
        return false;
    }
    // Without sincronizar, the rename is durable only after a later sincronizarCarpeta.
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
    // One id may be a close or a row, so both names are tried; a missing file is not an error.
    for (const QString &extension : {ExtensionCierre, ExtensionFila}) {
        const QString r = folder_ + QLatin1Char('/') + id + extension;
        if (QFile::exists(r) && !QFile::remove(r)) {
            error_ = QStringLiteral("\"%1\"").arg(r);
            return false;
        }
    }
    // Here the folder sync's result does not change the return value.
    if (sincronizar)
        sincronizarRuta(folder_, true);
    return true;
}

void DiarioCierres::leer(const QString &extension, const std::function<bool(const QString &, const QByteArray &)> &leer)
{
    if (folder_.isEmpty())
        return;
    QDir dir(folder_);
    // A temporary file was never renamed into the journal, so it was never an entry and is
    // dropped.
    for (const QString &n : dir.entryList({QStringLiteral("*") + extension + QStringLiteral(".tmp")}, QDir::Files))
        QFile::remove(dir.filePath(n));
    // Ids sort in the order the entries were made, so the names do too.
    const QStringList nombres = dir.entryList({QStringLiteral("*") + extension}, QDir::Files, QDir::Name);
    QStringList malos;
    for (const QString &n : nombres) {
        QFile f(dir.filePath(n));
        const QString id = n.chopped(extension.size());
        // At most 64 KiB is read. A longer entry arrives cut short, fails to parse, and is named
        // as unreadable.
        if (!f.open(QIODevice::ReadOnly) || !leer(id, f.read(64 * 1024)))
            malos << dir.filePath(n);
    }
    if (!malos.isEmpty())
        error_ = (error_.isEmpty() ? QString() : error_ + QStringLiteral(", ")) + malos.join(QStringLiteral(", "));
}

QList<CierreSesion> DiarioCierres::cargar()
{
    error_.clear();
    QList<CierreSesion> out;
    leer(ExtensionCierre, [&out](const QString &id, const QByteArray &bytes) {
        const CierreSesion c = CierreSesion::fromJson(bytes);
        // A file whose inner id differs from its name is treated as unreadable.
        if (c.id.isEmpty() || c.id != id)
            return false;
        out << c;
        return true;
    });
    return out;
}

QList<FilaPendiente> DiarioCierres::cargarFilas()
{
    error_.clear();
    QList<FilaPendiente> out;
    leer(ExtensionFila, [&out](const QString &id, const QByteArray &bytes) {
        const FilaPendiente f = FilaPendiente::fromJson(bytes);
        if (f.id.isEmpty() || f.id != id)
            return false;
        out << f;
        return true;
    });
    return out;
}

} // namespace orv
