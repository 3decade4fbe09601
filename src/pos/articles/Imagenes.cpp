/*
 * Turns an article's or family's stored picture path into a file and loads it as a pixmap scaled
 * to fit a size. archivo() normalises separators and resolves relative paths with ProgramPaths.
 * Both cargar() and motivo() open the file through abrir(), which checks that the file exists and
 * that Qt can read it judging by its content. cargar() keeps decoded pictures in QPixmapCache, and
 * motivo() gives a Spanish message for why a picture fails.
 */
#include "pos/articles/Imagenes.h"
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>
#include "platform/ProgramPaths.h"

namespace orv::imagenes {

QString archivo(const QString &img)
{
    const QString t = img.trimmed();
    if (t.isEmpty())
        return {};
    // Backslashes become '/', so a stored "imgs\a.png" is resolved as "imgs/a.png".
    const QString nativo = QDir::fromNativeSeparators(t);
    return QDir::isAbsolutePath(nativo) ? nativo : ProgramPaths::resolve(nativo);
}

namespace {

// The reader of a picture file, its format told by its content and not by its name.
bool abrir(const QString &file, QImageReader &r, QString *porque)
{
    const QFileInfo fi(file);
    if (!fi.isFile()) {
        if (porque)
            *porque = QStringLiteral("No se encuentra el archivo.");
        return false;
    }
    r.setFileName(file);
    // The format is judged from the bytes, so a picture with the wrong extension still loads.
    r.setDecideFormatFromContent(true);
    if (!r.canRead()) {
        // The message is written only when the caller asks for one.
        if (porque)
            *porque = QStringLiteral("El archivo no es una imagen.");
        return false;
    }
    return true;
}

} // namespace

QPixmap cargar(const QString &img, const QSize &max)
{
    const QString file = archivo(img);
    if (file.isEmpty() || max.isEmpty())
        return {};
    const QFileInfo fi(file);
    // The key includes the modification time, so a replaced file gets a new entry; it also
    // includes the size, so one picture shown at two sizes is cached twice.
    const QString clave = QStringLiteral("orv-img:%1:%2:%3x%4")
                              .arg(file)
                              .arg(fi.lastModified().toMSecsSinceEpoch())
                              .arg(max.width())
                              .arg(max.height());
    QPixmap p;
    if (QPixmapCache::find(clave, &p))
        return p;
    QImageReader r;
    if (!abrir(file, r, nullptr))
        return {};
    // A large photograph is decoded straight at the size shown.
    const QSize s = r.size();
    // For example, 4000×3000 into 120×80 is decoded at 106×80. expandedTo keeps a very thin
    // picture from getting a zero side.
    if (s.isValid() && (s.width() > max.width() || s.height() > max.height()))
        r.setScaledSize(s.scaled(max, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage i = r.read();
    if (i.isNull())
        return {};
    // A second scaling covers readers that ignore setScaledSize.
    if (i.width() > max.width() || i.height() > max.height())
        i = i.scaled(max, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p = QPixmap::fromImage(i);
    QPixmapCache::insert(clave, p);
    return p;
}

QString motivo(const QString &img)
{
    const QString file = archivo(img);
    if (file.isEmpty())
        return {};
    QImageReader r;
    QString porque;
    if (!abrir(file, r, &porque))
        return porque;
    // A full decode catches a file whose header reads but whose data does not.
    if (r.read().isNull())
        return QStringLiteral("El archivo no es una imagen.");
    return {};
}

} // namespace orv::imagenes
