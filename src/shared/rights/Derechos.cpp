/*
 * Turns a rights check into an allowed or refused answer for the current operator. Fixed tables
 * map each check's action number to a rights column of `operadores`, or to none.
 * `decidirPermisoColumna` reads that column from the operator's row and builds the decision,
 * including the refusal text. `Derechos::comprobar` supplies the current name through the
 * callback, asks for the decision and shows the warning box itself. The box uses the window given
 * to `setParentWindow`, which is null until that call.
 */
#include "shared/rights/Derechos.h"

#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"

namespace orv {

namespace {

// Pairs one action number of a check with the `operadores` column that grants it; numbers need not
// be contiguous, and the tables are searched linearly.
struct ActionColumn {
    int action;
    const char *column;
};

// Actions missing from a table have no column and are allowed.
constexpr ActionColumn CuentasColumns[] = {
    {0, "CUEADD"},        {1, "CUEMOD"},         {2, "CUEELI"},         {4, "CUEGESCRE"},
    {5, "CUECREMET"},     {6, "CUECRETIME"},     {7, "CUEGESIMP"},      {8, "CUECRECOPIAS"},
    {9, "CUEGESSEG"},     {10, "CUEPRINTLABEL"}, {11, "CUEIMPLOGPAS"},  {12, "CUEMODFECHACAD"},
    {13, "CUEDELCAD"},
};

constexpr ActionColumn CodigosColumns[] = {
    {0, "CODADD"},       {1, "CODMOD"},   {2, "CODELI"},    {3, "CODCRETIME"}, {4, "CODCRECOPIAS"},
    {5, "CODIMPLOGPAS"}, {6, "CODDELCAD"}, {7, "CODGESIMP"}, {8, "CODGESSEG"},
};

constexpr ActionColumn ConfiguracionColumns[] = {
    {0, "ACCESOCONF"}, {1, "CONFOP"},      {2, "CONFCUE"},   {3, "CONFCOD"},     {4, "CONFTAR"},
    {5, "CONFRECTIME"}, {6, "CONFRECMET"}, {7, "CONFTIC"},   {8, "CONFTASAS"},   {9, "CONFPRINTER"},
    {10, "CONFBONCOPIAS"},
};
constexpr ActionColumn AccionesColumns[] = {
    {0, "APAGA1"}, {4, "DESADM"}, {5, "DETCONT"}, {7, "APAGATODOS"}, {8, "DESACTIVA"},
};

constexpr ActionColumn PuntoDeVentaColumns[] = {
    {0, "TPVCONF"},       {1, "EDITTAX"}, {2, "EDITFAM"}, {3, "EDITSTOCKS"},
    {4, "TPVPRINTLABEL"}, {5, "TPVFAM"},  {6, "TPVART"},  {10, "ACCESOTPV"},
};

// Returns the column of the first entry whose action matches, or a null string. For example,
// Cuentas action 3 has no entry, so the decision below has no column to read for it.
template <std::size_t N>
QString lookup(const ActionColumn (&table)[N], int action)
{
    for (const ActionColumn &a : table)
        if (a.action == action)
            return QString::fromLatin1(a.column);
    return {};
}

} // namespace

QString rightsColumn(RightsCheck check, int action)
{
    switch (check) {
    // Each case delegates to its own table, so an action number means something different under
    // each check: action 0 is CUEADD under Cuentas but APAGA1 under Acciones.
    case RightsCheck::Cuentas: return lookup(CuentasColumns, action);
    case RightsCheck::Codigos: return lookup(CodigosColumns, action);
    case RightsCheck::Acciones: return lookup(AccionesColumns, action);
    // Puestos and Grupos have a single column each and never look at the action number.
    case RightsCheck::Puestos: return QStringLiteral("CONFPUE");
    case RightsCheck::Grupos: return QStringLiteral("GRUPOS");
    case RightsCheck::PuntoDeVenta: return lookup(PuntoDeVentaColumns, action);
    case RightsCheck::Configuracion: return lookup(ConfiguracionColumns, action);
    }
    // Reached only for a value outside the enumerators; the empty answer means no column, as for
    // an unmapped action.
    return {};
}

RightsDecision decidirPermiso(Database &db, const QString &operatorName, RightsCheck check, int action,
                              bool showRefusal, const Translator *tr)
{
    // The column is resolved first, then the decision runs exactly as for a caller that names the
    // column itself.
    return decidirPermisoColumna(db, operatorName, rightsColumn(check, action), showRefusal, tr);
}

RightsDecision decidirPermisoColumna(Database &db, const QString &operatorName, const QString &column,
                                     bool showRefusal, const Translator *tr)
{
    RightsDecision d;
    // The column name comes from the callers' fixed tables, never from input; the name is bound.
    // The collation of NOMBRE ignores letter case on both engines.
    const QString selected = column.isEmpty() ? QStringLiteral("ID") : column;
    // If several rows match the name, ORDER BY makes the one with the lowest ID the one that
    // decides.
    Query q = db.query(QStringLiteral("SELECT %1 FROM operadores WHERE NOMBRE = ? ORDER BY ID").arg(selected));
    q.bind(operatorName).exec();
    if (!q.next())
        return d;   // no such operator: refused without a word
    d.operatorFound = true;

    // This comparison is case-sensitive, unlike the row lookup: a row found for "admin" is still
    // decided by its column.
    if (operatorName == QLatin1String("ADMIN") || column.isEmpty())
        d.allowed = true;
    else
        d.allowed = q.value(0).toBool();   // NULL reads as false

    // Refusals of an unknown operator never get here, because that path returned above, so a shown
    // refusal always names an existing operator.
    if (!d.allowed && showRefusal) {
        const QString noPermiso = QStringLiteral("No tiene permiso para realizar esta operación.");
        const QString atencion = QStringLiteral("Atención");
        d.showRefusal = true;
        // Each translated text falls back to the Spanish literal when no translator is given.
        d.message = operatorName + QStringLiteral(":\n\n") + (tr ? tr->str(QStringLiteral("NoPermiso"), noPermiso) : noPermiso);
        d.caption = tr ? tr->str(QStringLiteral("Atencion"), atencion) : atencion;
    }
    return d;
}

Derechos::Derechos(Database &db, std::function<QString()> currentOperator, const Translator *tr)
    : db_(db), currentOperator_(std::move(currentOperator)), tr_(tr)
{
}

bool Derechos::comprobar(RightsCheck check, int action, bool mostrar)
{
    // Without a callback, the empty name is looked up like any other name.
    const QString name = currentOperator_ ? currentOperator_() : QString();
    const RightsDecision d = decidirPermiso(db_, name, check, action, mostrar, tr_);
    // The box is shown only when the decision asked for it, that is, the caller passed `mostrar`
    // and the operator was refused.
    if (d.showRefusal)
        MessageBox::show(parent_, d.message, d.caption, MessageBox::Icon::Warning, MessageBox::Buttons::Ok);
    return d.allowed;
}

bool Derechos::comprobar_permiso_cuentas(bool mostrar, int accion)
{
    return comprobar(RightsCheck::Cuentas, accion, mostrar);
}

bool Derechos::comprobar_permiso_codigos(bool mostrar, int accion)
{
    return comprobar(RightsCheck::Codigos, accion, mostrar);
}

bool Derechos::comprobar_permiso_acciones(int accion)
{
    // Station actions always show their refusal.
    return comprobar(RightsCheck::Acciones, accion, true);
}

bool Derechos::comprobar_permiso_puestos()
{
    // The action number is ignored for Puestos, so 0 is only a placeholder.
    return comprobar(RightsCheck::Puestos, 0, true);
}

bool Derechos::comprobar_permiso_grupos()
{
    return comprobar(RightsCheck::Grupos, 0, true);
}

} // namespace orv
