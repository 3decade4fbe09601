/*
 * Keeps each open notice as a list of texts per kind, and signals the window to open, refresh or
 * close it. When the operator closes a notice, only its kind is forgotten, so the next text of
 * that kind opens it anew.
 */
#include "console/core/AvisosConsola.h"

namespace orv {

QString AvisosConsola::texto(TextoAviso t) const
{
    const QString espanol = QString::fromUtf8(ClaveDeAviso(t).espanol);
    // An unset translator or an empty translation falls back to the Spanish text.
    const QString r = traductor_ ? traductor_(QString::fromLatin1(ClaveDeAviso(t).clave), espanol) : QString();
    return PlantillaAviso(r.isEmpty() ? espanol : r);
}

void AvisosConsola::avisar(const QString &tipo, const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return;
    const bool nuevo = !abiertos_.contains(tipo);
    QStringList &lista = abiertos_[tipo];
    // A text already in the open notice changes nothing and emits nothing.
    if (!nuevo && lista.contains(t))
        return;
    lista.removeAll(t);
    lista << t;
    // The ninth text pushes out the oldest.
    while (lista.size() > MaxTextos)
        lista.removeFirst();
    if (nuevo) {
        ++aperturas_;
        if (!tipos_.contains(tipo))
            tipos_ << tipo;
    }
    emit mostrar(tipo, lista.join(QStringLiteral("\n\n")), nuevo);
}

void AvisosConsola::retirar(const QString &tipo, const QString &texto)
{
    const auto it = abiertos_.find(tipo);
    if (it == abiertos_.end() || it->removeAll(texto.trimmed()) == 0)
        return;
    if (it->isEmpty()) {
        abiertos_.erase(it);
        emit cerrar(tipo);
        return;
    }
    emit mostrar(tipo, it->join(QStringLiteral("\n\n")), false);
}

void AvisosConsola::descartar(const QString &tipo)
{
    // No signal is sent, as the window already closed the notice.
    abiertos_.remove(tipo);
}

} // namespace orv
