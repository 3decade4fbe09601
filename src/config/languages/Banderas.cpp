/*
 * Loads the flag pictures named in flags.ini [Ico], one per key in key order and at most
 * FlagsIncorporadas of them, each kept in the same slot as its name. cargarImagen picks the 16 x
 * 16 frame of a file, else the first frame, and centrar fits that frame to 16 x 16. A language
 * numbered from FlagsIncorporadas on is not looked up in the list: its own file is loaded,
 * relative to the home folder.
 */
#include "config/languages/Banderas.h"
#include "config/languages/LanguageFiles.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace orv {

namespace {
constexpr int Lado = 16;

QImage centrar(const QImage &img)
{
    if (img.isNull())
        return {};
    // Only larger pictures are shrunk, keeping proportions: 32 x 24 becomes 16 x 12, drawn 2
    // pixels down from the top.
    const QImage src = img.width() > Lado || img.height() > Lado
                           ? img.scaled(Lado, Lado, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : img;
    QImage out(Lado, Lado, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage((Lado - src.width()) / 2, (Lado - src.height()) / 2, src);
    return out;
}
} // namespace

FlagsImageList::FlagsImageList(const QString &flagsIni)
{
    const IniFile ini(flagsIni);
    const QString base = QFileInfo(flagsIni).absolutePath();
    const QString section = QStringLiteral("Ico");
    for (const QString &name : ini.keyNames(section)) {
        // Keys past FlagsIncorporadas are ignored.
        if (nombres_.size() == FlagsIncorporadas)
            break;   // numbers above 230 belong to extra pictures
        nombres_ << name;
        const QString file = ini.readString(section, name);
        // An empty value keeps its slot with an empty picture, so names and pictures keep the same
        // numbers.
        imagenes_ << (file.isEmpty() ? QImage() : cargarImagen(ProgramPaths::resolveIn(base, file)));
    }
}

FlagsImageList FlagsImageList::delPrograma()
{
    return FlagsImageList(ProgramPaths::resolve(QStringLiteral("flags.ini")));
}

QString FlagsImageList::nombre(int flag) const
{
    // A number with no name gives its digits, e.g. 400 gives "400".
    return flag >= 0 && flag < nombres_.size() ? nombres_.at(flag) : QString::number(flag);
}

QImage FlagsImageList::imagen(int flag) const
{
    return flag >= 0 && flag < imagenes_.size() ? imagenes_.at(flag) : QImage();
}

QImage FlagsImageList::imagenIdioma(int flag, const QString &fichero) const
{
    // Negative numbers also go to imagen and give an empty picture.
    if (flag < FlagsIncorporadas)
        return imagen(flag);
    return fichero.isEmpty() ? QImage() : cargarImagen(ProgramPaths::resolveIn(ProgramPaths::home(), fichero));
}

QIcon FlagsImageList::icono(const QImage &img)
{
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

QImage FlagsImageList::cargarImagen(const QString &file)
{
    QImageReader reader(file);
    if (!reader.canRead())
        return {};
    // An icon file holds several sizes: take the 16 x 16 one when there is one, else the first.
    QImage first;
    // A reader that reports no image count is still read once.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage img = reader.read();
        if (img.isNull())
            break;
        // An exact 16 x 16 frame is returned as it is, without centring.
        if (img.size() == QSize(Lado, Lado))
            return img;
        if (first.isNull())
            first = img;
    }
    // When no frame could be read, centrar gets an empty picture and returns an empty one.
    return centrar(first);
}

} // namespace orv
