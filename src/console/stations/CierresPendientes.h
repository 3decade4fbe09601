#pragma once
// The journal on the local disk of what money depends on and the database has not taken yet: the
// close of a session, and a station's row while the database refuses it (a session begun, stopped
// or moved while another program holds the database).
//
// A close is written to the journal (and synced to disk) before its transaction starts and removed
// only after that transaction committed, so a crash at any moment leaves it either applied or in
// the journal. A station's row is written when the database refuses it and removed once the
// database took that row or a later one.
//
// Every entry has an id that sorts by the order the entries were made (nuevoId never goes back,
// whatever the clock does). The transaction that takes entries of a station stores the id of the
// last one it took in the station's row (puestos.desktop, a column no program reads), and a
// station's entries are taken strictly in order: an entry whose id is not after that mark is in
// the database already, and is never applied again (tomada).
//
// Widget-free.
#include "shared/money/Money.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>

namespace orv {

struct CierreSesion {
    QString id;                 // unique, time-ordered, at most 12 characters
    int npuesto = 0;
    int anterior = 0;           // the state that ended: 1 counter, 2 prepaid
    QString tarifa, tipoTarifa, cuenta, ticket;
    std::int64_t tiempo = 0;           // ms
    std::int64_t segPrepago = 0;       // s
    std::int64_t creditoTiempo = 0;    // s
    std::int64_t segundosSesion = 0;   // s
    Money coste, pagado;
    // The daily log's "session ended" line the close owes: written once, at the close's moment
    // and by the operator of then, also when the close is taken up again after a crash.
    // momentoLog 0: no line (a paused session wrote its own when the pause began).
    std::int64_t momentoLog = 0;       // ms since the epoch
    QString operadorLog;
    std::int64_t segundosLog = 0;
    int modoLog = 0;

    QByteArray toJson() const;
    // Empty id when the text is not a close.
    static CierreSesion fromJson(const QByteArray &json);
};

// Ids of the journal's entries: 12 characters, base-36 milliseconds since the epoch and a counter,
// compared as texts.
namespace IdDiario {
// A fresh id, after every id made or seen (noAntesDe) in this process: a clock set back does not
// make a later entry look earlier.
QString nuevo(std::int64_t msEpoch);
// Ids made from now on come after this one (an id found on disk or in the database at start).
void noAntesDe(const QString &id);
// The text has the form of an id (a station's mark never written holds none).
bool valido(const QString &texto);
// The entry is in the database already: its id is not after the station's mark.
bool tomada(const QString &id, const QString &marca);
} // namespace IdDiario

// A station's row as StationModel::valoresFila gives it, kept until the database takes it.
struct FilaPendiente {
    QString id;
    int npuesto = 0;
    QVariantList valores;

    QByteArray toJson() const;
    // Empty id when the text is not such a row.
    static FilaPendiente fromJson(const QByteArray &json);
};

class DiarioCierres {
public:
    // folder: where the journal lives (made when missing); empty keeps nothing on disk.
    explicit DiarioCierres(QString folder = {}) : folder_(std::move(folder)) {}
    void setFolder(const QString &f) { folder_ = f; }
    QString folder() const { return folder_; }
    bool enDisco() const { return !folder_.isEmpty(); }

    // Writes the close (or the row) and syncs it to disk; false (with error()) when it could not.
    // Without sincronizar the folder is left to a later sincronizarCarpeta(), which makes the
    // rename durable.
    bool guardar(const CierreSesion &c, bool sincronizar = true);
    bool guardar(const FilaPendiente &f, bool sincronizar = true);
    // Removes the entry with that id (synced unless told otherwise); false when it could not (it
    // will be found again and skipped).
    bool quitar(const QString &id, bool sincronizar = true);
    bool sincronizarCarpeta();
    // Every close kept, oldest first. Unreadable files are skipped and named in error(). An entry
    // a crash left half written (never renamed into the journal, so never begun) is removed.
    QList<CierreSesion> cargar();
    // Every station row kept, oldest first; unreadable ones as in cargar().
    QList<FilaPendiente> cargarFilas();
    QString error() const { return error_; }

    static inline const QString ExtensionCierre = QStringLiteral(".cierre");
    static inline const QString ExtensionFila = QStringLiteral(".puesto");

private:
    bool escribir(const QString &destino, const QByteArray &bytes, bool sincronizar);
    // The readable entries of one kind, in id order, each handed to leer (false: unreadable).
    void leer(const QString &extension, const std::function<bool(const QString &id, const QByteArray &)> &leer);
    QString folder_;
    QString error_;
};

} // namespace orv
