/*
 * Finds the first help file that exists under the programs' folder and asks the desktop to open
 * it. It returns empty on success, or the operator's message when no file exists or opening fails.
 */
#include "platform/ProgramHelp.h"

#include "platform/ProgramPaths.h"
#include "platform/Translator.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace orv::ProgramHelp {

QString open(const QString &topic, const Translator &tr)
{
    QStringList candidates;
    if (!topic.isEmpty())
        candidates << QStringLiteral("help/") + topic << QStringLiteral("help/qv_2008_help/") + topic;
    candidates << QStringLiteral("help/qv_2008_help.chm");
    for (const QString &c : candidates) {
        const QString path = ProgramPaths::resolve(c);
        if (!QFileInfo(path).isFile())
            continue;
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            return {};
        // An existing file that fails to open ends the search, so later candidates are not tried.
        return tr.str(QStringLiteral("NoAbreAyuda"), QStringLiteral("No se ha podido abrir la ayuda:")) + u' ' + path;
    }
    return tr.str(QStringLiteral("NoAyuda"),
                  QStringLiteral("No hay ayuda instalada: falta help/qv_2008_help.chm en la carpeta de los programas."));
}

} // namespace orv::ProgramHelp
