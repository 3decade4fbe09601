#pragma once
// The language keys a program's sources ask for, found by reading the sources: every key written
// as a literal in a call that fetches a text (str("Key"), tr2(QStringLiteral("Key"), ...)), and
// the language files the sources name. A key no named file gives a text in both languages would
// show the code's Spanish text in the second language.
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include "platform/IniFile.h"

namespace orvtest {

struct ClavesPrograma {
    QStringList usadas;     // the keys the sources ask for
    QStringList ficheros;   // the language files the sources name, as shipped
    QStringList sinTexto;   // asked keys no named file gives in the second language, with where they are asked
};

inline QString carpetaIdiomas() { return qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/"); }

// The texts of each language of a raw value, split on the file's delimiter.
inline QStringList textosDe(const orv::IniFile &f, const QString &raw)
{
    return raw.split(f.readString(QStringLiteral("OPTIONS"), QStringLiteral("DELIMITER"), QStringLiteral("%")));
}

// carpetas: folders under src/; llamadas: the names of the calls that take the key first (a
// lower-case argument before it, as in tr(e, "Key"), is passed over).
inline ClavesPrograma escanearClaves(const QStringList &carpetas, const QStringList &llamadas)
{
    QStringList nombres;
    for (const QString &l : llamadas)
        nombres << QRegularExpression::escape(l);
    // A literal passed whole: QStringLiteral("Key") + x is a key built at run time, not a key.
    const QRegularExpression llamada(
        QString::fromLatin1(R"RE((?<![A-Za-z0-9_])(?<!Translator )(?:%1)\((?:[a-z]\w*,\s*)?)RE"
                            R"RE((?:QStringLiteral\("([A-Za-z][A-Za-z0-9_]*)"\)|"([A-Za-z][A-Za-z0-9_]*)")\s*[,)])RE")
            .arg(nombres.join(u'|')));
    const QRegularExpression literal(QStringLiteral(R"RE("([A-Za-z][A-Za-z0-9_]*)")RE"));

    QHash<QString, QString> formularios;   // lower-cased base name -> file name
    for (const QString &f : QDir(carpetaIdiomas()).entryList({QStringLiteral("*.sil")}, QDir::Files))
        formularios.insert(f.chopped(4).toLower(), f);

    ClavesPrograma r;
    QHash<QString, QString> dondeSePide;   // key -> first source asking for it
    QSet<QString> nombrados;
    const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/src/");
    for (const QString &carpeta : carpetas) {
        QDirIterator it(src + carpeta, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString texto = QString::fromUtf8(f.readAll());
            for (auto m = llamada.globalMatch(texto); m.hasNext();) {
                const auto c = m.next();
                const QString clave = c.captured(1).isEmpty() ? c.captured(2) : c.captured(1);
                if (!dondeSePide.contains(clave))
                    dondeSePide.insert(clave, path.mid(src.size()));
            }
            for (auto m = literal.globalMatch(texto); m.hasNext();) {
                const auto it = formularios.constFind(m.next().captured(1).toLower());
                if (it != formularios.constEnd())
                    nombrados.insert(*it);
            }
        }
    }
    r.usadas = dondeSePide.keys();
    r.usadas.sort();
    r.ficheros = nombrados.values();
    r.ficheros.sort();

    // Keys match without regard to letter case, as the programs read them.
    QSet<QString> definidas;
    for (const QString &nombre : r.ficheros) {
        const orv::IniFile f(carpetaIdiomas() + nombre, orv::IniFile::Values::AsWritten);
        for (const QString &clave : f.keyNames(QStringLiteral("Strings"))) {
            const QStringList textos = textosDe(f, f.readString(QStringLiteral("Strings"), clave));
            // A text left empty in every language on purpose reads the same in each.
            if (textos.size() >= 2 && (!textos[1].isEmpty() || textos[0].isEmpty()))
                definidas.insert(clave.toLower());
        }
    }
    for (const QString &clave : r.usadas)
        if (!definidas.contains(clave.toLower()))
            r.sinTexto << clave + QStringLiteral(" (") + dondeSePide.value(clave) + u')';
    return r;
}

} // namespace orvtest
