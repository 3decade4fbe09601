/*
 * Builds the console's picture lists from the bundled resources. kLists gives each list name its
 * picture size and, for the two disabled lists, the enabled list they are greyed from. load reads
 * an enabled list's numbered pictures from the bundle folder of its name until the first missing
 * number. IconLists loads every list once, and the small-icon helpers read 16 × 16 pictures from
 * picture files on disk.
 */
#include "shared/icons/IconLibrary.h"
#include <algorithm>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QImageReader>

static void initIconBundle()
{
    // The bundle lives in a static library; naming it here keeps it linked in.
    Q_INIT_RESOURCE(core);
}

namespace orv {

namespace {
struct ListInfo { const char *name; int size; const char *source; };
// A non-null source names the list whose pictures, greyed, make this one, position by position.
const ListInfo kLists[] = {
    {IconLibrary::Acciones, 16, nullptr},
    {IconLibrary::AccionesMenu, 16, nullptr},
    {IconLibrary::AccionesMenuDes, 16, IconLibrary::AccionesMenu},
    {IconLibrary::Contenido, 32, nullptr},
    {IconLibrary::Menu, 16, nullptr},
    {IconLibrary::DisabledMenu, 16, IconLibrary::Menu},
    {IconLibrary::Panel, 24, nullptr},
    {IconLibrary::PanelSmall, 16, nullptr},
    {IconLibrary::StringGrid, 16, nullptr},
};

// Exact, case-sensitive match on the list name; an unknown name gives nullptr.
const ListInfo *info(const QString &name)
{
    for (const ListInfo &l : kLists)
        if (name == QLatin1String(l.name))
            return &l;
    return nullptr;
}

QPixmap greyed(const QPixmap &p)
{
    // ARGB32 lets each scan line be read and written as QRgb values below.
    QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Squeezes the grey level into the upper half, so the result always looks light: black
            // (gray 0) becomes 128, and white (255) becomes 128 + 127 = 255.
            const int g = 128 + qGray(line[x]) / 2;
            // Alpha drops to two thirds: an opaque 255 becomes 170, and a transparent pixel stays
            // transparent.
            line[x] = qRgba(g, g, g, qAlpha(line[x]) * 2 / 3);
        }
    }
    return QPixmap::fromImage(img);
}
} // namespace

QStringList IconLibrary::listNames()
{
    QStringList names;
    for (const ListInfo &l : kLists)
        names << QLatin1String(l.name);
    return names;
}

int IconLibrary::pictureSize(const QString &list)
{
    const ListInfo *l = info(list);
    return l ? l->size : 0;
}

QList<QPixmap> IconLibrary::load(const QString &list)
{
    // Registers the bundle before any path into it is read.
    initIconBundle();
    QList<QPixmap> out;
    const ListInfo *l = info(list);
    if (!l)
        return out;
    // A disabled list loads its source and greys each picture, so positions line up with the
    // enabled list.
    if (l->source) {
        for (const QPixmap &p : load(QLatin1String(l->source)))
            out << greyed(p);
        return out;
    }
    const QString dir = QStringLiteral(":/Icon/core/") + list + QLatin1Char('/');
    for (int n = 0;; ++n) {
        // Numbers are padded to three digits: n = 7 reads ":/Icon/core/LOAD_ICONS_MENU/007.png".
        // The first number with no file ends the list, so a gap hides every later picture.
        QPixmap p(dir + QStringLiteral("%1.png").arg(n, 3, 10, QLatin1Char('0')));
        if (p.isNull())
            break;
        out << p;
    }
    return out;
}

QPixmap IconLibrary::extractSmallIcon(const QString &file, int index)
{
    if (file.isEmpty() || index < 0)
        return {};
    QImageReader reader(file);
    if (!reader.canRead())
        return {};
    // Picture 0 is read without jumping; a later index that cannot be reached gives a null pixmap.
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    const QImage img = reader.read();
    if (img.isNull())
        return {};
    // Scaling keeps the aspect ratio, so a non-square picture comes out smaller in one direction:
    // 32 × 24 becomes 16 × 12.
    return QPixmap::fromImage(img.size() == QSize(16, 16)
                                  ? img
                                  : img.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QList<QPixmap> IconLibrary::smallIcons(const QString &file)
{
    QList<QPixmap> out;
    if (file.isEmpty())
        return out;
    QImageReader reader(file);
    // A damaged file may claim any count: stop at the first picture that does not read.
    const int count = std::clamp(reader.imageCount(), 1, 256);
    for (int i = 0; i < count; ++i) {
        const QPixmap pic = extractSmallIcon(file, i);
        if (pic.isNull())
            break;
        out << pic;
    }
    return out;
}

// Each disabled list loads its source list again, so those pictures are read twice.
IconLists::IconLists()
    : acciones(IconLibrary::load(QLatin1String(IconLibrary::Acciones))),
      accionesMenu(IconLibrary::load(QLatin1String(IconLibrary::AccionesMenu))),
      accionesMenuDes(IconLibrary::load(QLatin1String(IconLibrary::AccionesMenuDes))),
      contenido(IconLibrary::load(QLatin1String(IconLibrary::Contenido))),
      menu(IconLibrary::load(QLatin1String(IconLibrary::Menu))),
      disabledMenu(IconLibrary::load(QLatin1String(IconLibrary::DisabledMenu))),
      panel(IconLibrary::load(QLatin1String(IconLibrary::Panel))),
      panelSmall(IconLibrary::load(QLatin1String(IconLibrary::PanelSmall))),
      iconosCore(IconLibrary::load(QLatin1String(IconLibrary::StringGrid)))
{
}

// " a.ico , 3" gives file "a.ico", index 3 and hasFile true. ",3" gives an empty file and hasFile
// false. "a.ico,x" gives index 0.
StatusIconSpec parseStatusIconSpec(const QString &value)
{
    StatusIconSpec icon;
    const int comma = value.indexOf(QLatin1Char(','));
    if (comma < 0)
        return icon;
    icon.file = value.left(comma).trimmed();
    bool ok = false;
    const int index = value.mid(comma + 1).trimmed().toInt(&ok);
    icon.index = ok ? index : 0;
    icon.hasFile = !icon.file.isEmpty();
    return icon;
}

} // namespace orv
