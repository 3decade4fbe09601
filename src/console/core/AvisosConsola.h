#pragma once
// Notices for the operator from the work that must never wait for one (the station timer, the
// autosave, the station lines, the database's coming and going). Each kind of notice is shown
// once, without a modal loop: while it is open, new texts of that kind are added to it instead of
// opening another; once the operator closed it, the next text of that kind opens it again. A text
// that no longer holds is taken out again, and a notice left empty closes.
//
// Widget-free: the main window draws the notices (ui/VentanaAvisos).
#include "console/core/TextosAvisos.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

class AvisosConsola : public QObject {
    Q_OBJECT
public:
    // The kinds the console uses.
    static inline const QString Cierres = QStringLiteral("cierres");       // closes refused, the journal
    static inline const QString Registro = QStringLiteral("registro");     // the daily station log
    static inline const QString Guardado = QStringLiteral("guardado");     // the autosave
    static inline const QString Puestos = QStringLiteral("puestos");       // station lines and their limits
    static inline const QString BaseDatos = QStringLiteral("basedatos");   // the database at start
    static inline const QString Errores = QStringLiteral("errores");       // errors no handler caught
    static inline const QString Cobros = QStringLiteral("cobros");         // sessions that ended owing money

    // The texts kept per open notice (the oldest go first).
    static constexpr int MaxTextos = 8;

    explicit AvisosConsola(QObject *parent = nullptr) : QObject(parent) {}
    // The main window's language (key, Spanish text -> text); unset, the texts are Spanish.
    void setTraductor(std::function<QString(const QString &clave, const QString &espanol)> f) { traductor_ = std::move(f); }
    // A notice text in the console's language.
    QString texto(TextoAviso t) const;
    void avisar(const QString &tipo, const QString &texto);
    // A text that no longer holds leaves its notice; a notice left without texts is closed.
    void retirar(const QString &tipo, const QString &texto);
    // The operator closed the notice of that kind.
    void descartar(const QString &tipo);
    bool abierto(const QString &tipo) const { return abiertos_.contains(tipo); }
    QStringList textos(const QString &tipo) const { return abiertos_.value(tipo); }
    // Every kind opened so far, in order, and how many times a notice was opened (tests).
    QStringList tipos() const { return tipos_; }
    int aperturas() const { return aperturas_; }

signals:
    // Open (nuevo) or refresh the notice of that kind with its texts joined.
    void mostrar(const QString &tipo, const QString &texto, bool nuevo);
    // Close the notice of that kind: nothing is left in it.
    void cerrar(const QString &tipo);

private:
    std::function<QString(const QString &, const QString &)> traductor_;
    QHash<QString, QStringList> abiertos_;
    QStringList tipos_;
    int aperturas_ = 0;
};

} // namespace orv
