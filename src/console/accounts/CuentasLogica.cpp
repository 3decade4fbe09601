/*
 * Pure functions behind the accounts and prepaid-codes pages: they map actions to menu keys,
 * rights and buttons, turn typed quantities and vouchers into pending lines with range-checked
 * amounts, build new-account and quick-code defaults, and check then plan an account save.
 * validarCuenta is meant to run before planCuenta, whose row, ticket lines and credit movements
 * all come from the same pending lines. Direct top-ups go through leerEntradaRecarga, then
 * validarRecarga, then calcularRecarga; saldoResultante previews the same arithmetic while a line
 * is typed. Purge conditions, the LIKE pattern, the label range and the ORDER BY clause are built
 * from fixed text only. No state is kept between calls; counters and random digits come from the
 * caller's callbacks.
 */
#include "console/accounts/CuentasLogica.h"
#include "console/grid/RejillaPuestos.h"
#include "console/protocol/StationProtocolWire.h"
#include <cmath>

namespace orv {

// --- Actions ---------------------------------------------------------------------------------------

DefAccion definicion(AccionCuentas a)
{
    // Each entry gives the menu key, the rights action number, whether a selected row is needed,
    // and the button; the same action can carry a different rights number per view, e.g.
    // ImprimirLogin is 11 here and 5 for codes.
    switch (a) {
    case AccionCuentas::Nueva: return {"add", 0, false, -2};
    case AccionCuentas::Modificar: return {"mod", 1, true, -3};
    case AccionCuentas::Borrar: return {"erase", 2, true, -4};
    case AccionCuentas::Ficha: return {"fichacliente", -1, true, 0};
    case AccionCuentas::ImprimirLogin: return {"implogin", 11, true, 1};
    case AccionCuentas::Etiquetas: return {"etiquetas", 10, false, 2};
    case AccionCuentas::Email: return {"email", -1, false, 3};
    case AccionCuentas::RecargaTiempo: return {"modCreditoTiempo", 6, true, 5};
    case AccionCuentas::RecargaDinero: return {"modCredito", 5, true, 6};
    case AccionCuentas::RecargaCopias: return {"modCopias", 8, true, 7};
    case AccionCuentas::Buscar: return {"buscar", -1, false, 9};
    case AccionCuentas::Purgar: return {"DelcuentaCaducada", 13, true, 10};
    }
    // Reached only for a value outside the enumerators: an empty key, no rights check and no
    // button.
    return {"", -1, false, -1};
}

DefAccion definicion(AccionCodigos a)
{
    switch (a) {
    case AccionCodigos::Nuevo: return {"add", 0, false, -2};
    case AccionCodigos::Modificar: return {"mod", 1, true, -3};
    case AccionCodigos::Borrar: return {"erase", 2, true, -4};
    case AccionCodigos::ImprimirLogin: return {"implogin", 5, true, 1};
    case AccionCodigos::RecargaTiempo: return {"modCreditoTiempo", 3, true, 5};
    case AccionCodigos::RecargaCopias: return {"modCopias", 4, true, 7};
    case AccionCodigos::Buscar: return {"buscar", -1, false, 9};
    case AccionCodigos::Purgar: return {"DelCodigosCaducados", 6, true, 10};
    }
    return {"", -1, false, -1};
}

QList<AccionCuentas> accionesCuentas()
{
    using A = AccionCuentas;
    // The codes list leaves out Ficha, Etiquetas, Email and RecargaDinero, so the codes menu has
    // no money top-up.
    return {A::Nueva, A::Modificar, A::Borrar, A::Ficha, A::ImprimirLogin, A::Etiquetas, A::Email,
            A::RecargaTiempo, A::RecargaDinero, A::RecargaCopias, A::Buscar, A::Purgar};
}

QList<AccionCodigos> accionesCodigos()
{
    using A = AccionCodigos;
    return {A::Nuevo, A::Modificar, A::Borrar, A::ImprimirLogin, A::RecargaTiempo, A::RecargaCopias, A::Buscar, A::Purgar};
}

RecargaPuesto recargaParaPuesto(const QString &tipoTarifa)
{
    // Trimming lets a padded tariff code such as " 2 " still pick the account's time top-up; any
    // other text, empty included, falls to the money top-up.
    const QString t = tipoTarifa.trimmed();
    if (t == u"9")
        return RecargaPuesto::TiempoCodigo;
    if (t == u"2")
        return RecargaPuesto::TiempoCuenta;
    return RecargaPuesto::DineroCuenta;
}

// --- Lines -----------------------------------------------------------------------------------------

std::optional<double> cantidadDe(const QString &texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A text that parses to infinity or NaN is refused just like one that does not parse.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::int64_t redondeoPar(double v)
{
    // Non-finite input maps to 0 so NaN or infinity is never converted to an integer; e.g. 2.5
    // gives 2, 3.5 gives 4, -0.5 gives 0.
    if (!std::isfinite(v))
        return 0;
    return std::int64_t(std::nearbyint(v));   // the default rounding mode: half to even
}

Money importe(double unidades, Money precio)
{
    // A non-finite quantity charges nothing rather than reaching the Money multiplication.
    if (!std::isfinite(unidades))
        return Money();
    return Money::multiply(precio, unidades);
}

std::optional<Money> importeAcotado(double unidades, Money precio)
{
    const Money max = Money::typedLimit();
    // A unit price already beyond the typed limit is refused before multiplying, whatever the
    // quantity, zero included.
    if (precio > max || precio < -max)
        return std::nullopt;
    return Money::multiplyBounded(precio, unidades, max);
}

bool lineasAcotadas(const Lineas &l)
{
    Money s;
    const Money max = Money::typedLimit();
    for (const LineaPendiente &x : l) {
        const auto m = importeAcotado(x.unidades, x.precio);
        if (!m)
            return false;
        s += *m;
        // The running sum is checked after each line, so lines each within range can still fail
        // together, e.g. two lines of 0.6 × the limit; an empty list passes.
        if (s > max || s < -max)
            return false;
    }
    return true;
}

Money sumaImporte(const Lineas &l)
{
    Money s;
    // No range check here: importe saturates, so this is for lines that lineasAcotadas has
    // accepted.
    for (const LineaPendiente &x : l)
        s += importe(x.unidades, x.precio);
    return s;
}

std::int64_t sumaCantidad(const Lineas &l)
{
    std::int64_t s = 0;
    // Money lines carry cantidad 0, so only time minutes or copy pages add up.
    for (const LineaPendiente &x : l)
        s += x.cantidad;
    return s;
}

std::optional<LineaPendiente> lineaDeBono(Credito k, const Bono &b, double unidades)
{
    if (!std::isfinite(unidades))
        return std::nullopt;
    // Rounding before the line is built makes the ticket's units and the credited amount use one
    // whole number; e.g. 2.5 units of a 60-minute voucher gives 2 units and 120 minutes.
    const std::int64_t u = redondeoPar(unidades);
    LineaPendiente l{b.codigo, b.descripcion, double(u), b.precio, int(b.cantidad * u)};
    // Time needs positive minutes, which also refuses a voucher of 0 minutes or a quantity that
    // rounds to 0 (0.5 → 0).
    if (k == Credito::Tiempo && (u <= 0 || b.cantidad * u <= 0))
        return std::nullopt;
    // Copies need a voucher of at least one page and a quantity rounding to at least 1; 0.4 units
    // gives nothing.
    if (k == Credito::Copias && (b.cantidad < 1 || u <= 0))
        return std::nullopt;
    return l;
}

LineaPendiente lineaDinero(const QString &codigo, const QString &descripcion, double unidades, Money precio)
{
    // Money keeps the unrounded quantity; a non-finite one becomes 0, which vacia() then treats as
    // an empty line.
    return LineaPendiente{codigo, descripcion, std::isfinite(unidades) ? unidades : 0, precio, 0};
}

// --- Logins and passwords --------------------------------------------------------------------------

QString loginGenerado(int contador, const QString &digitos)
{
    // Example: counter 42 and digits "123456789" give "42123456789", cut to "4212345678".
    return (QString::number(contador) + digitos).left(10);
}

QString passwordDeOcho(const QString &ochoDigitos)
{
    // Indices 3 to 6, e.g. "12345678" gives "4567"; a shorter input gives fewer characters.
    return ochoDigitos.mid(3, 4);
}

// --- New account -----------------------------------------------------------------------------------

const QList<Bono> &Vales::de(Credito k) const
{
    // Any kind other than Tiempo or Copias reads the recargas table.
    return k == Credito::Tiempo ? bonos : k == Credito::Copias ? copias : recargas;
}

std::optional<Bono> Vales::buscar(Credito k, const QString &codigo) const
{
    // Both codes are trimmed and compared ignoring case, so " ab1 " finds "AB1"; an empty code
    // finds nothing, and with repeated codes the first row wins.
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    for (const Bono &b : de(k))
        if (b.codigo.trimmed().compare(c, Qt::CaseInsensitive) == 0)
            return b;
    return std::nullopt;
}

DefectoCuenta defectoCuenta(const Opciones &o, const Vales &vales, int items, const std::function<int()> &contador,
                            const std::function<QString(int)> &digitos)
{
    DefectoCuenta d;
    // The counter is called only when generation is on and a callback was given, since each call
    // takes the next number.
    if (o.op2_1 && contador)
        d.login = loginGenerado(contador(), digitos(o.cmb_1_val));
    // op2_2 chooses the password: 1 generated from eight random digits and shown in clear, 2 the
    // configured one; any other value leaves it empty with intropass on.
    if (o.op2_2 == 1) {
        d.intropass = false;
        d.password = passwordDeOcho(digitos(8));
        d.passwordEditable = true;
        d.passwordEnClaro = true;
    } else if (o.op2_2 == 2) {
        d.intropass = false;
        d.password = o.pass_ini.trimmed();
        d.passwordEditable = true;
    }
    d.nomodpass = o.op2_6;
    // The configured tariff is kept only when it indexes an existing item, e.g. op2_5 = 5 with 4
    // items leaves tarifa at -1.
    if (o.op2_5 >= 0 && o.op2_5 < items)
        d.tarifa = o.op2_5;
    d.nivel = o.ini_level;
    if (o.ini_time_act) {
        d.chkTiempo = true;
        // The default is one unit of the configured voucher; when no voucher has that code the box
        // is checked with no line.
        if (auto b = vales.buscar(Credito::Tiempo, o.ini_time))
            d.tiempo << LineaPendiente{b->codigo, b->descripcion, 1, b->precio, b->cantidad};
    }
    if (o.ini_copias_act) {
        d.chkCopias = true;
        d.pausar = o.ini_pausar_imp;
        if (auto b = vales.buscar(Credito::Copias, o.ini_copias))
            d.copias << LineaPendiente{b->codigo, b->descripcion, 1, b->precio, b->cantidad};
    }
    if (o.ini_met_act) {
        // Money credit excludes time credit: the later box unchecks the earlier.
        d.chkDinero = true;
        d.chkTiempo = false;
        d.bloquear = o.op2_4;
        // The money line carries no minutes or pages, hence cantidad 0.
        if (auto b = vales.buscar(Credito::Dinero, o.ini_met))
            d.dinero << LineaPendiente{b->codigo, b->descripcion, 1.0, b->precio, 0};
    }
    return d;
}

// --- Save ------------------------------------------------------------------------------------------

bool textoDePuesto(const QString &s)
{
    // The round trip through Windows-1252 alters any character outside that code page, so equality
    // holds only when every character survives.
    return protocolo::DeWindows1252(protocolo::AWindows1252(s)) == s;
}

ErrorCuenta validarCuenta(const FormCuenta &f, const std::function<bool(const QString &)> &existe)
{
    // Upper-cased here as in planCuenta, so existe is asked about the form that will be stored.
    const QString login = f.login.trimmed().toUpper();
    if (login.isEmpty())
        return ErrorCuenta::LoginVacio;
    if (!textoDePuesto(login))
        return ErrorCuenta::LoginCaracteres;
    // Keeping the original login while modifying skips the duplicate check, since the row found
    // would be this account.
    const bool mismo = f.modificando && login.compare(f.loginOriginal.trimmed(), Qt::CaseInsensitive) == 0;
    // A null existe skips the duplicate check.
    if (!mismo && existe && existe(login))
        return ErrorCuenta::CuentaExiste;
    // Passwords are compared untrimmed, so a trailing blank in one box is a mismatch.
    if (f.pass1 != f.pass2)
        return ErrorCuenta::PasswordDistinto;
    if (!textoDePuesto(f.pass1))
        return ErrorCuenta::PassCaracteres;
    // A money account must have a tariff item selected.
    if (f.chkDinero && f.tarifa < 0)
        return ErrorCuenta::NoTarifa;
    // What the new account's ticket would charge: every line and the sum within range.
    if (f.esNueva && !lineasAcotadas(f.dinero + f.tiempo + f.copias))
        return ErrorCuenta::Importe;
    return ErrorCuenta::Ninguno;
}

QString claveError(ErrorCuenta e)
{
    switch (e) {
    case ErrorCuenta::LoginVacio: return QStringLiteral("MensajeCuenta");
    case ErrorCuenta::LoginCaracteres: return QStringLiteral("LoginCaracteres");
    case ErrorCuenta::PassCaracteres: return QStringLiteral("PassCaracteres");
    case ErrorCuenta::CuentaExiste: return QStringLiteral("cuentaexiste");
    case ErrorCuenta::PasswordDistinto: return QStringLiteral("RepetirPass");
    case ErrorCuenta::NoTarifa: return QStringLiteral("NoTarifa");
    case ErrorCuenta::Importe: return QStringLiteral("ImporteMaximo");
    case ErrorCuenta::Ninguno: break;
    }
    // Ninguno has no message and gets an empty key.
    return {};
}

std::optional<int> edad(const QDate &nacimiento, const QDate &hoy)
{
    // A birth year not before this year gives no age; a birthday not yet reached this year takes
    // one off.
    if (!nacimiento.isValid() || !hoy.isValid() || nacimiento.year() >= hoy.year())
        return std::nullopt;
    int a = hoy.year() - nacimiento.year();
    // Example: ten years after the birth year, the day before the birthday gives 9 and the
    // birthday itself gives 10.
    if (hoy.month() < nacimiento.month() || (hoy.month() == nacimiento.month() && hoy.day() < nacimiento.day()))
        --a;
    return a;
}

QString textoOpcional(const QString &s, int blancos)
{
    // Only emptiness after trimming decides; a non-blank text keeps its own blanks.
    return s.trimmed().isEmpty() ? QString(blancos, QLatin1Char(' ')) : s;
}

namespace {

QDateTime dia(const QDate &d)
{
    // An invalid date stays a null QDateTime instead of becoming a midnight.
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace

LineaTicket lineaTicket(const LineaPendiente &l, int idTax)
{
    LineaTicket t;
    t.idArt = 0;
    // The amount comes from importe, the same as the money movement planCuenta records for the
    // line; idArt 0 with bono set marks a voucher line.
    t.importe = importe(l.unidades, l.precio);
    t.cant = l.unidades;
    t.precio = l.precio;
    t.articulo = l.descripcion;
    t.codigo = l.codigo;
    t.bono = true;
    t.idTax = idTax;
    return t;
}

PlanCuenta planCuenta(const FormCuenta &f, int idTax)
{
    PlanCuenta p;
    DatosCuenta &c = p.fila;
    // Stored trimmed and upper-cased, the same form validarCuenta checked.
    c.Login = f.login.trimmed().toUpper();
    c.Pass = f.pass1;
    c.Observaciones = f.observaciones;
    c.Bloquear = f.bloquear;
    c.Intropass = f.intropass;
    c.Nomodpass = f.nomodpass;
    c.Desactivada = f.desactivada;
    c.BonoCredito_act = f.chkDinero;
    c.BonoTiempo_act = f.chkTiempo;
    c.PausarCopias = f.pausar;
    c.BonoCopias_act = f.chkCopias;
    c.Edad = f.edad;
    c.Alta = dia(f.alta);
    c.Ultima = dia(f.ultima);
    c.Fecha_nac = dia(f.fechaNac);
    c.ID_Level = f.nivel;
    // Tipo is "3" by default, "2" for time, and money overrides time: "0" with a tariff item above
    // 0, "1" with item 0, so a form with both boxes checked is stored as money.
    c.Tipo = QStringLiteral("3");
    if (f.chkTiempo)
        c.Tipo = QStringLiteral("2");
    if (f.chkDinero)
        c.Tipo = f.tarifa > 0 ? QStringLiteral("0") : QStringLiteral("1");
    c.Tarifa = f.tarifaTexto;
    c.Localidad = textoOpcional(f.localidad, 2);
    c.CP = textoOpcional(f.cp, 2);
    c.Provincia = textoOpcional(f.provincia, 2);
    c.DNI = textoOpcional(f.dni, 2);
    // Only a truly empty e-mail becomes five blanks; one of blanks alone is kept as typed.
    c.Email = f.email.isEmpty() ? QString(5, QLatin1Char(' ')) : f.email;
    c.Foto = textoOpcional(f.foto, 5);
    c.Dir = f.dir;
    c.Telf = f.telf;
    p.nombre = f.nombre;
    // A modified account writes only the row: no movements or ticket lines, vendido false and
    // total zero.
    if (!f.esNueva)
        return p;

    // The credits and what the ticket charges come from the same lines: a kind whose panel is
    // empty sells nothing, and a line of no units neither credits nor charges.
    Money dinero;
    std::int64_t segundos = 0, copias = 0;
    if (f.panelDinero)
        for (const LineaPendiente &l : f.dinero) {
            if (l.vacia())
                continue;
            MovCuenta m;
            m.kind = Credito::Dinero;
            m.concepto = l.descripcion;
            // Movements chain on the running total, e.g. lines of 5 and 3 read 0→5 and 5→8.
            m.antes = dinero;
            m.cambio = importe(l.unidades, l.precio);
            dinero += m.cambio;
            m.despues = dinero;
            p.movimientos << m;
            p.lineas << lineaTicket(l, idTax);
        }
    if (f.panelTiempo)
        for (const LineaPendiente &l : f.tiempo) {
            if (l.vacia())
                continue;
            MovCuenta m;
            m.kind = Credito::Tiempo;
            m.concepto = l.descripcion;
            m.sAntes = segundos;
            // Minutes become seconds; a negative line can take the running total below zero, and
            // the movement then shows 0 after while the total keeps the negative value.
            segundos += std::int64_t(l.cantidad) * 60;
            m.sDespues = segundos > 0 ? segundos : 0;
            m.cargo = l.unidades <= 0;
            // The moved seconds are the size of the change; a line of no more than zero units is
            // marked as a charge.
            m.sMovido = std::abs(std::int64_t(l.cantidad) * 60);
            p.movimientos << m;
            p.lineas << lineaTicket(l, idTax);
        }
    if (f.panelCopias)
        for (const LineaPendiente &l : f.copias) {
            if (l.vacia())
                continue;
            MovCuenta m;
            m.kind = Credito::Copias;
            m.concepto = l.descripcion;
            m.sAntes = copias;
            copias += l.cantidad;
            m.sDespues = copias;
            // A line of less than one unit shows its pages after a minus sign.
            m.texto = l.unidades < 1 ? QStringLiteral(" - ") + QString::number(l.cantidad) : QString::number(l.cantidad);
            p.movimientos << m;
            p.lineas << lineaTicket(l, idTax);
        }
    c.Credito = dinero;
    // Clamped to 0 .. MaxSegundos × 100 (180,000,000) before narrowing to int, so the stored time
    // is never negative.
    c.BonoTiempo = int(qBound<std::int64_t>(0, segundos, MaxSegundos * 100));
    c.BonoCopias = int(copias);
    // A sale exists only when some non-empty line of a non-empty panel was kept; total adds those
    // ticket amounts.
    p.vendido = !p.lineas.isEmpty();
    for (const LineaTicket &l : p.lineas)
        p.total += l.importe;
    return p;
}

// --- Top-ups ---------------------------------------------------------------------------------------

QString claveError(ErrorRecarga e)
{
    switch (e) {
    case ErrorRecarga::NoDescripcion: return QStringLiteral("NoDescripcion");
    case ErrorRecarga::NoDes: return QStringLiteral("NoDes");
    case ErrorRecarga::Bono: return QStringLiteral("Bono");
    case ErrorRecarga::Cantidad: return QStringLiteral("CantidadInvalida");
    case ErrorRecarga::Importe: return QStringLiteral("ImporteMaximo");
    case ErrorRecarga::Ninguno: break;
    }
    return {};
}

namespace {
// Beyond this a quantity is a typing error, not a sale.
constexpr double MaxUnidades = 100000;

std::int64_t segundosDe(const EntradaRecarga &e)
{
    // Quantity × voucher minutes × 60, truncated toward zero; e.g. 1.5 units of a 30-minute
    // voucher gives 2700 seconds.
    return std::int64_t(std::trunc(e.ud * e.cantidad * 60));
}
} // namespace

QString claveError(ErrorCodigos e)
{
    switch (e) {
    case ErrorCodigos::NumCodigos: return QStringLiteral("NumCodigos");
    case ErrorCodigos::NoLogin: return QStringLiteral("NoLogin");
    case ErrorCodigos::LoginCaracteres: return QStringLiteral("LoginCaracteres");
    case ErrorCodigos::NoBono: return QStringLiteral("NoDescripcion");
    case ErrorCodigos::Cantidad: return QStringLiteral("CantidadInvalida");
    case ErrorCodigos::Bono: return QStringLiteral("Bono");
    case ErrorCodigos::Ninguno: break;
    }
    return {};
}

ErrorCodigos validarCodigos(const EntradaCodigos &e, int *cantidad, double *unidades)
{
    bool ok = false;
    const int n = e.cantidad.trimmed().toInt(&ok);
    // The count must be a whole number from 1 to MaxCodigos; "0", "abc" or "1001" give NumCodigos.
    if (!ok || n < 1 || n > MaxCodigos)
        return ErrorCodigos::NumCodigos;
    // Login and password are checked only when a single code is made.
    if (n == 1 && e.login.trimmed().isEmpty())
        return ErrorCodigos::NoLogin;
    if (n == 1 && (!textoDePuesto(e.login) || !textoDePuesto(e.password)))
        return ErrorCodigos::LoginCaracteres;
    if (!e.bono)
        return ErrorCodigos::NoBono;
    const auto ud = cantidadDe(e.unidades);
    // A quantity that does not read is given -1 seconds so it meets the same Cantidad refusal as a
    // negative one; 2 units of a 60-minute voucher is 7200 seconds.
    const double segundos = ud ? *ud * e.bono->cantidad * 60 : -1;
    if (!ud || segundos < 0 || std::abs(*ud) > MaxUnidades)
        return ErrorCodigos::Cantidad;
    // E.g. 600 units of 60 minutes is 2,160,000 seconds, beyond the 1,800,000 allowed.
    if (segundos > MaxSegundos)
        return ErrorCodigos::Bono;
    *cantidad = n;
    *unidades = *ud;
    return ErrorCodigos::Ninguno;
}

EntradaRecarga leerEntradaRecarga(Credito kind, const Bono *vale, const QString &cantidad, const QString &precio,
                                  const QString &descripcion, bool *ok)
{
    EntradaRecarga e;
    e.kind = kind;
    *ok = true;
    const auto ud = cantidadDe(cantidad);
    // An unreadable quantity clears ok but still yields an entry with ud 0; the caller decides
    // from ok.
    if (!ud)
        *ok = false;
    e.ud = ud.value_or(0);
    // A chosen voucher supplies its minutes or pages, code, price and description.
    if (vale) {
        e.bono = true;
        e.cantidad = vale->cantidad;
        e.codigo = vale->codigo;
        e.pre = vale->precio;
        e.articulo = vale->descripcion;
    }
    // For money the typed price and description replace any voucher's.
    if (kind == Credito::Dinero) {
        const Money::Input in = Money::parseBounded(precio);
        // An out-of-range price becomes one raw step above the limit so validarRecarga reports
        // Importe instead of treating it as no number.
        const auto pre = in.error == Money::InputError::OutOfRange ? std::optional<Money>(Money::typedLimit() + Money::fromRaw(1))
                                                                   : in.value;
        if (!pre)
            *ok = false;
        e.pre = pre.value_or(Money());
        e.articulo = descripcion;
    }
    return e;
}

ErrorRecarga validarRecarga(const EntradaRecarga &e, std::int64_t saldoVentana)
{
    // The quantity bound comes first, then the amount, then each kind's checks; this order decides
    // which message shows when several fail.
    if (!std::isfinite(e.ud) || std::abs(e.ud) > MaxUnidades)
        return ErrorRecarga::Cantidad;
    if (!importeAcotado(e.ud, e.pre))
        return ErrorRecarga::Importe;
    switch (e.kind) {
    case Credito::Tiempo:
        if (!e.bono)
            return ErrorRecarga::NoDescripcion;
        // E.g. 499 hours shown plus a 2-hour top-up exceeds 500 hours and is refused; a negative
        // top-up passes this test.
        if (saldoVentana + segundosDe(e) > MaxSegundos)
            return ErrorRecarga::Bono;
        break;
    case Credito::Dinero:
        // Money needs a description but no voucher.
        if (e.articulo.trimmed().isEmpty())
            return ErrorRecarga::NoDes;
        break;
    case Credito::Copias:
        if (!e.bono)
            return ErrorRecarga::NoDescripcion;
        break;
    }
    return ErrorRecarga::Ninguno;
}

ResultadoRecarga calcularRecarga(const EntradaRecarga &e, std::int64_t antes, Money antesDinero)
{
    ResultadoRecarga r;
    r.importe = importe(e.ud, e.pre);
    r.antes = antes;
    switch (e.kind) {
    case Credito::Tiempo: {
        const std::int64_t s = segundosDe(e);
        // Seconds are added before truncating; a charge larger than the balance stops at 0 while
        // movido keeps the whole change, e.g. 300 s held and a 600 s charge gives 0 after and 600
        // moved.
        const std::int64_t nuevo = std::int64_t(std::trunc(e.ud * e.cantidad * 60 + double(antes)));
        r.despues = nuevo > 0 ? nuevo : 0;
        r.movido = std::abs(s);
        r.cargo = e.ud <= 0;
        break;
    }
    case Credito::Dinero:
        r.dAntes = antesDinero;
        r.dCambio = r.importe;
        r.dDespues = antesDinero + r.importe;
        break;
    case Credito::Copias: {
        const std::int64_t m = redondeoPar(e.ud * e.cantidad);
        // Never below nothing; the movement records the change the balance really made.
        r.despues = antes + m >= 1 ? antes + m : 0;
        // Moved is after minus before, so 10 pages held and a change of -15 gives 0 after and -10
        // moved, and the text is that signed number.
        r.movido = r.despues - antes;
        r.texto = QString::number(r.movido);
        break;
    }
    }
    return r;
}

QString saldoResultante(const EntradaRecarga &e, std::int64_t saldo, Money saldoDinero, const QLocale &loc)
{
    switch (e.kind) {
    case Credito::Tiempo: {
        // The same time formula as calcularRecarga, shown as H:M:S with a floor at zero.
        const std::int64_t v = std::int64_t(std::trunc(e.ud * e.cantidad * 60 + double(saldo)));
        return v > 0 ? FormatoHMS(v) : QStringLiteral("00:00:00");
    }
    case Credito::Dinero:
        // Balance plus amount in the locale's edit form, with no floor.
        return (importe(e.ud, e.pre) + saldoDinero).toEditString(loc);
    case Credito::Copias:
        if (e.cantidad + saldo < 1)
            return QStringLiteral("0");
        return QString::number(redondeoPar(e.ud * e.cantidad) + saldo);
    }
    return {};
}

std::optional<QDate> desdeFecha(int item, const QDate &hoy, const QDate &alta)
{
    // Item 0 is the account's creation day, none when that date is invalid.
    if (item == 0)
        return alta.isValid() ? std::optional<QDate>(alta) : std::nullopt;
    // Items 1 to 3 go back 1 to 3 weeks; item 2 is 14 days before today.
    if (item >= 1 && item <= 3)
        return hoy.addDays(-7 * item);
    // Items 4 to 9 go back 1 to 6 months; item 10 one year; any other item, 11 included, gives
    // none.
    if (item >= 4 && item <= 9)
        return hoy.addMonths(-(item - 3));
    if (item == 10)
        return hoy.addMonths(-12);
    return std::nullopt;
}

// --- Codes -----------------------------------------------------------------------------------------

DefectoCodigo defectoCodigoRapido(const Opciones &o, const std::function<QString(int)> &digitos)
{
    DefectoCodigo d;
    // Like op2_2 for accounts: 1 four random digits, 2 the configured password, else the user
    // types it.
    if (o.op3_2 == 1) {
        d.password = digitos(4);
    } else if (o.op3_2 == 2) {
        // A blank setting is stored as a run of blanks; a password of blanks could never log in.
        d.password = o.pass_ini2.trimmed();
    } else {
        d.intropass = true;
    }
    d.nomodpass = o.op3_6;
    return d;
}

int digitosCodigo(const Opciones &o, bool rapido)
{
    // Quick creation without op3_1 uses 4 digits; otherwise cmb_2_val.
    if (rapido && !o.op3_1)
        return 4;
    return o.cmb_2_val;
}

// --- Purge -----------------------------------------------------------------------------------------

PlanPurga planPurga(bool codigos, CriterioPurga c, bool gastados)
{
    PlanPurga p;
    // Accounts need a date criterion; gastados plays no part for them.
    if (!codigos) {
        if (c == CriterioPurga::Ninguno)
            return p;
        p.valido = true;
        p.conFecha = p.conDia = true;
        p.condicion = c == CriterioPurga::Alta ? QStringLiteral(" AND alta < ?") : QStringLiteral(" AND ultima < ?");
        p.claveMensaje = c == CriterioPurga::Alta ? QStringLiteral("message_0") : QStringLiteral("message_1");
        return p;
    }
    // Codes with no date criterion can still purge the spent ones, with no time left, and bind no
    // day.
    if (c == CriterioPurga::Ninguno) {
        if (!gastados)
            return p;
        p.valido = true;
        p.condicion = QStringLiteral(" AND (bonotiempo <= 0)");
        p.claveMensaje = QStringLiteral("message_4");
        return p;
    }
    const QString col = c == CriterioPurga::Alta ? QStringLiteral("alta") : QStringLiteral("ultima");
    p.valido = true;
    p.conFecha = p.conDia = true;
    p.gastados = gastados;
    p.claveMensaje = c == CriterioPurga::Alta ? QStringLiteral("message_2") : QStringLiteral("message_3");
    // With gastados a code goes when its date is before the day or its time is spent.
    p.condicion = gastados ? QStringLiteral(" AND ((%1 < ?) OR (bonotiempo <= 0))").arg(col)
                           : QStringLiteral(" AND %1 < ?").arg(col);
    return p;
}

// --- Search, labels, sort --------------------------------------------------------------------------

QString patronBusqueda(const QString &texto, bool contiene)
{
    QString e;
    e.reserve(texto.size() + 4);
    for (QChar ch : texto) {
        // Backslash, percent and underscore each get a backslash so they match themselves, e.g.
        // 50%_a becomes 50\%\_a.
        if (ch == u'\\' || ch == u'%' || ch == u'_')
            e += QLatin1Char('\\');
        e += ch;
    }
    // The trailing % always matches the rest; contiene adds a leading one so the text may appear
    // anywhere.
    return (contiene ? QStringLiteral("%") : QString()) + e + QStringLiteral("%");
}

std::optional<std::pair<int, int>> rangoEtiquetas(const QStringList &logins, const QString &desde, const QString &hasta)
{
    // indexOf finds the first exact, case-sensitive match; desde at row 7 and hasta at row 3 gives
    // (3, 7).
    const int a = logins.indexOf(desde);
    const int b = logins.indexOf(hasta);
    if (a < 0 || b < 0)
        return std::nullopt;
    return std::make_pair(std::min(a, b), std::max(a, b));
}

QStringList columnasLista(bool)
{
    // Both views share the columns; the codes view hides the name.
    return {QStringLiteral("login"), QStringLiteral("nombre"), QStringLiteral("tipo"), QStringLiteral("tarifa"),
            QStringLiteral("escritorio")};
}

QString ordenLista(bool codigos, int columna, bool ascendente)
{
    const QStringList cols = columnasLista(codigos);
    // A column out of range gives an empty clause, and the codes view sorts only by login, column
    // 0.
    if (columna < 0 || columna >= cols.size() || (codigos && columna != 0))
        return {};
    // Other columns add login as a tie-break, e.g. column 2 descending gives "tipo DESC, login
    // ASC".
    return cols.at(columna) + (ascendente ? QStringLiteral(" ASC") : QStringLiteral(" DESC"))
         + (columna != 0 ? QStringLiteral(", login ASC") : QString());
}

} // namespace orv
