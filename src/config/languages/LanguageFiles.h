#pragma once
// The venue's language list and the language files it rules, without windows. Texts are stored by
// position (language n is the n-th text of every value), so languages are only added at the end
// and removed from the end, and the last one is never removed (that would wipe every text).
// Applying a changed list rewrites every language file to the new number of languages and writes
// the list to config.ini ([Languages], [ExtraIcons]) and setup.ini, so the next start lists what
// was edited.
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

constexpr int FlagsIncorporadas = 231;   // flags 0..230 are built in; above: [ExtraIcons] pictures

struct Idioma {
    QString nombre;
    int flag = 0;
    QString fichero;   // picture file of an extra flag (flag > 230)
};

// Rewrites one language file for these names: the names section lists them; every text value of
// Captions, Hints, Multilines and Strings gets (or keeps) exactly names.size() texts, each
// followed by the delimiter. A file that does not exist is created with the names alone.
// Other sections and keys keep their order and content. False when it cannot be written.
bool reescribirFicheroIdioma(const QString &path, const QStringList &names);

// The windows whose language files the options page lists ("Nombre" = form + ".sil", "Módulo" =
// the text of the key equal to the form name), in the order shown. The rewrite creates a listed
// file that is missing, so every listed window can be translated.
const QStringList &formulariosIdioma();

// The list being edited.
class ListaIdiomas {
public:
    explicit ListaIdiomas(QList<Idioma> idiomas = {}) : idiomas_(std::move(idiomas)) {}
    const QList<Idioma> &idiomas() const { return idiomas_; }
    bool changed() const { return changed_; }
    void anadir(const Idioma &i);
    void modificar(int row, const Idioma &i);   // an extra flag without a new file keeps its own
    // Removes the last language (whatever row is selected); false when only one is left.
    bool borrarUltimo();
    // A number for a new extra picture: the next one above every number in use and above 230.
    int siguienteFlagExtra() const;
private:
    QList<Idioma> idiomas_;
    bool changed_ = false;
};

// Reads config.ini [Languages] (name = flag number, in file order) and the [ExtraIcons] files.
QList<Idioma> leerIdiomas(const QString &configIni);

struct ResultadoIdiomas {
    QStringList fallidos;   // files that could not be written
    bool ok() const { return fallidos.isEmpty(); }
};
// Rewrites every *.sil in the folder and creates each listed one that is missing (names matched
// without regard to case, as the programs open them), then config.ini and setup.ini. Refuses an empty list.
ResultadoIdiomas aplicarIdiomas(const QString &languageDir, const QList<Idioma> &idiomas, const QString &configIni,
                                const QString &setupIni);

} // namespace orv
