#pragma once
// The flag pictures of the languages. flags.ini in the programs' folder names the built-in flags in
// its section "Ico", one key per flag in file order (flag numbers 0 to 230); each value is the
// picture file, relative to the folder of flags.ini. A language whose flag is not built in has a
// number above 230 and a picture file of its own (config.ini [ExtraIcons]).
// Every picture is 16 x 16: smaller ones are centred on a transparent canvas, larger ones shrunk.
// A missing flags.ini, name or picture gives an empty picture, never an error.
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

class FlagsImageList {
public:
    // Loads the names and the pictures of the built-in flags from that flags.ini.
    explicit FlagsImageList(const QString &flagsIni);
    // flags.ini of the programs' folder.
    static FlagsImageList delPrograma();

    // The names in file order (at most 231; fewer when the file lists fewer).
    const QStringList &nombres() const { return nombres_; }
    // The caption of a built-in flag: its name, or its number when flags.ini does not name it.
    QString nombre(int flag) const;
    // The picture of a built-in flag (0..230); empty for any other number.
    QImage imagen(int flag) const;
    // The picture of a language: built-in by number, above 230 from its own file.
    QImage imagenIdioma(int flag, const QString &fichero) const;

    // A picture file made 16 x 16 (".ico" files give their 16 x 16 image when they hold one);
    // empty when the file cannot be read.
    static QImage cargarImagen(const QString &file);
    // For the lists that show them: no icon at all for an empty picture.
    static QIcon icono(const QImage &img);

private:
    QStringList nombres_;
    QList<QImage> imagenes_;
};

} // namespace orv
