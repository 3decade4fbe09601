// The station grid's model without windows: the offered actions as a table over selections, the
// sort by the header and its marks, each view's own selection (and what a sort does to it), every
// station in a row however many there are, the cell texts and pictures, the detail texts.
#include <QtTest>
#include <QSignalSpy>
#include "common/StationVenue.h"
#include "console/grid/RejillaPuestos.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

using namespace orv;
using S = StationState;

namespace {

struct Venue : orvtest::GridVenue {
    QList<int> numerosFilas() const
    {
        QList<int> r;
        for (int f = 1; f <= rejilla.filasPuestos(); ++f)
            r << rejilla.puestoDeFila(f)->NPuesto;
        return r;
    }
};

QStringList visibles(const AccionesVisibles &v)
{
    QStringList r;
    for (const AccionInfo &a : InfoAcciones())
        if (v.test(std::size_t(a.accion)))
            r << QString::fromLatin1(a.clave);
    return r;
}

} // namespace

class TstGrid : public QObject {
    Q_OBJECT
private slots:
    void formatoHMS_data();
    void formatoHMS();
    void accionesVisibles_data();
    void accionesVisibles();
    void ordenYMarcas();
    void seleccionPorVistaYOrden();
    void masDe49Puestos();
    void clicFueraLimpia();
    void textosYDibujos();
    void detalles();
    void repintarSoloVisible();
    void anchosEnIni();
};

void TstGrid::formatoHMS_data()
{
    QTest::addColumn<qint64>("s");
    QTest::addColumn<QString>("texto");
    QTest::newRow("zero") << qint64(0) << "0:00:00";
    QTest::newRow("59 s") << qint64(59) << "0:00:59";
    QTest::newRow("1 h 1 min 1 s") << qint64(3661) << "1:01:01";
    QTest::newRow("hours unpadded") << qint64(36000 + 59 * 60) << "10:59:00";
    QTest::newRow("negative keeps its sign") << qint64(-61) << "-0:01:01";
}

void TstGrid::formatoHMS()
{
    QFETCH(qint64, s);
    QFETCH(QString, texto);
    QCOMPARE(FormatoHMS(s), texto);
}

void TstGrid::accionesVisibles_data()
{
    // Each selection: the states of the selected stations ("2a": prepaid with a login, "2t": with
    // a ticket), then the actions offered.
    QTest::addColumn<QStringList>("seleccion");
    QTest::addColumn<QStringList>("esperadas");
    const QStringList grupo{"EncenderEquipos", "ApagarEquipos"};
    QTest::newRow("nothing selected") << QStringList{} << grupo;
    QTest::newRow("one free")
        << QStringList{"0"}
        << (QStringList{"AbrirPuesto", "IntercambiarPuestos", "IniciarConversacion", "Anotarticket",
                        "AbrirAdministrador", "VolumenAudio", "EncenderEquipo", "ApagarEquipo", "DesactivarPuesto"}
            + grupo);
    QTest::newRow("one counter with ticket")
        << QStringList{"1t"}
        << (QStringList{"CerrarPuesto", "IntercambiarPuestos", "DetenerContador", "IniciarConversacion",
                        "Quitarticket", "AbrirAdministrador", "VolumenAudio", "EncenderEquipo", "ApagarEquipo",
                        "DesactivarPuesto"}
            + grupo);
    QTest::newRow("prepaid without login")
        << QStringList{"2"}
        << (QStringList{"CerrarPuesto", "IncrementarPrepago", "IntercambiarPuestos", "DetenerContador",
                        "IniciarConversacion", "Anotarticket", "AbrirAdministrador", "VolumenAudio",
                        "EncenderEquipo", "ApagarEquipo", "DesactivarPuesto"}
            + grupo);
    QTest::newRow("two prepaid with logins: no top-up")
        << QStringList{"2a", "2a"}
        << (QStringList{"CerrarPuesto", "DetenerContador", "IniciarConversacion", "AbrirAdministrador",
                        "ApagarEquipo", "DesactivarPuesto"}
            + grupo);
    QTest::newRow("prepaid with and without login: no top-up")
        << QStringList{"2a", "2"}
        << (QStringList{"CerrarPuesto", "DetenerContador", "IniciarConversacion", "AbrirAdministrador",
                        "ApagarEquipo", "DesactivarPuesto"}
            + grupo);
    QTest::newRow("one deactivated")
        << QStringList{"3"} << (QStringList{"Anotarticket", "ActivarPuesto"} + grupo);
    QTest::newRow("deactivated and free")
        << QStringList{"3", "0"}
        << (QStringList{"AbrirPuesto", "IniciarConversacion", "AbrirAdministrador", "ApagarEquipo",
                        "DesactivarPuesto", "ActivarPuesto"}
            + grupo);
    QTest::newRow("administrator")
        << QStringList{"4"}
        << (QStringList{"IniciarConversacion", "CerrarAdministrador", "VolumenAudio", "EncenderEquipo",
                        "ApagarEquipo", "DesactivarPuesto"}
            + grupo);
    QTest::newRow("stopped")
        << QStringList{"5"}
        << (QStringList{"ReanudarContador", "IniciarConversacion", "VolumenAudio", "EncenderEquipo",
                        "ApagarEquipo", "DesactivarPuesto"}
            + grupo);
    QTest::newRow("paused without login")
        << QStringList{"7"}
        << (QStringList{"CerrarPuesto", "IncrementarPrepago", "IntercambiarPuestos", "IniciarConversacion",
                        "AbrirAdministrador", "VolumenAudio", "EncenderEquipo", "ApagarEquipo", "DesactivarPuesto"}
            + grupo);
    QTest::newRow("free use")
        << QStringList{"8"}
        << (QStringList{"IniciarConversacion", "AbrirAdministrador", "VolumenAudio", "EncenderEquipo",
                        "ApagarEquipo", "DesactivarPuesto"}
            + grupo);
    QTest::newRow("station reporting its tariff sets nothing")
        << QStringList{"6"}
        << (QStringList{"Anotarticket", "VolumenAudio", "EncenderEquipo", "ApagarEquipo"} + grupo);
}

void TstGrid::accionesVisibles()
{
    QFETCH(QStringList, seleccion);
    QFETCH(QStringList, esperadas);
    Venue v;
    for (int i = 0; i < seleccion.size(); ++i) {
        const QString s = seleccion[i];
        TTareaCliente *t = v.puesto(i + 1, S(s.left(1).toInt()));
        if (s.contains(QLatin1Char('a')))
            t->Cuenta = QStringLiteral("ANA%1").arg(i);
        if (s.contains(QLatin1Char('t')))
            t->Ticket = QStringLiteral("T-%1").arg(i);
    }
    v.puesto(99);   // one more, never selected
    v.rejilla.MostrarPuestos();
    for (int i = 0; i < seleccion.size(); ++i)
        QVERIFY(v.rejilla.SeleccionarFila(i + 1, i > 0));
    QCOMPARE(visibles(CalcularAccionesVisibles(v.rejilla.hechos())), esperadas);
}

void TstGrid::ordenYMarcas()
{
    Venue v;
    v.puesto(3)->Tiempo = 5000;
    v.puesto(1)->Tiempo = 9000;
    v.puesto(2)->Tiempo = 5000;
    v.rejilla.MostrarPuestos();   // unsorted: ascending by number
    QCOMPARE(v.numerosFilas(), (QList<int>{1, 2, 3}));
    QCOMPARE(v.rejilla.marca(ColEquipo), 0);

    v.rejilla.ClickCabecera(ColTiempo);   // first click ascending, equal times keep their order
    QCOMPARE(v.numerosFilas(), (QList<int>{2, 3, 1}));
    QCOMPARE(v.rejilla.marca(ColTiempo), 0);
    QCOMPARE(v.rejilla.marca(ColEquipo), -1);
    v.rejilla.ClickCabecera(ColTiempo);   // second click descending
    QCOMPARE(v.numerosFilas(), (QList<int>{1, 2, 3}));
    QCOMPARE(v.rejilla.marca(ColTiempo), 1);

    // "En linea" and "Estado" change neither the order nor the marks
    v.rejilla.ClickCabecera(ColEnLinea);
    v.rejilla.ClickCabecera(ColEstado);
    QCOMPARE(v.numerosFilas(), (QList<int>{1, 2, 3}));
    QCOMPARE(v.rejilla.marca(ColTiempo), 1);

    // showing the grid again keeps the direction; Indice follows the rows
    v.rejilla.MostrarPuestos();
    QCOMPARE(v.numerosFilas(), (QList<int>{1, 2, 3}));
    for (int f = 1; f <= 3; ++f)
        QCOMPARE(v.rejilla.puestoDeFila(f)->Indice, f);

    // text columns compare as text; cost as money
    v.model.BuscarPuesto(1)->Cuenta = QStringLiteral("b");
    v.model.BuscarPuesto(2)->Cuenta = QStringLiteral("B");
    v.model.BuscarPuesto(3)->Cuenta = QStringLiteral("a");
    v.rejilla.ClickCabecera(ColUsuario);
    QCOMPARE(v.numerosFilas(), (QList<int>{2, 3, 1}));
    v.model.BuscarPuesto(1)->Coste = Money::fromRaw(100);
    v.model.BuscarPuesto(2)->Coste = Money::fromRaw(-5);
    v.model.BuscarPuesto(3)->Coste = Money::fromRaw(20);
    v.rejilla.ClickCabecera(ColImporte);
    QCOMPARE(v.numerosFilas(), (QList<int>{2, 3, 1}));

    // a stored mark on a column that cannot sort counts as none
    Venue w;
    w.puesto(2);
    w.puesto(1);
    w.rejilla.setMarca(ColEstado, 1);
    w.rejilla.MostrarPuestos();
    QCOMPARE(w.numerosFilas(), (QList<int>{1, 2}));
}

void TstGrid::seleccionPorVistaYOrden()
{
    Venue v;
    v.puesto(1, S::Libre, QStringLiteral("Sala"));
    v.puesto(2, S::Contador, QStringLiteral("Juegos"))->Tiempo = 1000;
    v.puesto(3, S::Libre, QStringLiteral("Sala"));
    v.puesto(4, S::Contador, QStringLiteral("Juegos"))->Tiempo = 500;
    v.rejilla.setGrupos({{1, QStringLiteral("Sala")}, {2, QStringLiteral("Juegos")}});
    v.rejilla.MostrarPuestos();
    QVERIFY(v.rejilla.SeleccionarFila(2, false));
    QVERIFY(v.rejilla.SeleccionarFila(4, true));
    QCOMPARE(v.rejilla.ancla(), 2);

    // the group view shows its stations only, with its own selection
    v.rejilla.setVista(2);
    v.rejilla.MostrarPuestos();
    QCOMPARE(v.numerosFilas(), (QList<int>{2, 4}));
    QCOMPARE(v.model.BuscarPuesto(1)->Indice, -1);
    QVERIFY(v.rejilla.filasSeleccionadas().empty());
    QVERIFY(v.rejilla.SeleccionarFila(1, false));
    QCOMPARE(v.rejilla.primerSeleccionado()->NPuesto, 2);

    // back in the view of all stations the earlier selection is there
    v.rejilla.setVista(0);
    v.rejilla.MostrarPuestos();
    QCOMPARE(v.rejilla.filasSeleccionadas(), (std::vector<int>{2, 4}));
    QCOMPARE(v.rejilla.ancla(), 2);

    // a sort keeps the selected rows: what is highlighted is what is acted on
    v.rejilla.ClickCabecera(ColTiempo);
    QCOMPARE(v.numerosFilas(), (QList<int>{1, 3, 4, 2}));
    QCOMPARE(v.rejilla.filasSeleccionadas(), (std::vector<int>{2, 4}));
    std::vector<int> sel;
    for (TTareaCliente *t : v.rejilla.puestosSeleccionados())
        sel.push_back(t->NPuesto);
    QCOMPARE(sel, (std::vector<int>{3, 2}));
    QCOMPARE(v.rejilla.PuestoSeleccionado(4), true);
    QCOMPARE(v.rejilla.PuestoSeleccionado(1), false);

    // a group that no longer exists shows every station
    v.rejilla.setVista(7);
    v.rejilla.MostrarPuestos();
    QCOMPARE(v.rejilla.filasPuestos(), 4);

    // shift adds single rows; a plain click leaves only that row
    v.rejilla.setVista(0);
    v.rejilla.MostrarPuestos();
    QVERIFY(v.rejilla.SeleccionarFila(1, true));
    QCOMPARE(v.rejilla.filasSeleccionadas(), (std::vector<int>{1, 2, 4}));
    QVERIFY(v.rejilla.SeleccionarFila(3, false));
    QCOMPARE(v.rejilla.filasSeleccionadas(), (std::vector<int>{3}));
}

void TstGrid::masDe49Puestos()
{
    // Every station has a row: a venue of 60 can act on station 60.
    Venue v;
    for (int n = 1; n <= 60; ++n)
        v.puesto(n);
    v.rejilla.MostrarPuestos();
    QCOMPARE(v.rejilla.rowCount(), 60);
    QCOMPARE(v.rejilla.filasPuestos(), 60);
    QCOMPARE(v.model.BuscarPuesto(60)->Indice, 60);
    QVERIFY(v.rejilla.SeleccionarFila(55, false));
    QCOMPARE(v.rejilla.primerSeleccionado()->NPuesto, 55);
    QCOMPARE(v.rejilla.data(v.rejilla.index(59, ColEquipo)).toString(), QStringLiteral("60"));

    // a short view is padded with empty rows
    Venue w;
    w.puesto(1);
    w.rejilla.MostrarPuestos();
    QCOMPARE(w.rejilla.rowCount(), RejillaPuestos::FilasMinimas);
    QCOMPARE(w.rejilla.data(w.rejilla.index(5, 0), RejillaPuestos::RolTienePuesto).toBool(), false);
}

void TstGrid::clicFueraLimpia()
{
    Venue v;
    v.rejilla.MostrarPuestos();
    QVERIFY(!v.rejilla.SeleccionarFila(1, false));   // an empty view refuses clicks
    QVERIFY(!CalcularAccionesVisibles(v.rejilla.hechos()).any());
    v.puesto(1);
    v.puesto(2);
    v.rejilla.MostrarPuestos();
    QVERIFY(v.rejilla.SeleccionarFila(1, false));
    QVERIFY(v.rejilla.SeleccionarFila(2, true));
    QSignalSpy spy(&v.rejilla, &RejillaPuestos::accionesCambiadas);
    QVERIFY(!v.rejilla.SeleccionarFila(10, false));   // an empty filler row
    QVERIFY(v.rejilla.filasSeleccionadas().empty());
    QCOMPARE(v.rejilla.ancla(), 0);
    QCOMPARE(spy.count(), 1);
    // entering the grid without an anchor selects row 1
    QCOMPARE(v.rejilla.EntrarRejilla(), 1);
    QCOMPARE(v.rejilla.filasSeleccionadas(), (std::vector<int>{1}));
}

void TstGrid::textosYDibujos()
{
    Venue v;
    TTareaCliente *libre = v.puesto(3);
    TTareaCliente *cont = v.puesto(12, S::Contador);
    cont->Tiempo = 3723999;
    cont->Coste = Money::fromRaw(12500);
    cont->Cuenta = QStringLiteral("ANA");
    cont->Pagado = Money::fromRaw(50000);
    cont->Ticket = QStringLiteral("000123");
    TTareaCliente *adm = v.puesto(13, S::Administrador);
    adm->EstadoAnterior = S::Libre;
    adm->Tiempo = 60000;
    adm->Cuenta = QStringLiteral("X");
    TTareaCliente *pre = v.puesto(14, S::Prepago);
    pre->Tiempo = 90000;
    pre->Coste = Money::fromRaw(0);
    TTareaCliente *alarma = v.puesto(15, S::Pausado);
    alarma->EstadoAnterior = S::Prepago;
    alarma->Alarma = true;
    TTareaCliente *usoLibre = v.puesto(16, S::UsoLibre);
    usoLibre->SinConexion = true;
    const RejillaPuestos &r = v.rejilla;

    QCOMPARE(r.textoCelda(*libre, ColEquipo), QStringLiteral("03"));
    QCOMPARE(r.textoCelda(*libre, ColUsuario), QString());
    QCOMPARE(r.textoCelda(*libre, ColTiempo), QString());
    QCOMPARE(r.textoCelda(*cont, ColUsuario), QStringLiteral("ANA"));
    QCOMPARE(r.textoCelda(*cont, ColTiempo), QStringLiteral("1:02:03"));
    // a session with a login shows the credit left, without one the cost; 0 shows nothing
    QCOMPARE(r.textoCelda(*cont, ColImporte), Money::fromRaw(37500).toCurrencyString());
    cont->Cuenta.clear();
    QCOMPARE(r.textoCelda(*cont, ColImporte), Money::fromRaw(12500).toCurrencyString());
    QCOMPARE(r.textoCelda(*pre, ColImporte), QString());
    QCOMPARE(r.textoCelda(*cont, ColTicket), QStringLiteral("000123"));
    // administrator mode entered from a free station: login but no time
    QCOMPARE(r.textoCelda(*adm, ColUsuario), QStringLiteral("X"));
    QCOMPARE(r.textoCelda(*adm, ColTiempo), QString());
    adm->EstadoAnterior = S::Contador;
    QCOMPARE(r.textoCelda(*adm, ColTiempo), QStringLiteral("0:01:00"));

    // pictures: line, state, free use, prepaid and alarm
    QCOMPARE(RejillaPuestos::iconoCelda(*libre, ColEnLinea), 0);
    QCOMPARE(RejillaPuestos::iconoCelda(*usoLibre, ColEnLinea), 1);
    QCOMPARE(RejillaPuestos::iconoCelda(*libre, ColEstado), 4);
    QCOMPARE(RejillaPuestos::iconoCelda(*cont, ColEstado), 5);
    QCOMPARE(RejillaPuestos::iconoCelda(*adm, ColEstado), 3);
    QCOMPARE(RejillaPuestos::iconoCelda(*usoLibre, ColEstado), -1);
    QCOMPARE(RejillaPuestos::iconoCelda(*usoLibre, ColEquipo), 7);
    QCOMPARE(RejillaPuestos::iconoCelda(*pre, ColTiempo), 10);
    QCOMPARE(RejillaPuestos::iconoCelda(*alarma, ColTiempo), 9);
    QCOMPARE(RejillaPuestos::iconoCelda(*cont, ColTiempo), -1);
}

void TstGrid::detalles()
{
    Venue v;
    TTareaCliente *a = v.puesto(1, S::Libre, QStringLiteral("Sala"));
    TTareaCliente *b = v.puesto(2, S::UsoLibre, QStringLiteral("Sala"));
    b->SinConexion = true;
    TTareaCliente *c = v.puesto(3, S::Detenido, QStringLiteral("Juegos"));
    c->TiempoIntercambio = 125000;
    v.rejilla.setGrupos({{1, QStringLiteral("Sala")}});
    v.rejilla.MostrarPuestos();

    Detalle d = v.rejilla.detalleActual();   // nothing selected: summary of all
    QCOMPARE(d.cabecera, QStringLiteral("Resumen de la sala"));
    QCOMPARE(d.texto, QStringLiteral("Puestos: 3   Con identificación: 2   Uso libre: 1\nSin conexión: 1   Conectados: 2"));
    // Right after a start no client has spoken yet: none is counted as connected.
    for (TTareaCliente *p : {a, b, c})
        p->Oido = false;
    QCOMPARE(v.rejilla.detalleActual().texto,
             QStringLiteral("Puestos: 3   Con identificación: 2   Uso libre: 1\nSin conexión: 3   Conectados: 0"));
    for (TTareaCliente *p : {a, b, c})
        p->Oido = true;

    v.rejilla.setVista(1);
    v.rejilla.MostrarPuestos();
    d = v.rejilla.detalleActual();
    QCOMPARE(d.cabecera, QStringLiteral("Grupo Sala"));
    QVERIFY(d.texto.startsWith(QStringLiteral("Puestos: 2   Con identificación: 1   Uso libre: 1")));

    v.rejilla.setVista(0);
    v.rejilla.MostrarPuestos();
    v.rejilla.SeleccionarFila(3, false);
    d = v.rejilla.detalleActual();
    QCOMPARE(d.texto, QStringLiteral("Puesto: 3  Tipo: Con identificación\nGrupo: Juegos  Estado: Detenido (reanuda en 0:02:05)"));
    c->TiempoIntercambio = -1;
    QVERIFY(v.rejilla.detalleActual().texto.endsWith(QStringLiteral("Estado: Detenido (manual)")));
    // in a group view the station's detail does not name the group
    v.rejilla.setVista(1);
    v.rejilla.MostrarPuestos();
    v.rejilla.SeleccionarFila(1, false);
    d = v.rejilla.detalleActual();
    QCOMPARE(d.texto, QStringLiteral("Puesto: 1  Tipo: Con identificación\nEstado: Libre"));
    Q_UNUSED(a);

    // the stations list's detail: the group's count drops the ": " of str_1
    DetalleLista l = DetalleListaPuestos(true, QStringLiteral("Sala"), 2, {});
    QCOMPARE(l.label1, QStringLiteral("Los puestos se identifican por dirección IP."));
    QCOMPARE(l.label2, QStringLiteral("Puestos Sala: 2"));
    l = DetalleListaPuestos(false, QString(), 3, {});
    QVERIFY(l.label1.endsWith(QStringLiteral("nombre de equipo.")));
    QCOMPARE(l.label2, QStringLiteral("Puestos: 3"));

    // translated texts come through the translator
    Detalle e = DetallePuesto(*b, false, [](const QString &k) { return k == QLatin1String("puesto") ? QStringLiteral("Station") : TextoPorDefecto(k); });
    QVERIFY(e.texto.startsWith(QStringLiteral("Station: 2  Tipo: Uso libre\n")));
    QVERIFY(!e.texto.contains(QStringLiteral("Estado:")));   // free use: no state word
}

void TstGrid::repintarSoloVisible()
{
    Venue v;
    v.puesto(1);
    v.rejilla.MostrarPuestos();
    QSignalSpy spy(&v.rejilla, &QAbstractItemModel::dataChanged);
    v.rejilla.RepintarFila(1);
    v.rejilla.RepintarCelda(1, ColTiempo);
    v.rejilla.RepintarFila(-1);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toModelIndex().column(), int(ColTiempo));
    v.rejilla.setVisible(false);
    v.rejilla.RepintarFila(1);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!v.rejilla.PuestoSeleccionado(1));
}

void TstGrid::anchosEnIni()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("config.ini")));
    const QString sec = SeccionCabeceraRejilla();
    // nothing stored: widths 50, mark none
    AnchosColumnas a = LeerAnchosColumnas(ini, sec, 3);
    QCOMPARE(a.anchos, (QList<int>{50, 50, 50}));
    QCOMPARE(a.marcas, (QList<int>{-1, -1, -1}));
    GuardarAnchosColumnas(ini, sec, {{70, 0, 120}, {-1, -1, 1}});
    IniFile otro(ini.path());
    a = LeerAnchosColumnas(otro, sec, 3);
    QCOMPARE(a.anchos, (QList<int>{70, 0, 120}));
    QCOMPARE(a.marcas, (QList<int>{-1, -1, 1}));
    // with no mark the old keys stay, as the file always did
    GuardarAnchosColumnas(otro, sec, {{70, 10, 120}, {-1, -1, -1}});
    QCOMPARE(LeerAnchosColumnas(IniFile(ini.path()), sec, 3).marcas, (QList<int>{-1, -1, 1}));
    // a mark read for a column that cannot sort is no mark in the grid
    Venue v;
    v.rejilla.setMarca(ColEnLinea, 0);
    QCOMPARE(v.rejilla.marca(ColEnLinea), -1);
}

QTEST_GUILESS_MAIN(TstGrid)
#include "tst_grid.moc"
