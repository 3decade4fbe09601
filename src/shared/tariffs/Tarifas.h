#pragma once
// The console's tariff cache, today's time bands and the arithmetic of session costs: what a
// session costs by a named tariff or by the bands, how costs are rounded, what time a credit or an
// amount buys, and how a remaining time is shown.
//
// All money is orv::Money (1/10000 units) and every computation is exact integer arithmetic with
// one half-to-even rounding where a rounding is due; binary floating point gets the halves wrong.
// Times are milliseconds unless a name says otherwise. "Now" comes from orv::Clock, or from an
// explicit time of day so that the station timer can read the clock once per tick.
//
// No window code here: the main window owns one TarifasCache and a QTimer that calls
// comprobarDia() every second.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>
#include "shared/money/Money.h"

class QSqlRecord;

namespace orv {

class Clock;
class Database;

constexpr std::int64_t MsPorHora = 3600000;
constexpr std::int64_t MsPorDia = 86400000;

// One row of lintarifas. franja_ini is kept but not used by the arithmetic.
struct IntervaloTarifa {
    std::int32_t franja_ini = 0;   // minutes
    std::int32_t franja_fin = 0;   // minutes: the end of the interval
    Money precio;                  // price of a session whose length falls into the interval
};

// One cached tariff.
struct Ttarifas {
    enum : std::int32_t { Fija = 0, Variable = 1 };
    QString Nombre;
    std::int32_t Tipo = Fija;             // 0 fixed; anything else is priced by intervals
    Money CosHora;                        // price per hour (fixed tariffs)
    Money CosMin;                         // minimum charge of a session (fixed tariffs)
    QList<IntervaloTarifa> Intervalos;    // ascending franja_fin (variable tariffs); empty: none
    bool esFija() const { return Tipo == Fija; }
};

// One time band of a weekday. Only the times of day of franja_ini and franja_fin matter.
struct Tfranjas {
    std::int32_t dia = 0;   // 0 Monday .. 6 Sunday
    QTime franja_ini;
    QTime franja_fin;
    QString tarifa;         // name of the fixed tariff in force during the band
};

// --- Band geometry, on times of day in ms since midnight -------------------------------------
// A band whose end is after its start holds [start, end]; one whose start is after its end
// crosses midnight and holds [start, 24:00) and [00:00, end]; start == end holds the whole day.
// Both ends are included. TarifasCache::IndiceFranja finds the band holding a time.
int MsDelDia(const QDateTime &dt);

// --- Pure arithmetic -------------------------------------------------------------------------
// The price factor of a session is (1 - descuento/100) * porcentaje/100; stations always use 0
// and 100, a factor of 1.
//
// Cost of ms at an hourly price. With an account: rounded to 1/10000. Without: a whole number of
// rounding steps (halves to the even number of steps). paso <= 0 counts as 0.01.
Money CosteRedondeado(bool conCuenta, Money precioHora, std::int64_t ms, Money paso,
                      int descuento = 0, int porcentaje = 100);
// "HH:MM" from seconds: whole hours with at least two digits, ":", minutes of the hour with two
// digits (3725 -> "01:02", 360000 -> "100:00"). A negative time is shown with a leading "-".
QString FormatoHoraMinutos(std::int64_t segundos);

// The tariff names as the database holds them now, in the order CargarTarifas loads them (the
// fixed tariffs, then the variable ones, each by id): the editors' lists follow a tariff added
// while the program runs.
QStringList NombresTarifas(Database &db);
// TiempoParaCredito's unit (1/10000 day) to ms, as the station timer converts it: whole seconds,
// rounded half to even, times 1000 (625 -> 5400000).
std::int64_t MsDeFraccionDia(std::int64_t diezmilesimasDeDia);

// --- The cache -------------------------------------------------------------------------------
// Tariffs are loaded once at start (changes are seen after the next start); today's bands are
// loaded at start and again whenever the weekday changes. Several caches may coexist (tests).
//
// Records in ListaTarifas() keep their address until the next CargarTarifas()/LimpiarTarifas(),
// so a station may keep a `const Ttarifas *` (its TarifaActual) for the whole run.
class TarifasCache {
public:
    // db: the console's connection (may be set later); clock: nullptr uses Clock::instance().
    explicit TarifasCache(Database *db = nullptr, const Clock *clock = nullptr);
    // The look-ups point into the list: a copy would point into the original.
    TarifasCache(const TarifasCache &) = delete;
    TarifasCache &operator=(const TarifasCache &) = delete;

    void setDatabase(Database *db) { db_ = db; }
    Database *database() const { return db_; }
    void setClock(const Clock *clock) { clock_ = clock; }
    const Clock &clock() const;

    // Start-time settings. setPasoRedondeo applies the 0.01 rule for values not above zero.
    void setPasoRedondeo(Money paso);
    Money PasoRedondeo() const { return paso_; }
    void setCambioTarifa(int cambio) { cambioTarifa_ = cambio; }
    int CambioTarifa() const { return cambioTarifa_; }

    // --- Loading (database errors are thrown as DbError) ---
    // Empties ListaTarifas and fills it as the start sequence does: the fixed tariffs (tipo = 0)
    // in table order, then the variable ones (tipo = 1) with their intervals. Also forgets the
    // hourly prices remembered by CosteHoraTarifa.
    void CargarTarifas();
    void CargarTarifas(Database &db) { setDatabase(&db); CargarTarifas(); }
    // Appends one tariff from a tarifas row (NOM, TIPO, COS_HORA, COS_MIN, ID_TAR); for a
    // variable tariff its lintarifas rows are read, ordered by franja_fin.
    const Ttarifas &CargarTarifa(const QSqlRecord &tarifa);
    // Appends an already built record (tools and tests).
    const Ttarifas &CargarTarifa(Ttarifas tarifa);
    void LimpiarTarifas();

    // Loads the bands of today's weekday (clock's date) ordered by franja_fin and sets
    // DiaFranjas. The bands in memory are replaced only when the whole read succeeded.
    void CargarFranjasHoy();
    void CargarFranjasHoy(Database &db) { setDatabase(&db); CargarFranjasHoy(); }
    // Replaces today's bands without the database (tools and tests). dia: 0 Monday .. 6 Sunday.
    // When dia is the day after the bands in memory, those become yesterday's bands.
    void setFranjasHoy(int dia, const QList<Tfranjas> &franjas);
    // The work of the one-second band timer: when the clock's weekday differs from DiaFranjas,
    // reload the bands. Returns true when it reloaded. A failed reload keeps the old bands, is
    // thrown to the caller, and is retried no sooner than a minute later.
    bool comprobarDia();

    const std::deque<Ttarifas> &ListaTarifas() const { return tarifas_; }
    const QList<Tfranjas> &FranjasHoy() const { return franjas_; }
    int DiaFranjas() const { return diaFranjas_; }   // 0 Monday .. 6 Sunday; -1 before the first load

    // --- Look-ups ---
    // First record whose Nombre equals the name exactly (case-sensitive); nullptr when none.
    const Ttarifas *BuscarTarifa(const QString &nombre) const;
    // Index in FranjasHoy() of the first band holding that time of day; -1 when none does.
    int IndiceFranja(int msDelDia) const;
    // Sets tarifa to the tariff of the band holding the current time of day; leaves it unchanged
    // (and returns false) when no band does.
    bool TarifaFranjaActual(QString &tarifa) const;
    // cos_hora of the tarifas row with that nom, -1 when there is none. Read from the database
    // once per name and then remembered until the next CargarTarifas(). Without a database the
    // cached fixed tariff's CosHora is used.
    Money CosteHoraTarifa(const QString &nombre) const;

    // --- Costs (raw money). Cuenta: login of the session's account; empty = no account ---
    Money CosteRedondeado(const QString &Cuenta, Money precioHora, std::int64_t ms,
                          int Descuento = 0, int Porcentaje = 100) const;
    // Cost of a session of Tiempo ms under a tariff; an unknown tariff costs 0.
    Money CosteSesion(int Descuento, std::int64_t Tiempo, int Porcentaje, const QString &Tarifa,
                      const QString &Cuenta) const;
    Money CosteSesion(int Descuento, std::int64_t Tiempo, int Porcentaje, const Ttarifas *Tarifa,
                      const QString &Cuenta) const;
    // Cost of a stretch at one band's tariff. With PrimerTramo, a fixed tariff whose cost is below
    // its minimum gives -CosMin (the minimum applies). A variable tariff prices the stretch as a
    // session of that length.
    Money CosteTramo(int Descuento, std::int64_t ms, int Porcentaje, const QString &Tarifa,
                     const QString &Cuenta, bool PrimerTramo) const;
    Money CosteTramo(int Descuento, std::int64_t ms, int Porcentaje, const Ttarifas *Tarifa,
                     const QString &Cuenta, bool PrimerTramo) const;
    // Cost of a session of Tiempo ms charged by the bands. DesdeAhora false: it ended now (started
    // Tiempo ago), and a part before midnight is priced by yesterday's bands; true: it starts now,
    // by today's. No band today, or no band holding the start of the session: 0. Once the whole
    // session at its first band's tariff reaches that tariff's minimum, the cost never falls
    // below that minimum.
    Money CostePorFranjas(int Descuento, std::int64_t Tiempo, const QString &Cuenta, bool DesdeAhora,
                          int Porcentaje) const;
    Money CostePorFranjas(int Descuento, std::int64_t Tiempo, const QString &Cuenta, bool DesdeAhora,
                          int Porcentaje, int ahoraMsDelDia) const;
    // Price of a prepaid time from now by the bands, without an account (keypad dialog).
    Money CosteTiempoFranjas(std::int64_t ms, int Porcentaje) const;
    Money CosteTiempoFranjas(std::int64_t ms, int Porcentaje, int ahoraMsDelDia) const;

    // --- Time that money buys ---
    // The time a credit buys, in 1/10000 of a day, rounded half to even (MsDeFraccionDia turns it
    // into ms). tipo 0: by the named tariff's hourly price; 1: by walking today's bands from now;
    // other kinds, unknown tariffs, a credit not above zero: 0. The band walk gives what an
    // endless walk round the bands would give, but counts whole turns instead of walking them;
    // when no band can spend the credit (no fixed tariff with a positive price) it stops after
    // one turn with the time found so far (0). Now in no band: 0.
    std::int64_t TiempoParaCredito(int tipo, const QString &Tarifa, Money credito, int Porcentaje) const;
    std::int64_t TiempoParaCredito(int tipo, const QString &Tarifa, Money credito, int Porcentaje,
                                   int ahoraMsDelDia) const;
    // The time an amount buys, in ms (rounded half to even): at precioHora when PorFranjas is
    // false or CambioTarifa is not 0, otherwise by walking today's bands from now.
    std::int64_t TiempoParaImporte(int Porcentaje, bool PorFranjas, Money precioHora, Money importe) const;
    std::int64_t TiempoParaImporte(int Porcentaje, bool PorFranjas, Money precioHora, Money importe,
                                   int ahoraMsDelDia) const;

private:
    struct Banda {            // FranjasHoy() entry prepared for the arithmetic
        int ini = 0, fin = 0;     // ms since midnight
        std::int64_t duracion = 0;
        const Ttarifas *tarifa = nullptr;
        mutable Money precioHora;          // CosteHoraTarifa of its tariff, once read
        mutable bool precioLeido = false;
    };
    // Tariff names are looked up every second for every busy station: a short FNV-1a over the
    // UTF-16 units is several times cheaper than QHash's seeded string hash.
    struct HashNombre {
        std::size_t operator()(const QString &s) const noexcept;
    };
    struct TiempoExacto {     // numerador / denominador ms
        __int128 num = 0;
        __int128 den = 1;
    };

    void indexarTarifas();
    void prepararFranjas();
    void ponerFranjas(int dia, const QList<Tfranjas> &hoy, const QList<Tfranjas> &ayer);
    static int indiceEn(const std::vector<Banda> &bandas, int msDelDia);
    std::optional<Money> costeTramos(const std::vector<Banda> &bandas, std::int64_t ciclo, int inicio,
                                     std::int64_t tiempo, int Descuento, int Porcentaje, const QString &Cuenta) const;
    int ahoraMsDelDia() const;
    TiempoExacto recorrerFranjas(std::int64_t credito, std::int64_t factor, int ahora) const;
    Money precioBanda(std::size_t i) const;

    Database *db_ = nullptr;
    const Clock *clock_ = nullptr;
    Money paso_ = Money::fromRaw(100);
    int cambioTarifa_ = 0;

    std::deque<Ttarifas> tarifas_;
    std::unordered_map<QString, const Ttarifas *, HashNombre> porNombre_;
    mutable std::unordered_map<QString, Money, HashNombre> costeHora_;

    QList<Tfranjas> franjas_;
    std::vector<Banda> bandas_;
    std::int64_t duracionCiclo_ = 0;   // sum of the bands' lengths
    QList<Tfranjas> franjasAyer_;
    std::vector<Banda> bandasAyer_;
    std::int64_t cicloAyer_ = 0;
    int diaFranjas_ = -1;
    std::int64_t fallo_ = -1;          // monotonic ms of the last failed reload, -1 none
};

} // namespace orv
