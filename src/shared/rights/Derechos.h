#pragma once
// The console's operator rights checks. Each guarded feature asks one of five checks whether the
// current operator may use it; the answer comes from that operator's operadores row, read afresh
// at every check so that a right changed in the configuration program counts at once.
//
// Every check: find the operator's row by name ignoring letter case (none: refused, silently);
// the name "ADMIN" exactly as written passes; otherwise the action's column decides (no value
// refuses; an action without a column passes). A refusal the caller wants shown is the operator's
// name, ":", a blank line and the translated "NoPermiso", as a warning box.
//
// decidir() is the widget-free decision; Derechos wraps it and shows the box through
// orv::MessageBox. A database failure throws DbError (it reaches the application's handler).
#include <QString>
#include <functional>

class QWidget;

namespace orv {

class Database;
class Translator;

enum class RightsCheck {
    Cuentas,    // account actions (comprobar_permiso_cuentas)
    Codigos,    // prepaid-code actions (comprobar_permiso_codigos)
    Acciones,   // station actions (comprobar_permiso_acciones)
    Puestos,    // station administration (comprobar_permiso_puestos)
    Grupos,     // groups (comprobar_permiso_grupos)
    PuntoDeVenta,   // the point of sale's TienePermiso: 0 TPVCONF, 1 EDITTAX, 2 EDITFAM, 3 EDITSTOCKS,
                    // 4 TPVPRINTLABEL, 5 TPVFAM, 6 TPVART, 10 ACCESOTPV
    Configuracion,   // the configuration program's links: 0 ACCESOCONF .. 10 CONFBONCOPIAS
};

// The operadores column an action of a check reads; empty when the action is always allowed.
// Puestos and Grupos ignore the action number; Configuracion numbers above 10 are always allowed.
QString rightsColumn(RightsCheck check, int action);

struct RightsDecision {
    bool allowed = false;
    bool operatorFound = false;
    // A refusal to show (only when the caller asked for it and the operator exists).
    bool showRefusal = false;
    QString message;   // "<operator>:\n\n<NoPermiso>", set with showRefusal
    QString caption;   // the translated "Atencion", set with showRefusal
};

// The decision for the current operator. showRefusal: whether the caller shows refusals (the last
// three checks always do). tr: the main window's language file (nullptr: the Spanish texts).
// Throws DbError when the row cannot be read.
RightsDecision decidirPermiso(Database &db, const QString &operatorName, RightsCheck check, int action,
                              bool showRefusal, const Translator *tr = nullptr);
// The same decision for one rights column of operadores (empty: always allowed), for the programs
// whose checks name the column themselves (the listings' INFORMEn and DISINFORMES).
RightsDecision decidirPermisoColumna(Database &db, const QString &operatorName, const QString &column,
                                     bool showRefusal, const Translator *tr = nullptr);

class Derechos {
public:
    // currentOperator: the name the login dialog logged in (it changes with an operator change).
    Derechos(Database &db, std::function<QString()> currentOperator, const Translator *tr = nullptr);

    void setParentWindow(QWidget *parent) { parent_ = parent; }

    bool comprobar_permiso_cuentas(bool mostrar, int accion);
    bool comprobar_permiso_codigos(bool mostrar, int accion);
    bool comprobar_permiso_acciones(int accion);
    bool comprobar_permiso_puestos();
    bool comprobar_permiso_grupos();

    // The check itself: decides, shows a refusal when the decision says so, answers.
    bool comprobar(RightsCheck check, int action, bool mostrar);

private:
    Database &db_;
    std::function<QString()> currentOperator_;
    const Translator *tr_;
    QWidget *parent_ = nullptr;
};

} // namespace orv
