#pragma once
// The console's picture lists: one list per name, pictures at fixed positions (the numbers the
// menus, trees, action bars and the station grid use). The pictures are a resource bundle built
// into the programs (resources/Icon/core.qrc). A name the bundle does not hold gives an empty list,
// without a message; callers then show no picture.
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace orv {

namespace IconLibrary {

// The list names.
inline constexpr const char *Acciones = "LOAD_ICONS_ACCIONES";
inline constexpr const char *AccionesMenu = "LOAD_ICONS_ACCIONES_MENU";
inline constexpr const char *AccionesMenuDes = "LOAD_ICONS_ACCIONES_MENU_DES";
inline constexpr const char *Contenido = "LOAD_ICONS_CONTENIDO";
inline constexpr const char *Menu = "LOAD_ICONS_MENU";
inline constexpr const char *DisabledMenu = "LOAD_DISABLED_ICONS_MENU";
inline constexpr const char *Panel = "LOAD_ICONS_PANEL";
inline constexpr const char *PanelSmall = "LOAD_ICONS_PANEL_SMALL";
inline constexpr const char *StringGrid = "LOAD_ICONS_STRING_GRID";

QStringList listNames();
// Picture size of a list (16, 24 or 32); 0 for an unknown name.
int pictureSize(const QString &list);
// The pictures of a list in position order (the disabled lists are the grey forms of their
// enabled twins). Empty for an unknown name.
QList<QPixmap> load(const QString &list);
// The small (16 x 16) picture number index of an icon or picture file (".ico" files hold several;
// other picture files only number 0); a null pixmap when there is none.
QPixmap extractSmallIcon(const QString &file, int index);
// Every small picture of the file, by index (empty when it holds none).
QList<QPixmap> smallIcons(const QString &file);

} // namespace IconLibrary

// The nine lists of the console, loaded once.
class IconLists {
public:
    IconLists();
    QList<QPixmap> acciones, accionesMenu, accionesMenuDes, contenido, menu, disabledMenu, panel,
        panelSmall, iconosCore;
    // Position n of a list, or a null pixmap when the list has no such position.
    static QPixmap at(const QList<QPixmap> &list, int n) { return n >= 0 && n < list.size() ? list.at(n) : QPixmap(); }
};

// An "Icon<n>" entry of section JvContenidoStringGrid: "file,index". Without a "," there is no
// file to read (the fallback picture is used); an index that is not a number reads as 0.
struct StatusIconSpec {
    QString file;
    int index = 0;
    bool hasFile = false;
};
StatusIconSpec parseStatusIconSpec(const QString &value);
// Position in IconosCore of the fallback picture of status icon n.
constexpr int statusIconFallback(int n) { return n + 4; }

} // namespace orv
