// The keypad dialog's steps without a window: the quick-account count as typed, the open modes
// offered by the options, prepaid amounts and times against a tariff (its minimum, the price
// factor, intervals, a tariff without an hourly price), the stop for a time, the shutdown rows
// and their right, an opener's error locking the keys, and the steps Inicio cannot leave.
#include <QtTest>
#include "console/keypad/TecladoLogica.h"
#include "platform/Translator.h"

using namespace orv;
using R = TecladoLogica::Resultado;

namespace {

// Records what the keypad logic handed to the services, overwritten on each call. The hechas log
// keeps the order in which services ran, so a test can prove that a step called nothing (empty) or
// called exactly one service.
struct Llamadas {
    QList<SeleccionPuesto> lista;
    int opcion = -1, modo = -1;
    QString tarifa;
    bool porFranja = false;
    Money total;
    QStringList hechas;
};

// Three tariffs in a cache plus the call record. The permiso flag is read by the permission
// lambdas when the logic asks, not when the services are built, so a test can refuse a right and
// then grant it on the same keypad.
struct Banco {
    TarifasCache tarifas;
    Llamadas ll;
    bool permiso = true;
    Banco()
    {
        // Hourly price 3 and minimum 1. At that price 1 unit buys 1200 s (20 minutes) and 1.50
        // buys 1800 s. Money keeps 10000 raw per unit, as prepagoIntervalos shows, so 20 minutes
        // costs raw 10000, or 5000 at 50 %.
        Ttarifas fija;
        fija.Nombre = QStringLiteral("Fija");
        fija.CosHora = Money::fromUnits(3);
        fija.CosMin = Money::fromUnits(1);
        tarifas.CargarTarifa(fija);
        // With no hourly price, no typed time can ever reach the minimum, so even 600 minutes ends
        // in error 4.
        Ttarifas gratis;   // no hourly price but a minimum
        gratis.Nombre = QStringLiteral("SinHora");
        gratis.CosMin = Money::fromUnits(1);
        tarifas.CargarTarifa(gratis);
        Ttarifas var;
        var.Nombre = QStringLiteral("Bloques");
        var.Tipo = Ttarifas::Variable;
        // Choosing the second interval gives 3600 seconds and, at 100 %, a price of 3.
        var.Intervalos = {{0, 30, Money::fromUnits(2)}, {30, 60, Money::fromUnits(3)}};
        tarifas.CargarTarifa(var);
    }
    // Every lambda captures this, so the Banco must outlive each TecladoLogica built from these
    // services. abrirSesiones answers with a ticket view carrying the total and the station count.
    TecladoServicios servicios()
    {
        TecladoServicios s;
        s.tarifas = &tarifas;
        s.abrirSesiones = [this](const QList<SeleccionPuesto> &l, int opcion, const QString &tarifa, bool pf, Money total) {
            ll.lista = l;
            ll.opcion = opcion;
            ll.tarifa = tarifa;
            ll.porFranja = pf;
            ll.total = total;
            ll.hechas << QStringLiteral("abrir");
            VistaTicket v;
            v.total = total;
            v.puestosVendidos = int(l.size());
            return v;
        };
        // The top-up view carries only the station count; its total stays at its default.
        s.recargarPrepago = [this](const QList<SeleccionPuesto> &l, Money total) {
            ll.lista = l;
            ll.total = total;
            ll.hechas << QStringLiteral("recargar");
            VistaTicket v;
            v.puestosVendidos = int(l.size());
            return v;
        };
        s.detener = [this](const QList<SeleccionPuesto> &l, int m) { ll.lista = l; ll.modo = m; ll.hechas << QStringLiteral("detener"); };
        s.apagar = [this](const QList<SeleccionPuesto> &l, int m) { ll.lista = l; ll.modo = m; ll.hechas << QStringLiteral("apagar"); };
        // The group shutdown takes no station list, so only the mode and the log change.
        s.apagarGrupo = [this](int m) { ll.modo = m; ll.hechas << QStringLiteral("apagarGrupo"); };
        s.reanudar = [this](const QList<SeleccionPuesto> &) { ll.hechas << QStringLiteral("reanudar"); };
        s.permisoApagar = [this](int) { return permiso; };
        s.permisoCuentas = [this] { return permiso; };
        // Makes n placeholder accounts L0, L1, … with passwords p0, p1, …; cuentasTecleadas
        // expects p0 on the password row.
        s.generarCuentas = [this](int n) {
            ll.hechas << QStringLiteral("cuentas %1").arg(n);
            CuentasRapidasHechas c;
            for (int i = 0; i < n; ++i) {
                c.logins << QStringLiteral("L%1").arg(i);
                c.passwords << QStringLiteral("p%1").arg(i);
            }
            return c;
        };
        // Logs how many accounts reached the write step and returns an empty result.
        s.crearCuentas = [this](const CuentasRapidasHechas &c) {
            ll.hechas << QStringLiteral("escritas %1").arg(c.logins.size());
            return CuentasRapidasHechas();
        };
        return s;
    }
};

// Pairs are (station number, price factor in percent); a factor of 50 halves the amount and 0 pays
// nothing.
QList<SeleccionPuesto> puestos(std::initializer_list<std::pair<int, int>> p)
{
    QList<SeleccionPuesto> r;
    for (auto [n, pc] : p) {
        SeleccionPuesto s;
        s.NPuesto = n;
        s.Porcentaje = pc;
        r << s;
    }
    return r;
}

// Digits go to digito and every other character goes to the separator key, so "0.50" is typed as
// 0, punto, 5, 0.
void teclear(TecladoLogica &k, const QString &texto)
{
    for (QChar c : texto) {
        if (c.isDigit())
            k.digito(c.digitValue());
        else
            k.punto();
    }
}

// Choose the row whose first cell is text.
void elegir(TecladoLogica &k, const QString &texto)
{
    // Compares only the first cell of each row and selects the first match; QFAIL marks the test
    // failed when no row matches.
    const auto &f = k.vista().filas;
    for (int i = 0; i < f.size(); ++i)
        if (f.at(i).value(0) == texto) {
            k.seleccionarFila(i);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row ") + texto));
}

// The C locale makes amounts parse and format with a '.' whatever default locale the process has.
// Tests that pass it to TecladoLogica also pass it to Money::parse and toCurrencyString, so both
// sides agree.
const QLocale C(QLocale::C);

} // namespace

class TstTeclado : public QObject {
    Q_OBJECT
private slots:
    void numCuentas_data();
    void numCuentas();
    void cuentasTecleadas();
    void modosOfrecidos();
    void prepagoImporte_data();
    void prepagoImporte();
    void errorDiceQueFalla();
    void prepagoTiempo_data();
    void prepagoTiempo();
    void prepagoIntervalos();
    void tarifaFijadaPorOpciones();
    void preseleccionSinAplicar();
    void contadorSinTarifa();
    void errorDelQueAbre();
    void detenerConTiempo();
    void apagar();
    void minutosEnElPaso2_data();
    void minutosEnElPaso2();
    void estacionesOrdenadasYConfirmacion();
    void confirmacionNombraAccionYPuesto_data();
    void confirmacionNombraAccionYPuesto();
    void incrementar();
    void anotarTicket_data();
    void anotarTicket();
};

// Each row gives the entry with the new digit already on it, that digit, and the count expected.
// For example, "12" leaves 2, "10" is kept as 10, "00" is raised to 1, and twenty nines leave the
// last 9.
void TstTeclado::numCuentas_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<int>("digito");
    QTest::addColumn<int>("cuentas");
    QTest::newRow("1 then 2") << "12" << 2 << 2;
    QTest::newRow("10 accepted") << "10" << 0 << 10;
    QTest::newRow("0 after C") << "00" << 0 << 1;
    QTest::newRow("5 after C") << "05" << 5 << 5;
    QTest::newRow("long run") << "99999999999999999999" << 9 << 9;
}

void TstTeclado::numCuentas()
{
    QFETCH(QString, entrada);
    QFETCH(int, digito);
    QFETCH(int, cuentas);
    QCOMPARE(TecladoLogica::NumCuentasTras(entrada, digito), cuentas);
}

// Row 3 is the fourth option, so opcion is 4. With no translation function, labels are the raw key
// followed by the count, as in "cuentas10". The first Enter after the count only generates the
// accounts, and the next Enter writes them.
void TstTeclado::cuentasTecleadas()
{
    Banco b;
    TecladoLogica k(AccionTeclado::Abrir, puestos({{1, 100}}), b.servicios(), {});
    k.mostrar();
    k.seleccionarFila(3);
    k.intro();
    QCOMPARE(k.opcion(), 4);
    QCOMPARE(k.paso(), 1);
    QVERIFY(k.aceptaDigitoFisico());
    QCOMPARE(k.vista().labelTop, QStringLiteral("\n\ncuentas1"));
    teclear(k, QStringLiteral("12"));
    QCOMPARE(k.numCuentas(), 2);
    k.punto();   // ignored for accounts
    QCOMPARE(k.entrada(), QStringLiteral("2"));
    k.borrar();
    k.digito(0);
    QCOMPARE(k.numCuentas(), 1);
    k.borrar();
    teclear(k, QStringLiteral("10"));
    QCOMPARE(k.numCuentas(), 10);
    QCOMPARE(k.vista().labelTop, QStringLiteral("\n\ncuentas10"));
    k.intro();
    // generated and shown, passwords as they are, not written yet
    QCOMPARE(b.ll.hechas, QStringList{QStringLiteral("cuentas 10")});
    QCOMPARE(k.paso(), 2);
    QCOMPARE(k.vista().filas.at(1), (QStringList{QStringLiteral("PASSWORD :"), QStringLiteral("p0"), QString()}));
    k.intro();   // written at the Enter the prompt asks for; then the print question
    QCOMPARE(b.ll.hechas, (QStringList{QStringLiteral("cuentas 10"), QStringLiteral("escritas 10")}));
    QCOMPARE(k.paso(), 3);
    // No translator means the view shows keys and figures run together, which is why comparisons
    // read like "ModoUnico3" or "Error3" plus an amount.
    k.intro();   // nothing to charge: the window closes as cancelled
    QCOMPARE(k.resultado(), R::Cancelado);

    // the right refused: stays at step 0
    b.permiso = false;
    TecladoLogica k2(AccionTeclado::Abrir, puestos({{1, 100}}), b.servicios(), {});
    k2.mostrar();
    k2.seleccionarFila(3);
    k2.intro();
    QCOMPARE(k2.paso(), 0);
}

// With only the stored mode on offer (op4_3 together with op4_1 = 2), a single row is shown. Enter
// then gives opcion 3: the option is the mode plus one, just as row 1 gives opcion 2 in
// prepagoImporte.
void TstTeclado::modosOfrecidos()
{
    OpcionesTeclado o;
    QCOMPARE(TecladoLogica::ModosOfrecidos(o), (QList<int>{0, 1, 2, 3}));
    o.op4_1 = 2;
    o.op4_2 = true;
    QCOMPARE(TecladoLogica::ModosOfrecidos(o).size(), 4);
    o.op4_3 = true;
    QCOMPARE(TecladoLogica::ModosOfrecidos(o), QList<int>{2});
    Banco b;
    TecladoLogica k(AccionTeclado::Abrir, puestos({{1, 100}}), b.servicios(), o);
    k.mostrar();
    QCOMPARE(k.vista().filas.size(), 1);
    QCOMPARE(k.vista().filas.at(0).at(0), QStringLiteral("ModoUnico3"));   // "Modo " + the mode
    k.intro();
    QCOMPARE(k.opcion(), 3);
}

// Against Fija (minimum 1, price 3 per hour), 0.50 is refused with error 3, while 1 buys 1200 s
// and 1.50 buys 1800 s.
void TstTeclado::prepagoImporte_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<int>("error");      // -1 none
    QTest::addColumn<qint64>("segundos");  // station at 100 %
    QTest::newRow("below minimum") << "0.50" << 3 << qint64(0);
    QTest::newRow("the minimum") << "1" << -1 << qint64(1200);
    QTest::newRow("1.50 buys half an hour") << "1.50" << -1 << qint64(1800);
}

// The confirmation asks about the action chosen and names its stations, in the window's language.
void TstTeclado::confirmacionNombraAccionYPuesto_data()
{
    // Language 1 gives Spanish and 2 gives English. Station numbers are listed in ascending order,
    // so {4, 2} reads "2, 4".
    QTest::addColumn<int>("accion");
    QTest::addColumn<QList<int>>("numeros");
    QTest::addColumn<int>("fila");      // row chosen at step 0 (-1: the action confirms at once)
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QString>("pregunta");
    using A = AccionTeclado;
    QTest::newRow("close") << int(A::Cerrar) << QList<int>{1} << -1 << 1 << QStringLiteral("¿Cerrar y cobrar el puesto 1?");
    QTest::newRow("close two, English") << int(A::Cerrar) << QList<int>{4, 2} << -1 << 2 << QStringLiteral("Close and charge stations 2, 4?");
    QTest::newRow("top up by time") << int(A::Incrementar) << QList<int>{3} << 1 << 1 << QStringLiteral("¿Añadir tiempo al puesto 3?");
    QTest::newRow("top up by amount, English") << int(A::Incrementar) << QList<int>{3} << 0 << 2 << QStringLiteral("Add time to station 3?");
    QTest::newRow("restart") << int(A::Apagar) << QList<int>{5} << 1 << 1 << QStringLiteral("¿Reiniciar el puesto 5?");
    QTest::newRow("deactivate") << int(A::Desactivar) << QList<int>{6, 7} << -1 << 1 << QStringLiteral("¿Desactivar los puestos 6, 7?");
    QTest::newRow("stop") << int(A::Detener) << QList<int>{8} << 0 << 1 << QStringLiteral("¿Detener el contador del puesto 8?");
}

void TstTeclado::confirmacionNombraAccionYPuesto()
{
    QFETCH(int, accion);
    QFETCH(QList<int>, numeros);
    QFETCH(int, fila);
    QFETCH(int, idioma);
    QFETCH(QString, pregunta);
    // Needs ORV_SOURCE_DIR pointing at the source tree. The translation lambda falls back to the
    // key when the file has no text for it.
    Translator tr;
    QVERIFY(tr.loadFile(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmOpen.sil")));
    tr.setLanguage(idioma);
    QList<SeleccionPuesto> lista;
    for (int n : numeros) {
        SeleccionPuesto s;
        s.NPuesto = n;
        lista << s;
    }
    Banco b;
    TecladoLogica k(AccionTeclado(accion), lista, b.servicios(), {}, [&tr](const QString &c) { return tr.str(c, c); }, {}, C);
    k.mostrar();
    if (fila >= 0) {
        k.seleccionarFila(fila);
        k.intro();
    }
    QCOMPARE(k.vista().labelTop, pregunta);
}

// With the window's language file an error says what is wrong, with its spaces, before the
// figure it concerns.
void TstTeclado::errorDiceQueFalla()
{
    Translator tr;
    QVERIFY(tr.loadFile(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmOpen.sil")));
    Banco b;
    TecladoLogica k(AccionTeclado::Abrir, puestos({{2, 100}}), b.servicios(), {},
                    [&tr](const QString &c) { return tr.str(c, c); }, {}, C);
    k.mostrar();
    k.seleccionarFila(1);
    k.intro();
    k.intro();
    elegir(k, QStringLiteral("Fija"));
    k.intro();
    teclear(k, QStringLiteral("0.50"));
    k.intro();
    QCOMPARE(k.vista().labelTop, QStringLiteral("Error 3: el importe es menor que el mínimo de la tarifa, ")
                                     + Money::fromUnits(1).toCurrencyString(C));
}

// Stations {2,100} and {1,0} come back sorted by number. Station 1, at factor 0, pays nothing, and
// the total equals what station 2 pays. The view then holds a header plus one row per station.
void TstTeclado::prepagoImporte()
{
    QFETCH(QString, tecleado);
    QFETCH(int, error);
    QFETCH(qint64, segundos);
    Banco b;
    TecladoLogica k(AccionTeclado::Abrir, puestos({{2, 100}, {1, 0}}), b.servicios(), {}, {}, {}, C);
    k.mostrar();
    k.seleccionarFila(1);   // prepaid by amount
    k.intro();
    k.intro();              // tariff list
    elegir(k, QStringLiteral("Fija"));
    k.intro();
    QCOMPARE(k.paso(), 3);
    QVERIFY(!k.vista().listaVisible);
    // An empty entry at the amount step neither errors nor advances.
    k.intro();              // nothing typed: stays
    QCOMPARE(k.paso(), 3);
    teclear(k, tecleado);
    k.intro();
    if (error >= 0) {
        QCOMPARE(k.paso(), 3);
        QCOMPARE(k.vista().labelTop, QStringLiteral("Error%1").arg(error) + Money::fromUnits(1).toCurrencyString(C));
        // An amount error leaves the keys free and clears the entry, unlike error 0 in
        // contadorSinTarifa, which locks them.
        QVERIFY(!k.bloqueado());   // a new amount can be typed at once
        QVERIFY(k.entrada().isEmpty());
        return;
    }
    QCOMPARE(k.paso(), 4);
    const Money importe = *Money::parse(tecleado, C);
    // sorted by station; factor 0 pays nothing
    QCOMPARE(k.lista().at(0).NPuesto, 1);
    QCOMPARE(k.lista().at(0).Importe, Money());
    QCOMPARE(k.lista().at(1).Importe, importe);
    QCOMPARE(k.lista().at(1).Segundos, segundos);
    QCOMPARE(k.totalPrepago(), importe);
    QCOMPARE(k.vista().filas.size(), 3);
    QCOMPARE(k.vista().filas.at(2).at(2), FormatoHMS(segundos));
    // This Enter opens the sessions, and step 5 ignores Inicio. Leaving with Esc after that counts
    // as accepted, because the sessions already exist.
    k.intro();
    QCOMPARE(b.ll.opcion, 2);
    QCOMPARE(b.ll.tarifa, QStringLiteral("Fija"));
    QCOMPARE(b.ll.total, importe);
    QCOMPARE(k.paso(), 5);
    k.inicio();   // ignored at step 5
    QCOMPARE(k.paso(), 5);
    k.esc();      // the sessions are open: not a cancel
    QCOMPARE(k.resultado(), R::Aceptado);
}

void TstTeclado::prepagoTiempo_data()
{
    QTest::addColumn<QString>("tarifa");
    QTest::addColumn<QString>("minutos");
    QTest::addColumn<QString>("error");   // empty: none
    QTest::addColumn<qint64>("importe");  // raw, station at 50 %
    QTest::newRow("20 minutes at 3.00") << "Fija" << "20" << "" << qint64(5000);
    // 10 minutes at 3 per hour is 0.50, below the minimum of 1. The error then shows the time the
    // minimum buys, 0:20:00.
    QTest::newRow("10 minutes below the minimum") << "Fija" << "10" << "Error40:20:00" << qint64(0);
    QTest::newRow("no hourly price: no time reaches the minimum") << "SinHora" << "600" << "Error4" << qint64(0);
}

void TstTeclado::prepagoTiempo()
{
    QFETCH(QString, tarifa);
    QFETCH(QString, minutos);
    QFETCH(QString, error);
    QFETCH(qint64, importe);
    Banco b;
    TecladoLogica k(AccionTeclado::Abrir, puestos({{3, 50}}), b.servicios(), {}, {}, {}, C);
    k.mostrar();
    k.seleccionarFila(2);
    k.intro();
    k.intro();
    elegir(k, tarifa);
    k.intro();
    teclear(k, minutos);
    // Typed digits are echoed as minutes in H:MM:SS before Enter, so "20" shows 0:20:00.
    QCOMPARE(k.vista().lblAux, FormatoHMS(minutos.toLongLong() * 60));
    k.intro();
    if (!error.isEmpty()) {
        QCOMPARE(k.vista().labelTop, error);
        QCOMPARE(k.paso(), 3);
        return;
    }
    QCOMPARE(k.lista().at(0).Segundos, minutos.toLongLong() * 60);
    QCOMPARE(k.lista().at(0).Importe, Money::fromRaw(importe));
}

// A variable tariff lists its intervals instead of asking for an amount. Row 1 (30 to 60 minutes)
// is worth 3 units, or raw 30000. Station 1 at 50 % pays raw 15000 and station 2 pays 30000, for a
// total of 45000.
void TstTeclado::prepagoIntervalos()
{
    Banco b;
    TecladoLogica k(AccionTeclado::Abrir, puestos({{1, 50}, {2, 100}}), b.servicios(), {}, {}, {}, C);
    k.mostrar();
    k.seleccionarFila(1);
    k.intro();
    k.intro();
    elegir(k, QStringLiteral("Bloques"));
    k.intro();
    QCOMPARE(k.vista().labelTop, QStringLiteral("intervalo"));
    QCOMPARE(k.vista().filas.size(), 2);
    QCOMPARE(k.vista().filas.at(1).at(2), QStringLiteral("1:00:00"));
    k.seleccionarFila(1);
    k.intro();
    QCOMPARE(k.lista().at(0).Importe, Money::fromRaw(15000));
    QCOMPARE(k.lista().at(1).Importe, Money::fromUnits(3));
    QCOMPARE(k.lista().at(0).Segundos, qint64(3600));
    QCOMPARE(k.totalPrepago(), Money::fromRaw(45000));
}

// With mode 0 the only one offered and the stored tariff applied, each list holds one row, so
// Enter alone gets through. The padded name is shown and passed on trimmed, and mode 0 comes out
// as opcion 1.
void TstTeclado::tarifaFijadaPorOpciones()
{
    Banco b;
    OpcionesTeclado o;
    o.op4_1 = 0;
    o.op4_2 = o.op4_3 = true;
    o.ini_tarifa_2 = QStringLiteral("Bloques   ");   // stored padded
    TecladoLogica k(AccionTeclado::Abrir, puestos({{5, 100}, {4, 100}}), b.servicios(), o);
    k.mostrar();
    k.intro();
    k.intro();
    QCOMPARE(k.vista().filas.size(), 1);
    QCOMPARE(k.vista().filas.at(0).at(0), QStringLiteral("Bloques"));
    k.intro();
    QCOMPARE(k.vista().labelTop, QStringLiteral("confirmar_con"));
    QCOMPARE(k.vista().filas.size(), 3);   // header and two stations
    k.intro();
    QCOMPARE(k.resultado(), R::Aceptado);
    QCOMPARE(b.ll.opcion, 1);
    QCOMPARE(b.ll.tarifa, QStringLiteral("Bloques"));
    QCOMPARE(b.ll.lista.size(), 2);
}

// "Apply the preselection" off: neither the stored mode nor the stored tariff is preselected.
void TstTeclado::preseleccionSinAplicar()
{
    Banco b;
    OpcionesTeclado o;
    o.op4_1 = 2;
    o.op4_2 = false;
    o.ini_tarifa_2 = QStringLiteral("Fija");
    TecladoLogica k(AccionTeclado::Abrir, puestos({{1, 100}}), b.servicios(), o);
    k.mostrar();
    QCOMPARE(k.vista().filaSeleccionada, 0);
    k.seleccionarFila(1);
    k.intro();
    k.intro();
    QCOMPARE(k.vista().filaSeleccionada, 0);   // the bands row, not "Fija"
}

// The Banco tariffs define no bands, so the bands row finds no tariff.
void TstTeclado::contadorSinTarifa()
{
    // The bands row with no band now: no tariff, error 0, locked until Inicio.
    Banco b;
    TecladoLogica k(AccionTeclado::Abrir, puestos({{1, 100}}), b.servicios(), {});
    k.mostrar();
    k.intro();
    k.intro();
    k.seleccionarFila(0);
    k.intro();
    QCOMPARE(k.vista().labelTop, QStringLiteral("Error0"));
    QVERIFY(k.bloqueado());
    // Enter is ignored while the keys are locked; only Inicio unlocks them and returns to step 0.
    k.intro();
    QVERIFY(b.ll.hechas.isEmpty());
    k.inicio();
    QCOMPARE(k.paso(), 0);
    QVERIFY(!k.bloqueado());
}

// setErrorInicial is called before mostrar, so the first view is the error with the list hidden.
// Keys are ignored and the result stays Abierto until Inicio or Esc.
void TstTeclado::errorDelQueAbre()
{
    Banco b;
    TecladoLogica k(AccionTeclado::Reanudar, {}, b.servicios(), {});
    k.setErrorInicial(5);
    k.mostrar();
    QCOMPARE(k.vista().labelTop, QStringLiteral("Error5"));
    QVERIFY(!k.vista().listaVisible);
    k.intro();
    k.digito(3);
    QVERIFY(b.ll.hechas.isEmpty());
    QCOMPARE(k.resultado(), R::Abierto);
    k.inicio();   // step 0 again, with an empty station list
    QCOMPARE(k.vista().labelTop, QStringLiteral("Confirmar_Restart"));
    QCOMPARE(k.vista().filas.at(0).at(0), QString());
    k.esc();
    QCOMPARE(k.resultado(), R::Cancelado);
}

// Row 1 stops for a time, which the service receives as mode 1. Supr drops the last digit, so "90"
// becomes 9 minutes, and a 0 restores 90 minutes, that is 5400 s for each station. The service
// runs only after the ConfirmarTiempo step.
void TstTeclado::detenerConTiempo()
{
    Banco b;
    TecladoLogica k(AccionTeclado::Detener, puestos({{7, 100}, {6, 100}}), b.servicios(), {});
    k.mostrar();
    k.seleccionarFila(1);
    k.intro();
    QCOMPARE(k.vista().labelTop, QStringLiteral("Confirmar_Detieners 6, 7"));
    QVERIFY(!k.aceptaDigitoFisico());
    k.intro();
    QCOMPARE(k.paso(), 2);
    QVERIFY(k.aceptaDigitoFisico());
    QCOMPARE(k.vista().lblAux, QStringLiteral("0:00:00"));
    k.intro();   // nothing typed: waits
    QCOMPARE(k.paso(), 2);
    teclear(k, QStringLiteral("90"));
    QCOMPARE(k.vista().lblAux, QStringLiteral("1:30:00"));
    k.supr();
    QCOMPARE(k.vista().lblAux, QStringLiteral("0:09:00"));
    k.digito(0);
    k.intro();
    QCOMPARE(k.vista().labelTop, QStringLiteral("ConfirmarTiempo"));
    QVERIFY(b.ll.hechas.isEmpty());
    k.intro();
    QCOMPARE(b.ll.hechas, QStringList{QStringLiteral("detener")});
    QCOMPARE(b.ll.modo, 1);
    QCOMPARE(b.ll.lista.size(), 2);
    QCOMPARE(b.ll.lista.at(1).Segundos, qint64(5400));
    QCOMPARE(k.resultado(), R::Aceptado);

    // until resumed by hand
    Banco b2;
    // The default row 0 stops until the station is resumed by hand, passed as mode 0.
    TecladoLogica k2(AccionTeclado::Detener, puestos({{7, 100}}), b2.servicios(), {});
    k2.mostrar();
    k2.intro();
    k2.intro();
    QCOMPARE(b2.ll.modo, 0);
    QCOMPARE(k2.resultado(), R::Aceptado);
}

// Both shutdown actions show three rows, and row 2 needs the right. When the right is refused,
// error 6 appears and no service runs. Apagar needs one more Enter than ApagarTodos to confirm.
// Either way mode 2 reaches exactly one service.
void TstTeclado::apagar()
{
    for (AccionTeclado a : {AccionTeclado::Apagar, AccionTeclado::ApagarTodos}) {
        Banco b;
        b.permiso = false;
        TecladoLogica k(a, puestos({{1, 100}}), b.servicios(), {});
        k.mostrar();
        QCOMPARE(k.vista().filas.size(), 3);
        k.seleccionarFila(2);
        k.intro();
        QCOMPARE(k.vista().labelTop, QStringLiteral("Error6"));
        QVERIFY(b.ll.hechas.isEmpty());
        b.permiso = true;
        k.inicio();
        k.seleccionarFila(2);
        k.intro();
        if (a == AccionTeclado::Apagar)
            k.intro();
        QCOMPARE(b.ll.modo, 2);
        QCOMPARE(b.ll.hechas.size(), 1);
        QCOMPARE(k.resultado(), R::Aceptado);
    }
}

// At step 2 the digits typed on the keys are echoed as minutes, whatever the action.
void TstTeclado::minutosEnElPaso2_data()
{
    QTest::addColumn<int>("accion");
    QTest::addColumn<int>("fila");   // the row chosen at step 1
    QTest::newRow("abrir en contador") << int(AccionTeclado::Abrir) << 1;
    QTest::newRow("abrir prepago") << int(AccionTeclado::Abrir) << 2;
    QTest::newRow("detener un tiempo") << int(AccionTeclado::Detener) << 1;
}

void TstTeclado::minutosEnElPaso2()
{
    QFETCH(int, accion);
    QFETCH(int, fila);
    Banco b;
    TecladoLogica k(AccionTeclado(accion), puestos({{1, 100}}), b.servicios(), {});
    k.mostrar();
    k.seleccionarFila(fila);
    k.intro();
    k.intro();
    QCOMPARE(k.paso(), 2);
    teclear(k, QStringLiteral("90"));
    QCOMPARE(k.vista().lblAux, QStringLiteral("1:30:00"));
    k.supr();
    QCOMPARE(k.vista().lblAux, QStringLiteral("0:09:00"));
}

// Reanudar confirms at step 0, with the station list sorted as 3, 7, 12; one Enter resumes them.
void TstTeclado::estacionesOrdenadasYConfirmacion()
{
    Banco b;
    TecladoLogica k(AccionTeclado::Reanudar, puestos({{12, 100}, {3, 100}, {7, 100}}), b.servicios(), {});
    k.mostrar();
    QCOMPARE(k.vista().labelTop, QStringLiteral("ConfirmarRestarts 3, 7, 12"));
    QCOMPARE(k.vista().filas.at(0).at(0), QStringLiteral("3, 7, 12"));
    k.intro();
    QCOMPARE(b.ll.hechas, QStringList{QStringLiteral("reanudar")});
    QCOMPARE(k.resultado(), R::Aceptado);
}

// setTarifaPrepago is called before mostrar and skips the tariff list. Row 1 gives opcion 3, and
// 40 minutes at 3 per hour comes to 2 units, which goes to recargarPrepago.
void TstTeclado::incrementar()
{
    // The top-up goes from the confirmation straight to the amount with the opener's tariff.
    Banco b;
    TecladoLogica k(AccionTeclado::Incrementar, puestos({{1, 100}}), b.servicios(), {}, {}, {}, C);
    k.setTarifaPrepago(QStringLiteral("Fija"), false);
    k.mostrar();
    k.seleccionarFila(1);   // by time
    k.intro();
    QCOMPARE(k.opcion(), 3);
    k.intro();
    QCOMPARE(k.paso(), 3);
    teclear(k, QStringLiteral("40"));
    k.intro();
    QCOMPARE(k.lista().at(0).Importe, Money::fromUnits(2));
    k.intro();
    QCOMPARE(b.ll.hechas, QStringList{QStringLiteral("recargar")});
    QCOMPARE(b.ll.total, Money::fromUnits(2));

    // a tariff missing from the cache: error 0
    TecladoLogica k2(AccionTeclado::Incrementar, puestos({{1, 100}}), b.servicios(), {});
    k2.setTarifaPrepago(QStringLiteral("Otra"), false);
    k2.mostrar();
    k2.intro();
    k2.intro();
    QCOMPARE(k2.vista().labelTop, QStringLiteral("Error0"));
}

// Only ticket 42 exists, and station 3 comes first once {5, 3} is sorted. A station that already
// has a ticket refuses any number, even 42. Digits past the accepted length are dropped and
// leading zeros do not count, so "000000042111" records 42.
void TstTeclado::anotarTicket_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("ticketPuesto");   // the first station's ticket
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("anotado");            // -1 none
    QTest::newRow("existing") << "42" << "" << "\n\nTICKET 42  Anotado 3" << 42;
    QTest::newRow("not in TICKET") << "43" << "" << "NoAnotar\nTicketNoExiste" << -1;
    QTest::newRow("number 0") << "0" << "" << "NoAnotar\nTicketNoExiste" << -1;
    QTest::newRow("station has a ticket") << "42" << "7" << "NoAnotar\nPuestoConTickets" << -1;
    QTest::newRow("too many digits are not taken") << "000000042111" << "" << "\n\nTICKET 42  Anotado 3" << 42;
}

void TstTeclado::anotarTicket()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, ticketPuesto);
    QFETCH(QString, mensaje);
    QFETCH(int, anotado);
    Banco b;
    TecladoServicios s = b.servicios();
    int escrito = -1;
    s.ticketExiste = [](int n) { return n == 42; };
    s.ticketDePuesto = [&](int n) { return n == 3 ? ticketPuesto : QString(); };
    // A QCOMPARE failure inside the lambda returns from the lambda only, but the test is still
    // marked failed.
    s.anotarTicket = [&](const QList<SeleccionPuesto> &l, int n) {
        QCOMPARE(l.size(), 2);
        escrito = n;
    };
    TecladoLogica k(AccionTeclado::Abrir, puestos({{5, 100}, {3, 100}}), s, {});
    k.setAccionTicket(TecladoLogica::AccionTicket::Anotar);
    k.mostrar();
    QCOMPARE(k.vista().labelTop, QStringLiteral("ConfirmarTicket"));
    k.intro();
    QVERIFY(!k.aceptaDigitoFisico());
    k.intro();   // nothing typed: waits
    QCOMPARE(k.paso(), 1);
    k.punto();   // no separator in a ticket number
    teclear(k, tecleado);
    QVERIFY(!k.entrada().contains(u'.'));
    k.intro();
    QCOMPARE(k.vista().labelTop, mensaje);
    QCOMPARE(escrito, anotado);
    k.intro();
    QCOMPARE(k.resultado(), R::Aceptado);

    // The same services gain quitarTicket; in Quitar mode, one Enter at the confirmation calls it.
    bool quitado = false;
    s.quitarTicket = [&](const QList<SeleccionPuesto> &) { quitado = true; };
    TecladoLogica q(AccionTeclado::Abrir, puestos({{5, 100}}), s, {});
    q.setAccionTicket(TecladoLogica::AccionTicket::Quitar);
    q.mostrar();
    QCOMPARE(q.vista().labelTop, QStringLiteral("QuitarTicket"));
    q.intro();
    QVERIFY(quitado);
    QCOMPARE(q.resultado(), R::Aceptado);
}

// The logic runs with no window, so the test application needs no widgets.
QTEST_GUILESS_MAIN(TstTeclado)
#include "tst_teclado.moc"
