#pragma once
// The twelve links of the configuration program's main window: what each opens, the right it
// needs and whether the console must restart to see what it saves.
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

class Database;
class Translator;

// The pages of the options window, by their index.
enum class OpcionesPagina {
    Generales = 0, Cuentas = 1, Codigos = 2, Tarifas = 3, BonosTiempo = 4, Recargas = 5,
    Tickets = 6, Iva = 7, MonitorImp = 8, BonosCopias = 9,
};

struct ConsolaLink {
    enum class Target { Options, Operators, Help };
    QString name;          // JvLabel1 .. JvLabel12
    QString caption;       // Spanish caption (the language file translates it)
    int right = -1;        // TienePermiso number; -1: none (help)
    Target target = Target::Options;
    OpcionesPagina page = OpcionesPagina::Generales;
    QStringList treeKeys;  // navigation tree of the options window (top level)
    QStringList childKeys; // children of the third node (tickets only)
    bool restartNotice = false;
};

const QList<ConsolaLink> &consolaLinks();
const ConsolaLink *consolaLink(const QString &name);

// The operator that sees the operators link: exactly "ADMIN".
bool veEnlaceOperadores(const QString &operatorName);

// The configuration program's check: the operator's row read afresh; "ADMIN" passes; numbers
// 0..10 read their column, others pass. The refusal's message and caption are set when refused
// for an operator that exists.
struct PermisoConfig {
    bool allowed = false;
    bool showRefusal = false;
    QString message, caption;
};
PermisoConfig tienePermiso(Database &db, const QString &operatorName, int number, const Translator *tr);

// After the login: the language the program switches to (opciones.idioma + 1) and whether it
// differs from the active one (then config.ini [Language] Language is written).
struct IdiomaSync {
    int language = 1;
    bool changed = false;
};
IdiomaSync sincronizarIdioma(int idioma, int activeLanguage);
// Applies the sync: writes config.ini when the language changed. Returns the language.
int aplicarIdioma(Database &db, int activeLanguage, const QString &configIni);

} // namespace orv
