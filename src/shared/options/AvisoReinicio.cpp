/*
 * Keeps, under one section and key of the INI file, the moment a start-time setting was saved, and
 * tells a console whether that moment is later than its own start.
 */
#include "shared/options/AvisoReinicio.h"
#include "platform/IniFile.h"
#include <QFileInfo>

namespace orv {

namespace {
const QString Seccion = QStringLiteral("Parametros");
const QString Clave = QStringLiteral("CambiosSinAplicar");
}

void AvisoReinicio::marcar(const QDateTime &ahora) const
{
    IniFile(ini_).writeString(Seccion, Clave, ahora.toString(Qt::ISODateWithMs));
}

QDateTime AvisoReinicio::marcado() const
{
    return QDateTime::fromString(IniFile(ini_).readString(Seccion, Clave, QString()).trimmed(), Qt::ISODateWithMs);
}

bool AvisoReinicio::pendiente(const QDateTime &inicioConsola)
{
    const QDateTime cambio = QFileInfo(ini_).lastModified();
    // The file's modification time decides when to read it again, so polling costs one stat until
    // someone writes the file.
    if (cambio != leidoDe_) {
        leidoDe_ = cambio;
        marca_ = marcado();
    }
    return marca_.isValid() && inicioConsola.isValid() && marca_ > inicioConsola;
}

} // namespace orv
