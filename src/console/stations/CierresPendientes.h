#pragma once
// The close of a session as a value, and the journal that keeps the closes not yet applied to the
// database on the local disk.
//
// A close is written to the journal (and synced to disk) before its transaction starts and removed
// only after that transaction committed, so a crash at any moment leaves it either applied or in
// the journal. Applying it is idempotent: its transaction stores the close's id in the station's
// row (puestos.desktop, a column no program reads) and a close whose id is already there is not
// applied again. Closes of one station are applied strictly in order, so the last applied id is
// enough to tell.
//
// Widget-free.
#include "shared/money/Money.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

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
    // A fresh id: base-36 milliseconds since the epoch and a counter, so ids sort by time.
    static QString nuevoId(std::int64_t msEpoch);
};

class DiarioCierres {
public:
    // folder: where the journal lives (made when missing); empty keeps nothing on disk.
    explicit DiarioCierres(QString folder = {}) : folder_(std::move(folder)) {}
    void setFolder(const QString &f) { folder_ = f; }
    QString folder() const { return folder_; }
    bool enDisco() const { return !folder_.isEmpty(); }

    // Writes the close and syncs it to disk; false (with error()) when it could not. Without
    // sincronizar the folder is left to a later sincronizarCarpeta(), which makes the rename
    // durable.
    bool guardar(const CierreSesion &c, bool sincronizar = true);
    // Removes it (synced unless told otherwise); false when it could not (it will be found again
    // and skipped).
    bool quitar(const QString &id, bool sincronizar = true);
    bool sincronizarCarpeta();
    // Every close kept, oldest first. Unreadable files are skipped and named in error(). A close
    // a crash left half written (never renamed into the journal, so never begun) is removed.
    QList<CierreSesion> cargar();
    QString error() const { return error_; }

private:
    QString ruta(const QString &id) const;
    QString folder_;
    QString error_;
};

} // namespace orv
