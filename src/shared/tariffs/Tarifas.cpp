#include "shared/tariffs/Tarifas.h"

#include <QSqlRecord>
#include <limits>
#include <optional>
#include "platform/Clock.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"

namespace orv {

namespace {

using i128 = __int128;

constexpr std::int64_t I64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64Min = std::numeric_limits<std::int64_t>::min();
// Raw money per hour times ms, over these units, is raw money.
constexpr std::int64_t DenHoraRaw = MsPorHora * 10000;   // ms per hour x factor denominator
constexpr std::int64_t DenFactor = 10000;

bool cabeEn64(i128 v) { return v >= I64Min && v <= I64Max; }

std::int64_t saturar(i128 v)
{
    if (v > I64Max)
        return I64Max;
    if (v < I64Min)
        return I64Min;
    return std::int64_t(v);
}

// a / b rounded to the nearest integer, halves to the even neighbour (b > 0).
i128 dividirPar(i128 a, i128 b)
{
    if (cabeEn64(a) && cabeEn64(b))
        return divRoundHalfEven(std::int64_t(a), std::int64_t(b));
    i128 q = a / b;
    i128 r = a - q * b;
    if (r < 0) {      // truncated toward zero: make it floor
        q -= 1;
        r += b;
    }
    const i128 doble = 2 * r;
    if (doble > b || (doble == b && (q & 1) != 0))
        q += 1;
    return q;
}

// Numerator of the price factor over DenFactor: (100 - descuento) * porcentaje.
std::int64_t factorDe(int descuento, int porcentaje)
{
    return std::int64_t(100 - descuento) * porcentaje;
}

Money aplicarFactor(Money precio, std::int64_t factor)
{
    if (factor == DenFactor)
        return precio;
    return Money::fromRaw(saturar(dividirPar(i128(precio.raw()) * factor, DenFactor)));
}

// Band times arrive as date-time values (the day part is meaningless) or, from a plain text
// column, as text; only the time of day is kept.
QTime horaDe(const QVariant &v)
{
    if (v.isNull())
        return QTime(0, 0);
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().time();
    const QDateTime dt = Dialect::toDateTime(v);
    if (dt.isValid())
        return dt.time();
    const QString texto = v.toString().trimmed();
    const QString hora = texto.section(QLatin1Char(' '), -1);
    for (const char *formato : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(hora, QLatin1String(formato));
        if (t.isValid())
            return t;
    }
    return QTime(0, 0);
}

int msDe(const QTime &t) { return t.isValid() ? t.msecsSinceStartOfDay() : 0; }

bool contiene(int ini, int fin, int t)
{
    if (fin > ini)
        return t >= ini && t <= fin;
    if (ini > fin)
        return t >= ini || t <= fin;
    return true;
}

std::int64_t restante(int ini, int fin, int t)
{
    if (fin > ini)
        return fin - t;
    if (ini > fin)
        return t >= ini ? fin + MsPorDia - t : fin - t;
    return t < fin ? fin - t : fin + MsPorDia - t;
}

std::int64_t duracion(int ini, int fin)
{
    if (fin > ini)
        return fin - ini;
    if (ini > fin)
        return fin + MsPorDia - ini;
    return MsPorDia;
}

// Stretches between bands are charged in whole seconds.
std::int64_t segundosEnteros(std::int64_t ms) { return ms / 1000 * 1000; }

// The price of a variable tariff for a stretch of ms, by its intervals as CosteSesion prices it.
Money precioVariable(const Ttarifas &T, std::int64_t ms, std::int64_t factor)
{
    const QList<IntervaloTarifa> &iv = T.Intervalos;
    if (iv.isEmpty())
        return Money();
    if (iv.size() == 1)
        return aplicarFactor(iv.front().precio, factor);
    const std::int64_t minutos = divRoundHalfEven(ms, 60000);
    for (const IntervaloTarifa &i : iv)
        if (minutos < i.franja_fin)
            return aplicarFactor(i.precio, factor);
    return aplicarFactor(iv.back().precio, factor);
}

} // namespace

// --- Band geometry ---------------------------------------------------------------------------

int MsDelDia(const QDateTime &dt) { return msDe(dt.time()); }

// --- Pure arithmetic -------------------------------------------------------------------------

Money CosteRedondeado(bool conCuenta, Money precioHora, std::int64_t ms, Money paso, int descuento,
                      int porcentaje)
{
    const std::int64_t factor = factorDe(descuento, porcentaje);
    // A factor of 1 (always, at the stations) cancels out and keeps long sessions in 64 bits.
    const i128 num = i128(precioHora.raw()) * ms * (factor == DenFactor ? 1 : factor);
    const i128 den = factor == DenFactor ? MsPorHora : DenHoraRaw;
    if (conCuenta)
        return Money::fromRaw(saturar(dividirPar(num, den)));
    const std::int64_t p = pasoRedondeo(paso).raw();
    return Money::fromRaw(saturar(dividirPar(num, den * p) * p));
}

QString FormatoHoraMinutos(std::int64_t segundos)
{
    const bool negativo = segundos < 0;
    const std::uint64_t s = negativo ? 0 - std::uint64_t(segundos) : std::uint64_t(segundos);
    const QString texto = QString::asprintf("%.2llu:%.2llu", (unsigned long long)(s / 3600),
                                            (unsigned long long)(s % 3600 / 60));
    return negativo && s >= 60 ? QLatin1Char('-') + texto : texto;
}

std::int64_t MsDeFraccionDia(std::int64_t diezmilesimasDeDia)
{
    return saturar(dividirPar(i128(diezmilesimasDeDia) * 86400, 10000) * 1000);
}

// --- Cache: loading --------------------------------------------------------------------------

void TarifasCache::setPasoRedondeo(Money paso) { paso_ = pasoRedondeo(paso); }

TarifasCache::TarifasCache(Database *db, const Clock *clock) : db_(db), clock_(clock) {}

const Clock &TarifasCache::clock() const
{
    return clock_ ? *clock_ : Clock::instance();
}

int TarifasCache::ahoraMsDelDia() const
{
    return MsDelDia(clock().now());
}

std::size_t TarifasCache::HashNombre::operator()(const QString &s) const noexcept
{
    std::uint64_t h = 14695981039346656037ull;
    for (const QChar c : s) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return std::size_t(h);
}

void TarifasCache::LimpiarTarifas()
{
    tarifas_.clear();
    costeHora_.clear();
    indexarTarifas();
}

void TarifasCache::CargarTarifas()
{
    if (!db_)
        throw DbError(QStringLiteral("No database connection for the tariffs"));
    // Rows first, then their intervals: no two statements open on the connection at once.
    QList<QSqlRecord> filas;
    for (int tipo : {0, 1}) {
        Query q = db_->query(QStringLiteral("SELECT * FROM tarifas WHERE tipo = ? ORDER BY id_tar"));
        q.bind(tipo).exec();
        while (q.next())
            filas.append(q.record());
    }
    LimpiarTarifas();
    for (const QSqlRecord &fila : filas)
        CargarTarifa(fila);
}

QStringList NombresTarifas(Database &db)
{
    QStringList r;
    for (int tipo : {0, 1}) {
        Query q = db.query(QStringLiteral("SELECT nom FROM tarifas WHERE tipo = ? ORDER BY id_tar"));
        q.bind(tipo).exec();
        while (q.next())
            r << q.value(0).toString();
    }
    return r;
}

const Ttarifas &TarifasCache::CargarTarifa(const QSqlRecord &fila)
{
    Ttarifas t;
    t.Nombre = fila.value(QStringLiteral("NOM")).toString();
    t.Tipo = fila.value(QStringLiteral("TIPO")).toInt();
    if (t.Tipo == Ttarifas::Fija) {
        t.CosHora = Dialect::toMoney(fila.value(QStringLiteral("COS_HORA")));
        t.CosMin = Dialect::toMoney(fila.value(QStringLiteral("COS_MIN")));
    } else if (db_) {
        Query q = db_->query(QStringLiteral(
            "SELECT franja_ini, franja_fin, precio FROM lintarifas WHERE id_tarifa = ? ORDER BY franja_fin"));
        q.bind(fila.value(QStringLiteral("ID_TAR"))).exec();
        while (q.next())
            t.Intervalos.append({q.value(0).toInt(), q.value(1).toInt(), Dialect::toMoney(q.value(2))});
    }
    return CargarTarifa(std::move(t));
}

const Ttarifas &TarifasCache::CargarTarifa(Ttarifas tarifa)
{
    tarifas_.push_back(std::move(tarifa));
    const Ttarifas &t = tarifas_.back();
    porNombre_.emplace(t.Nombre, &t);   // the first record with a name wins
    prepararFranjas();   // bands may name the new tariff
    return t;
}

void TarifasCache::indexarTarifas()
{
    porNombre_.clear();
    for (const Ttarifas &t : tarifas_)
        porNombre_.emplace(t.Nombre, &t);
    prepararFranjas();
}

void TarifasCache::CargarFranjasHoy()
{
    if (!db_)
        throw DbError(QStringLiteral("No database connection for the time bands"));
    const int dia = clock().now().date().dayOfWeek() - 1;   // 0 Monday .. 6 Sunday
    auto leer = [this](int d) {
        QList<Tfranjas> r;
        Query q = db_->query(QStringLiteral(
            "SELECT dia, franja_ini, franja_fin, tarifa FROM franjas WHERE dia = ? ORDER BY franja_fin"));
        q.bind(d).exec();
        while (q.next())
            r.append({q.value(0).toInt(), horaDe(q.value(1)), horaDe(q.value(2)), q.value(3).toString()});
        return r;
    };
    // Yesterday's bands too: they price what a session running across midnight used before it.
    const QList<Tfranjas> hoy = leer(dia);
    const QList<Tfranjas> ayer = leer((dia + 6) % 7);
    ponerFranjas(dia, hoy, ayer);
}

void TarifasCache::setFranjasHoy(int dia, const QList<Tfranjas> &franjas)
{
    // The day after the bands in memory: those were yesterday's.
    const bool siguiente = diaFranjas_ >= 0 && dia == (diaFranjas_ + 1) % 7;
    ponerFranjas(dia, franjas, siguiente ? franjas_ : QList<Tfranjas>());
}

void TarifasCache::ponerFranjas(int dia, const QList<Tfranjas> &hoy, const QList<Tfranjas> &ayer)
{
    franjas_ = hoy;
    franjasAyer_ = ayer;
    diaFranjas_ = dia;
    fallo_ = -1;
    prepararFranjas();
}

void TarifasCache::prepararFranjas()
{
    auto preparar = [this](const QList<Tfranjas> &franjas, std::vector<Banda> &bandas, std::int64_t &ciclo) {
        bandas.clear();
        bandas.reserve(franjas.size());
        ciclo = 0;
        for (const Tfranjas &f : franjas) {
            Banda b;
            b.ini = msDe(f.franja_ini);
            b.fin = msDe(f.franja_fin);
            b.duracion = duracion(b.ini, b.fin);
            b.tarifa = BuscarTarifa(f.tarifa);
            ciclo += b.duracion;
            bandas.push_back(b);
        }
    };
    preparar(franjas_, bandas_, duracionCiclo_);
    preparar(franjasAyer_, bandasAyer_, cicloAyer_);
}

bool TarifasCache::comprobarDia()
{
    const int dia = clock().now().date().dayOfWeek() - 1;
    if (dia == diaFranjas_)
        return false;
    // After a failed reload keep yesterday's bands and try again a minute later, rather than
    // billing the day with no bands or reporting the same failure every second.
    const std::int64_t ahora = clock().monotonicMs();
    if (fallo_ >= 0 && ahora - fallo_ < 60000)
        return false;
    try {
        CargarFranjasHoy();
    } catch (...) {
        fallo_ = ahora;
        throw;
    }
    return true;
}

// --- Cache: look-ups -------------------------------------------------------------------------

const Ttarifas *TarifasCache::BuscarTarifa(const QString &nombre) const
{
    const auto it = porNombre_.find(nombre);
    return it == porNombre_.end() ? nullptr : it->second;
}

int TarifasCache::indiceEn(const std::vector<Banda> &bandas, int msDelDia)
{
    for (std::size_t i = 0; i < bandas.size(); ++i)
        if (contiene(bandas[i].ini, bandas[i].fin, msDelDia))
            return int(i);
    return -1;
}

int TarifasCache::IndiceFranja(int msDelDia) const
{
    return indiceEn(bandas_, msDelDia);
}

bool TarifasCache::TarifaFranjaActual(QString &tarifa) const
{
    const int i = IndiceFranja(ahoraMsDelDia());
    if (i < 0)
        return false;
    tarifa = franjas_.at(i).tarifa;
    return true;
}

Money TarifasCache::CosteHoraTarifa(const QString &nombre) const
{
    const auto it = costeHora_.find(nombre);
    if (it != costeHora_.end())
        return it->second;
    Money precio = Money::fromRaw(-10000);
    if (db_) {
        Query q = db_->query(QStringLiteral("SELECT cos_hora FROM tarifas WHERE nom = ?"));
        q.bind(nombre).exec();
        if (q.next())
            precio = Dialect::toMoney(q.value(0));
    } else if (const Ttarifas *t = BuscarTarifa(nombre)) {
        precio = t->CosHora;
    }
    costeHora_.emplace(nombre, precio);
    return precio;
}

Money TarifasCache::precioBanda(std::size_t i) const
{
    const Banda &b = bandas_[i];
    if (!b.precioLeido) {
        b.precioHora = CosteHoraTarifa(franjas_.at(int(i)).tarifa);
        b.precioLeido = true;
    }
    return b.precioHora;
}

// --- Costs -----------------------------------------------------------------------------------

Money TarifasCache::CosteRedondeado(const QString &Cuenta, Money precioHora, std::int64_t ms,
                                    int Descuento, int Porcentaje) const
{
    return orv::CosteRedondeado(!Cuenta.isEmpty(), precioHora, ms, paso_, Descuento, Porcentaje);
}

Money TarifasCache::CosteSesion(int Descuento, std::int64_t Tiempo, int Porcentaje,
                                const QString &Tarifa, const QString &Cuenta) const
{
    return CosteSesion(Descuento, Tiempo, Porcentaje, BuscarTarifa(Tarifa), Cuenta);
}

Money TarifasCache::CosteSesion(int Descuento, std::int64_t Tiempo, int Porcentaje,
                                const Ttarifas *T, const QString &Cuenta) const
{
    if (!T)
        return Money();
    if (Tiempo < 0)
        Tiempo = 0;
    const std::int64_t factor = factorDe(Descuento, Porcentaje);
    if (!T->esFija())
        return precioVariable(*T, Tiempo, factor);
    const Money c = orv::CosteRedondeado(!Cuenta.isEmpty(), T->CosHora, Tiempo, paso_, Descuento, Porcentaje);
    return c < T->CosMin ? T->CosMin : c;
}

Money TarifasCache::CosteTramo(int Descuento, std::int64_t ms, int Porcentaje, const QString &Tarifa,
                               const QString &Cuenta, bool PrimerTramo) const
{
    return CosteTramo(Descuento, ms, Porcentaje, BuscarTarifa(Tarifa), Cuenta, PrimerTramo);
}

Money TarifasCache::CosteTramo(int Descuento, std::int64_t ms, int Porcentaje, const Ttarifas *T,
                               const QString &Cuenta, bool PrimerTramo) const
{
    if (!T)
        return Money();
    // Bands name fixed tariffs; one whose kind was changed later prices its stretch by length.
    if (!T->esFija())
        return CosteSesion(Descuento, ms, Porcentaje, T, Cuenta);
    const Money c = orv::CosteRedondeado(!Cuenta.isEmpty(), T->CosHora, ms, paso_, Descuento, Porcentaje);
    if (PrimerTramo && c < T->CosMin)
        return -T->CosMin;
    return c;
}

Money TarifasCache::CostePorFranjas(int Descuento, std::int64_t Tiempo, const QString &Cuenta,
                                    bool DesdeAhora, int Porcentaje) const
{
    if (Tiempo <= 0 || bandas_.empty())
        return Money();
    return CostePorFranjas(Descuento, Tiempo, Cuenta, DesdeAhora, Porcentaje, ahoraMsDelDia());
}

// The cost of a span of `tiempo` ms that starts at `inicio` (ms of the day), walked over one
// day's bands: a span inside its first band is charged on its exact length; once it spans several
// bands each stretch is charged in whole seconds. No minimum here: the caller applies it. A start
// in no band gives nullopt.
std::optional<Money> TarifasCache::costeTramos(const std::vector<Banda> &bandas, std::int64_t ciclo, int inicio,
                                               std::int64_t tiempo, int Descuento, int Porcentaje,
                                               const QString &Cuenta) const
{
    const std::size_t n = bandas.size();
    const int i0 = indiceEn(bandas, inicio);
    if (i0 < 0)
        return std::nullopt;
    const Ttarifas *t0 = bandas[i0].tarifa;
    const std::int64_t primero = n == 1 ? tiempo : restante(bandas[i0].ini, bandas[i0].fin, inicio);
    if (primero >= tiempo)
        return CosteTramo(Descuento, tiempo, Porcentaje, t0, Cuenta, false);

    Money coste = CosteTramo(Descuento, segundosEnteros(primero), Porcentaje, t0, Cuenta, false);
    std::int64_t resto = tiempo - primero;
    std::size_t i = (std::size_t(i0) + 1) % n;

    // A span longer than a whole turn of the bands: every full turn costs the same, so count the
    // turns instead of walking them.
    if (resto > ciclo) {
        Money vuelta;
        for (const Banda &b : bandas)
            vuelta += CosteTramo(Descuento, segundosEnteros(b.duracion), Porcentaje, b.tarifa, Cuenta, false);
        const std::int64_t vueltas = (resto - 1) / ciclo;
        coste += vuelta * vueltas;
        resto -= vueltas * ciclo;
    }
    for (std::size_t paso = 0; paso <= n; ++paso) {
        const Banda &b = bandas[i];
        if (resto <= b.duracion) {
            coste += CosteTramo(Descuento, segundosEnteros(resto), Porcentaje, b.tarifa, Cuenta, false);
            break;
        }
        coste += CosteTramo(Descuento, segundosEnteros(b.duracion), Porcentaje, b.tarifa, Cuenta, false);
        resto -= b.duracion;
        i = (i + 1) % n;
    }
    return coste;
}

Money TarifasCache::CostePorFranjas(int Descuento, std::int64_t Tiempo, const QString &Cuenta,
                                    bool DesdeAhora, int Porcentaje, int ahora) const
{
    if (Tiempo <= 0 || bandas_.empty())
        return Money();

    // A session that ended now and began before midnight: its part before midnight is priced by
    // the bands of the day it fell in, the rest by today's, so the amount never drops when the
    // weekday's bands change.
    // (Only while the bands in memory are today's: after a failed reload they are all there is.)
    const bool cruzaMedianoche = !DesdeAhora && Tiempo > ahora && !bandasAyer_.empty()
                                 && clock().now().date().dayOfWeek() - 1 == diaFranjas_;
    const std::vector<Banda> &primeras = cruzaMedianoche ? bandasAyer_ : bandas_;
    const std::int64_t antes = cruzaMedianoche ? Tiempo - ahora : Tiempo;
    const int inicio = DesdeAhora ? ahora : int(((ahora - Tiempo) % MsPorDia + MsPorDia) % MsPorDia);

    if (!cruzaMedianoche && primeras.size() == 1)
        return CosteSesion(Descuento, Tiempo, Porcentaje, primeras[0].tarifa, Cuenta);
    const int i0 = indiceEn(primeras, inicio);
    if (i0 < 0)
        return Money();   // the bands do not cover the start of the session: nothing to charge by
    const Ttarifas *t0 = primeras[std::size_t(i0)].tarifa;

    // The whole session at the first band's tariff decides whether its minimum applies.
    const Money prueba = CosteTramo(Descuento, Tiempo, Porcentaje, t0, Cuenta, true);
    if (prueba < Money())
        return -prueba;

    const std::int64_t cicloPrimeras = cruzaMedianoche ? cicloAyer_ : duracionCiclo_;
    Money coste = costeTramos(primeras, cicloPrimeras, inicio, antes, Descuento, Porcentaje, Cuenta).value_or(Money());
    if (cruzaMedianoche)
        coste += costeTramos(bandas_, duracionCiclo_, 0, ahora, Descuento, Porcentaje, Cuenta).value_or(Money());
    // The minimum of the tariff the session began under stays charged once the session runs into
    // a cheaper band: what a session has cost never goes down.
    if (t0 && t0->esFija() && coste < aplicarFactor(t0->CosMin, factorDe(Descuento, Porcentaje)))
        coste = aplicarFactor(t0->CosMin, factorDe(Descuento, Porcentaje));
    return coste;
}

Money TarifasCache::CosteTiempoFranjas(std::int64_t ms, int Porcentaje) const
{
    return CostePorFranjas(0, ms, QString(), true, Porcentaje);
}

Money TarifasCache::CosteTiempoFranjas(std::int64_t ms, int Porcentaje, int ahora) const
{
    return CostePorFranjas(0, ms, QString(), true, Porcentaje, ahora);
}

// --- Time that money buys --------------------------------------------------------------------

// Walks today's bands from now, spending the credit band by band at each band's hourly price,
// and gives the time bought as an exact fraction of ms. factor is the price factor over 10000.
//
// A plain walk would go round the bands until the credit runs out. Every turn after the
// first band costs the same, so whole turns are counted by division: the result is the same, and
// at most two turns are walked. When a whole turn spends nothing (no band has a fixed tariff
// with a positive price) the credit can never run out; the walk then stops and the time found so
// far is the result (0 when nothing was bought).
TarifasCache::TiempoExacto TarifasCache::recorrerFranjas(std::int64_t credito, std::int64_t factor,
                                                        int ahora) const
{
    TiempoExacto r;
    if (credito <= 0 || factor <= 0 || bandas_.empty())
        return r;
    const int i0 = IndiceFranja(ahora);
    if (i0 < 0)
        return r;   // now is in no band: no price to buy time at
    const std::size_t n = bandas_.size();
    const Banda &actual = bandas_[i0];
    if (actual.ini == actual.fin) {   // one band all day
        const Money p = precioBanda(std::size_t(i0));
        if (p <= Money())
            return r;
        r.num = i128(credito) * DenHoraRaw;
        r.den = i128(p.raw()) * factor;
        return r;
    }

    i128 gastado = 0;
    i128 ms = 0;
    // One band: false to go on, true when the credit ran out inside it (r is then complete).
    // Each stretch costs what the session cost charges for it (CosteTramo), so that the time a
    // credit buys always costs that credit: a free tariff and a tariff the cache does not know
    // charge nothing, and their time is given; a variable tariff (put into a band before its kind
    // changed) costs its price for the stretch's length, bought whole or not at all.
    auto tramo = [&](std::size_t i, std::int64_t l, i128 *coste, i128 *tiempo) {
        const Banda &b = bandas_[i];
        i128 porHora = 0;   // hourly price x factor; 0 when the stretch cannot be bought in part
        i128 banda = 0;
        if (b.tarifa && !b.tarifa->esFija()) {
            banda = precioVariable(*b.tarifa, l, factor).raw();
        } else if (b.tarifa) {
            const Money p = precioBanda(i);
            if (p < Money())
                return false;   // no tariffs row any more: its price (-1) must not buy time
            porHora = i128(p.raw()) * factor;
            banda = dividirPar(i128(l) * porHora, DenHoraRaw);
        }
        if (gastado + banda <= credito) {
            gastado += banda;
            ms += l;
            if (coste) {
                *coste += banda;
                *tiempo += l;
            }
            return false;
        }
        if (porHora > 0) {
            r.num = ms * porHora + (i128(credito) - gastado) * DenHoraRaw;
            r.den = porHora;
        } else {
            r.num = ms;
            r.den = 1;
        }
        return true;
    };

    if (tramo(std::size_t(i0), restante(actual.ini, actual.fin, ahora), nullptr, nullptr))
        return r;
    i128 costeVuelta = 0, tiempoVuelta = 0;
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t i = (std::size_t(i0) + k) % n;
        if (tramo(i, bandas_[i].duracion, &costeVuelta, &tiempoVuelta))
            return r;
    }
    if (costeVuelta > 0) {
        const i128 vueltas = (i128(credito) - gastado) / costeVuelta;
        gastado += vueltas * costeVuelta;
        ms += vueltas * tiempoVuelta;
        for (std::size_t k = 1; k <= n; ++k) {
            const std::size_t i = (std::size_t(i0) + k) % n;
            if (tramo(i, bandas_[i].duracion, nullptr, nullptr))
                return r;
        }
    }
    r.num = ms;
    r.den = 1;
    return r;
}

std::int64_t TarifasCache::TiempoParaCredito(int tipo, const QString &Tarifa, Money credito,
                                             int Porcentaje) const
{
    return TiempoParaCredito(tipo, Tarifa, credito, Porcentaje, ahoraMsDelDia());
}

std::int64_t TarifasCache::TiempoParaCredito(int tipo, const QString &Tarifa, Money credito,
                                             int Porcentaje, int ahora) const
{
    const std::int64_t factor = factorDe(0, Porcentaje);
    if (credito <= Money() || factor <= 0)
        return 0;   // no credit buys no time
    if (tipo == 0) {
        const Ttarifas *t = BuscarTarifa(Tarifa);
        if (!t || !t->esFija() || t->CosHora <= Money())
            return 0;
        // credit / (price per hour x factor) hours, in 1/10000 day
        return saturar(dividirPar(i128(credito.raw()) * DenHoraRaw,
                                  i128(t->CosHora.raw()) * factor * 8640));
    }
    if (tipo == 1) {
        const TiempoExacto d = recorrerFranjas(credito.raw(), factor, ahora);
        return saturar(dividirPar(d.num, d.den * 8640));   // 8640 ms is 1/10000 day
    }
    return 0;
}

std::int64_t TarifasCache::TiempoParaImporte(int Porcentaje, bool PorFranjas, Money precioHora,
                                             Money importe) const
{
    return TiempoParaImporte(Porcentaje, PorFranjas, precioHora, importe, ahoraMsDelDia());
}

std::int64_t TarifasCache::TiempoParaImporte(int Porcentaje, bool PorFranjas, Money precioHora,
                                             Money importe, int ahora) const
{
    std::int64_t cantidad = importe.raw();
    if (Porcentaje >= 1)
        cantidad = saturar(dividirPar(i128(cantidad) * 100, Porcentaje));
    if (cantidad <= 0)
        return 0;
    if (!PorFranjas || cambioTarifa_ != 0) {
        if (precioHora <= Money())
            return 0;
        return saturar(dividirPar(i128(cantidad) * MsPorHora, precioHora.raw()));
    }
    // The amount already carries the price factor.
    const TiempoExacto d = recorrerFranjas(cantidad, DenFactor, ahora);
    return saturar(dividirPar(d.num, d.den));
}

} // namespace orv
