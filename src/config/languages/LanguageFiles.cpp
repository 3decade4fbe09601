/*
 * Keeps the languages in three places: the .sil text files of the forms, and config.ini and
 * setup.ini. reescribirFicheroIdioma rewrites one .sil file with the new language names and
 * resizes each delimited text to the new count. aplicarIdiomas does that for every .sil file in
 * the folder, plus the listed forms, spread over four threads, and then writes [Languages] and
 * [ExtraIcons] into both ini files. ListaIdiomas edits the list in memory and marks it changed,
 * and leerIdiomas reads the list back from config.ini.
 */
#include "config/languages/LanguageFiles.h"
#include "platform/IniFile.h"
#include <QDir>
#include <QFileInfo>
#include <future>
#include <vector>

namespace orv {

namespace {
// The section holding the language names.
const QString NamesSection = QStringLiteral("Language names - for internal use only!");
// Sections whose values hold one text per language, joined by the delimiter.
const char *const TextSections[] = {"Captions", "Hints", "Multilines", "Strings"};
} // namespace

const QStringList &formulariosIdioma()
{
    // The names are split at single spaces.
    static const QStringList forms = QStringLiteral(
        "FrmAcceso FrmAcercaDe FrmBarCode FrmBusqart Frmbusqcod FrmBusqCue Frmcambio FrmCodigosCaducidad "
        "Frmcodigostiempo FrmCodigosTiempo_m FrmColaMensajes FrmConfigVNC Frmconftpv FrmConsola FrmEsquemas "
        "FrmFamArt FrmFamilias FrmIcons FrmIntercPuestos FrmIvaTPV FrmNameObject FrmLabelUsr FrmLanguages "
        "FrmListados FrmMain FrmMainVNC FrmMen FrmModUsr FrmMonitor FrmMovCodImpresiones FrmMovCodImpresiones_a "
        "FrmMovCodTiempo Frmmovcue Frmmovcue_a FrmMovCueImpresiones FrmMovCueImpresiones_a FrmMovCueTiempo "
        "FrmMovCueTiempo_a Frmnart FrmNBonos FrmNCopias Frmnfamilia FrmnFranjas FrmNGrupo FrmNImp Frmnimpuestos "
        "Frmnintervalo FrmnLanguages FrmNPuestos FrmNRate FrmNRecargas FrmNTarFija Frmntarvar Frmnturno "
        "FrmOpciones FrmOpen FrmOperadores FrmPass FrmProgress FrmResize FrmSplash FrmSQLServers FrmStockArt "
        "FrmTPV FrmVol FrmWol").split(QLatin1Char(' '));
    return forms;
}

bool reescribirFicheroIdioma(const QString &path, const QStringList &names)
{
    // An empty name list leaves the file untouched and reports failure.
    if (names.isEmpty())
        return false;
    // Read as the translator reads (texts keep their outer blanks); the writer quotes a value whose
    // outer blanks would otherwise be lost, so every text reads back as it was.
    IniFile ini(path, IniFile::Values::AsWritten);
    // Nothing reaches the disk until the single save at the end.
    ini.setAutoSave(false);
    const int n = int(names.size());
    // m is the number of languages the file held before.
    const int m = int(ini.keyNames(NamesSection).size());
    // The delimiter comes from [OPTIONS] DELIMITER, "%" when missing.
    QString delim = ini.readString(QStringLiteral("OPTIONS"), QStringLiteral("DELIMITER")).trimmed();
    if (delim.isEmpty())
        delim = QStringLiteral("%");
    QStringList keys;
    for (int i = 0; i < n; ++i)
        keys << QStringLiteral("Language_%1").arg(i + 1);
    // The names section is given exactly the keys Language_1 to Language_n, then filled in order.
    ini.rewriteList(NamesSection, keys);
    for (int i = 0; i < n; ++i)
        ini.writeString(NamesSection, keys.at(i), names.at(i));
    // The texts are touched only when the number of languages changed.
    if (n != m) {
        for (const char *s : TextSections) {
            const QString section = QString::fromLatin1(s);
            for (const QString &key : ini.keyNames(section)) {
                QStringList texts = ini.readString(section, key).split(delim);
                // E.g. "Hola%Hello%" splits into "Hola", "Hello" and an empty field, which is
                // dropped.
                if (!texts.isEmpty() && texts.last().isEmpty())
                    texts.removeLast();   // the empty field after the final delimiter
                // Going from 2 to 3 languages, "Hola%Hello%" becomes "Hola%Hello%%"; going to 1 it
                // becomes "Hola%". A text shorter than n is left short when the count drops.
                if (n > m) {
                    // New languages start empty (readers fall back to the first language).
                    while (texts.size() < n)
                        texts << QString();
                } else if (texts.size() > n) {
                    texts = texts.mid(0, n);
                }
                QString value;
                for (const QString &t : texts)
                    value += t + delim;
                // Every rewritten value ends with the delimiter.
                ini.writeString(section, key, value);
            }
        }
    }
    // False when the file cannot be saved.
    return ini.save();
}

void ListaIdiomas::anadir(const Idioma &i)
{
    idiomas_ << i;
    // changed_ marks a list not yet applied.
    changed_ = true;
}

void ListaIdiomas::modificar(int row, const Idioma &i)
{
    // A row out of range is ignored and leaves changed_ as it was.
    if (row < 0 || row >= idiomas_.size())
        return;
    Idioma v = i;
    // E.g. a language with flag 233 and its own file, edited to the other-flag choice with no
    // file, keeps 233 and that file.
    if (v.flag >= FlagsIncorporadas && v.fichero.isEmpty()) {
        // "Other" chosen without a new picture: the language keeps its own flag.
        v.flag = idiomas_.at(row).flag;
        v.fichero = idiomas_.at(row).fichero;
    }
    idiomas_[row] = v;
    changed_ = true;
}

bool ListaIdiomas::borrarUltimo()
{
    // The last language is never removed: false when only one remains.
    if (idiomas_.size() <= 1)
        return false;
    idiomas_.removeLast();
    changed_ = true;
    return true;
}

int ListaIdiomas::siguienteFlagExtra() const
{
    // Flags 5, 231 and 233 give 234; with no flag of FlagsIncorporadas or above, FlagsIncorporadas
    // itself.
    int n = FlagsIncorporadas;
    for (const Idioma &i : idiomas_)
        n = std::max(n, i.flag + 1);
    return n;
}

QList<Idioma> leerIdiomas(const QString &configIni)
{
    IniFile ini(configIni);
    QList<Idioma> out;
    for (const QString &k : ini.keyNames(QStringLiteral("Languages"))) {
        // A missing or unreadable number reads as flag 0.
        Idioma i{k, ini.readInt(QStringLiteral("Languages"), k, 0), {}};
        if (i.flag >= FlagsIncorporadas)
            i.fichero = ini.readString(QStringLiteral("ExtraIcons"), QString::number(i.flag));
        out << i;
    }
    return out;
}

ResultadoIdiomas aplicarIdiomas(const QString &languageDir, const QList<Idioma> &idiomas, const QString &configIni,
                                const QString &setupIni)
{
    ResultadoIdiomas r;
    // An empty list writes nothing and reports config.ini as failed.
    if (idiomas.isEmpty()) {
        r.fallidos << configIni;
        return r;
    }
    QStringList names;
    for (const Idioma &i : idiomas)
        names << i.nombre;
    QDir dir(languageDir);
    // The language folder is created when it does not exist.
    dir.mkpath(QStringLiteral("."));
    QStringList files = dir.entryList({QStringLiteral("*.sil")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &form : formulariosIdioma()) {
        const QString name = form + QStringLiteral(".sil");
        // Listed forms with no file yet are added, compared without case.
        if (!files.contains(name, Qt::CaseInsensitive))
            files << name;   // created with the names alone
    }
    // Each file is written safely (a new copy synced to disk, then renamed): the files are
    // independent, so a few are written at once instead of waiting for each disk sync in turn.
    constexpr int Workers = 4;
    const QString base = dir.absolutePath() + QLatin1Char('/');
    std::vector<std::future<QStringList>> work;
    for (int w = 0; w < Workers; ++w)
        work.push_back(std::async(std::launch::async, [&, w] {
            QStringList failed;
            for (int i = w; i < files.size(); i += Workers)
                if (!reescribirFicheroIdioma(base + files.at(i), names))
                    failed << base + files.at(i);
            return failed;
        }));
    // get() waits for each worker; failed paths are collected in worker order.
    for (auto &f : work)
        r.fallidos << f.get();
    // config.ini and setup.ini receive the same sections.
    for (const QString &path : {configIni, setupIni}) {
        IniFile ini(path);
        ini.setAutoSave(false);
        // Both sections are erased before writing, so a removed language leaves no key behind.
        ini.eraseSection(QStringLiteral("Languages"));
        ini.eraseSection(QStringLiteral("ExtraIcons"));
        for (const Idioma &i : idiomas) {
            ini.writeInt(QStringLiteral("Languages"), i.nombre, i.flag);
            // Only flags from FlagsIncorporadas on that have a file get an [ExtraIcons] entry.
            if (i.flag >= FlagsIncorporadas && !i.fichero.isEmpty())
                ini.writeString(QStringLiteral("ExtraIcons"), QString::number(i.flag), i.fichero);
        }
        if (!ini.save())
            r.fallidos << path;
    }
    return r;
}

} // namespace orv
