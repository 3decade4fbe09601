#pragma once
// A ticket printer set to a file path receives the raw slips there: what it received, read as
// the single-byte text the console sends, and the file removed so the next slip stands alone.
#include <QFile>
#include <QString>

namespace orvtest {

inline QString leerImpreso(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString s = QString::fromLatin1(f.readAll());
    f.close();
    f.remove();
    return s;
}

} // namespace orvtest
