/*
 * Looks up and edits a template's bands, items and groups, and loads picture and template bytes
 * from disk or from the program's built-in resources. Item, group and band names are matched
 * ignoring letter case, and the const lookups reuse the non-const ones. openTemplate prefers a
 * file in the programs' folder, falls back to a built-in copy and remembers where a save should
 * go. pictureBytes decides what an embedded picture's bytes are, and embedLinkedPictures applies
 * it to the images still linked by path.
 */
#include "shared/report/Template.h"

#include "platform/ProgramPaths.h"
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <functional>
#include <optional>

namespace orv::report {

// Searches bands in order, then the items within each band; the first match wins.
Item *Template::find(QStringView name)
{
    for (Band &b : bands)
        for (Item &it : b.items)
            if (it.name.compare(name, Qt::CaseInsensitive) == 0)
                return &it;
    return nullptr;
}

const Item *Template::find(QStringView name) const
{
    return const_cast<Template *>(this)->find(name);
}

// The default empty group matches only bands whose group is empty.
Band *Template::band(BandKind kind, const QString &group)
{
    for (Band &b : bands)
        if (b.kind == kind && b.group.compare(group, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Band *Template::band(BandKind kind, const QString &group) const
{
    return const_cast<Template *>(this)->band(kind, group);
}

QStringList Template::names() const
{
    QStringList out;
    for (const Band &b : bands)
        for (const Item &it : b.items)
            out << it.name;
    return out;
}

bool Template::nameIsFree(const QString &name, const Item *self) const
{
    if (!isIdentifier(name))
        return false;
    for (const Band &b : bands)
        for (const Item &it : b.items)
            if (&it != self && it.name.compare(name, Qt::CaseInsensitive) == 0)
                return false;
    return true;
}

QString Template::freeName(ItemKind kind) const
{
    // Example: kindTag "label" becomes "Label", and numbers are tried from 1 until nameIsFree
    // accepts one, giving "Label3" when Label1 and Label2 are taken.
    QString base = kindTag(kind);
    base[0] = base[0].toUpper();
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (nameIsFree(candidate))
            return candidate;
    }
}

QString Template::freeGroupName() const
{
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("Group") + QString::number(n);
        // Only group names are checked here, not item names.
        if (std::none_of(groups.begin(), groups.end(), [&](const Group &g) { return g.name.compare(candidate, Qt::CaseInsensitive) == 0; }))
            return candidate;
    }
}

QString Template::addGroup(const QString &field)
{
    Group g;
    g.name = freeGroupName();
    g.field = field;
    groups.push_back(g);
    // Innermost: its header after the other group headers, its footer before the others' footers.
    Band header;
    header.kind = BandKind::GroupHeader;
    header.group = g.name;
    header.height = 8;
    // Insertion points follow BandKind's order: the header goes before the first band past
    // GroupHeader, so after the existing group headers; the footer goes before the first band past
    // Detail, so ahead of the existing group footers.
    bands.insert(std::find_if(bands.begin(), bands.end(), [](const Band &b) { return int(b.kind) > int(BandKind::GroupHeader); }), header);
    Band footer;
    footer.kind = BandKind::GroupFooter;
    footer.group = g.name;
    footer.height = 6;
    bands.insert(std::find_if(bands.begin(), bands.end(), [](const Band &b) { return int(b.kind) > int(BandKind::Detail); }), footer);
    return g.name;
}

bool Template::removeGroup(const QString &name)
{
    const auto same = [&](const QString &other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
    // erase_if reports how many groups were removed; none means there is no such group.
    if (std::erase_if(groups, [&](const Group &g) { return same(g.name); }) == 0)
        return false;
    // Bands with no group are kept; only the named group's header and footer go.
    std::erase_if(bands, [&](const Band &b) { return !b.group.isEmpty() && same(b.group); });
    for (Band &b : bands)
        for (Item &it : b.items)
            if (it.kind == ItemKind::Calc && same(it.reset))
                it.reset.clear();
    return true;
}

QStringList Template::embedLinkedPictures()
{
    QStringList unreadable;
    for (Band &b : bands)
        for (Item &it : b.items) {
            // Skipped: other kinds, images bound to a row field, ones without a path, and ones
            // already holding data.
            if (it.kind != ItemKind::Image || !it.field.isEmpty() || it.file.isEmpty() || !it.data.isEmpty())
                continue;
            const QByteArray bytes = pictureBytes(picturePath(it.file));
            if (bytes.isEmpty()) {
                unreadable << it.name;
                continue;
            }
            it.data = bytes;
            it.file.clear();
        }
    return unreadable;
}

QString picturePath(const QString &file)
{
    return QFileInfo(file).isAbsolute() ? file : ProgramPaths::resolve(file);
}

QByteArray pictureBytes(const QString &path, QString *error)
{
    constexpr int MaxSide = 2000;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    // The raw bytes are kept so that a small PNG or JPEG can be returned unchanged; the format is
    // taken from the reader before the picture is read.
    const QByteArray raw = f.readAll();
    QBuffer buf;
    buf.setData(raw);
    QImageReader reader(&buf);
    const QByteArray format = reader.format();
    QImage img = reader.read();
    if (img.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    // Example: a 1500x800 PNG or JPEG comes back byte for byte; a 3000x1000 one is scaled to about
    // 2000x667 and re-encoded as PNG; a small BMP is re-encoded as PNG at its own size.
    const bool small = std::max(img.width(), img.height()) <= MaxSide;
    if (small && (format == "png" || format == "jpeg"))
        return raw;
    if (!small)
        img = img.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    img.save(&out, "PNG");
    return png;
}

QByteArray builtInTemplate(const QString &relative)
{
    // Folders are dropped and the name is lowered: "reports/SeasonLogin.rtm" opens
    // ":/reports/seasonlogin.rtm".
    const QString name = QFileInfo(relative).fileName().toLower();
    QFile f(QStringLiteral(":/reports/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

Resolved openTemplate(const QString &relative)
{
    Resolved r;
    const QString onDisk = ProgramPaths::resolve(relative);
    QFileInfo fi(onDisk);
    // An existing file is loaded as it is, and Template::load throws if it is broken, without the
    // built-in copy being tried.
    if (fi.exists()) {
        r.pathToSave = onDisk;
        r.tpl = Template::load(onDisk);
        return r;
    }
    // New files are created with lower-case names: keep the resolved folders, lower the file.
    r.pathToSave = fi.absolutePath() + u'/' + fi.fileName().toLower();
    const QByteArray builtIn = builtInTemplate(relative);
    if (builtIn.isEmpty())
        throw Error(onDisk, loaderText("PlantillaNoExiste", "does not exist and no default is built in"));
    r.tpl = Template::parse(builtIn, QStringLiteral("built-in ") + fi.fileName().toLower());
    r.builtIn = true;
    return r;
}

} // namespace orv::report
