/*
 * Holds the configuration program's table of main-window links and the small helpers that tie it
 * to operator rights and the interface language. consolaLinks builds the table once, in a
 * function-local static, and consolaLink searches that same list by name. tienePermiso hands the
 * check to decidirPermiso and copies the decision into a PermisoConfig. aplicarIdioma reads the
 * stored options, works out the language with sincronizarIdioma, and writes config.ini only when
 * the language changed.
 */
#include "config/app/ConfigLinks.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"
#include "shared/rights/Derechos.h"
#include <QFileInfo>

namespace orv {

const QList<ConsolaLink> &consolaLinks()
{
    using T = ConsolaLink::Target;
    using P = OpcionesPagina;
    // Built on every call, but read only the first time, when the static table below is
    // initialised.
    const QStringList general{QStringLiteral("TabGeneral")};
    // Each entry gives, in order: name, caption, right number, target, options page, tree keys,
    // child keys and the restart notice. The operators link uses right 0 and the help link uses
    // -1.
    static const QList<ConsolaLink> links{
        {QStringLiteral("JvLabel1"), QStringLiteral("Opciones generales"), 1, T::Options, P::Generales,
         {QStringLiteral("TTabGenerales"), QStringLiteral("TIdioma"), QStringLiteral("TOpcionesApertura")}, {}, true},
        {QStringLiteral("JvLabel2"), QStringLiteral("Cuentas de usuario"), 2, T::Options, P::Cuentas,
         {QStringLiteral("TabLogin"), QStringLiteral("TabCredito"), QStringLiteral("TabOtros")}, {}, false},
        {QStringLiteral("JvLabel3"), QStringLiteral("Códigos de tiempo"), 3, T::Options, P::Codigos,
         {QStringLiteral("TabLoginCod"), QStringLiteral("TabCreditoCod"), QStringLiteral("TabOtrosCod")}, {}, false},
        {QStringLiteral("JvLabel4"), QStringLiteral("Tarifas"), 4, T::Options, P::Tarifas,
         {QStringLiteral("TTarFijas"), QStringLiteral("TTarVar"), QStringLiteral("TFranjas")}, {}, true},
        {QStringLiteral("JvLabel5"), QStringLiteral("Recargas de tiempo"), 5, T::Options, P::BonosTiempo, general, {}, true},
        {QStringLiteral("JvLabel6"), QStringLiteral("Recargas en metálico"), 6, T::Options, P::Recargas, general, {}, true},
        {QStringLiteral("JvLabel7"), QStringLiteral("Tickets"), 7, T::Options, P::Tickets,
         {QStringLiteral("TTickets"), QStringLiteral("TTicketsImpresora"), QStringLiteral("TTicketTextos")},
         {QStringLiteral("TabSaldo"), QStringLiteral("TabComprobante")}, false},
        {QStringLiteral("JvLabel8"), QStringLiteral("Impuestos"), 8, T::Options, P::Iva, general, {}, true},
        {QStringLiteral("JvLabel9"), QStringLiteral("Monitor de impresiones"), 9, T::Options, P::MonitorImp, general, {}, true},
        {QStringLiteral("JvLabel10"), QStringLiteral("Bonos de Copias"), 10, T::Options, P::BonosCopias, general, {}, true},
        {QStringLiteral("JvLabel11"), QStringLiteral("Operadores y grupos"), 0, T::Operators, P::Generales, {}, {}, false},
        {QStringLiteral("JvLabel12"), QStringLiteral("Ayuda"), -1, T::Help, P::Generales, {}, {}, false},
    };
    return links;
}

const ConsolaLink *consolaLink(const QString &name)
{
    // A linear scan that returns the first entry whose name matches, or nullptr for an unknown
    // name. The pointer stays valid for the rest of the program because it points into the static
    // list.
    for (const ConsolaLink &l : consolaLinks())
        if (l.name == name)
            return &l;
    return nullptr;
}

bool veEnlaceOperadores(const QString &operatorName)
{
    // A case-sensitive exact match, so "admin" does not see the link.
    return operatorName == QLatin1String("ADMIN");
}

PermisoConfig tienePermiso(Database &db, const QString &operatorName, int number, const Translator *tr)
{
    const RightsDecision d = decidirPermiso(db, operatorName, RightsCheck::Configuracion, number, true, tr);
    return PermisoConfig{d.allowed, d.showRefusal, d.message, d.caption};
}

IdiomaSync sincronizarIdioma(int idioma, int activeLanguage)
{
    IdiomaSync s;
    // The stored index is zero-based, and a negative value keeps the active language. For example,
    // idioma 0 with active 2 gives 1 and changed; idioma -1 with active 3 gives 3 and not changed.
    s.language = idioma < 0 ? activeLanguage : idioma + 1;
    s.changed = s.language != activeLanguage;
    return s;
}

int aplicarIdioma(Database &db, int activeLanguage, const QString &configIni)
{
    const IdiomaSync s = sincronizarIdioma(loadOptions(db).idioma, activeLanguage);
    // config.ini is written only on a change, in section Language, key Language.
    if (s.changed)
        IniFile(configIni).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), s.language);
    return s.language;
}

} // namespace orv
