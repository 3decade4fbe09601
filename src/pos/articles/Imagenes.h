#pragma once
// The pictures of articles and families. The picture stays a file; the row keeps its path in
// `img` (a relative path is taken under the programs' folder). A path that names no file, or a
// file that is not a picture, gives no picture and never an error.
#include <QPixmap>
#include <QSize>
#include <QString>

namespace orv::imagenes {

// The file a stored path names.
QString archivo(const QString &img);
// The picture scaled to fit `max`; null when it cannot be loaded. Decoded pictures are cached by
// file, modification time and size, so paging the sale buttons does not decode them again.
QPixmap cargar(const QString &img, const QSize &max);
// Why the picture cannot be loaded ("" when it can, or when the path is empty).
QString motivo(const QString &img);

} // namespace orv::imagenes
