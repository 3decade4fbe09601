// Station and group administration on SQLite and PostgreSQL: the editor's checks in their order,
// saving a new and a modified station (row, station record, session kept, line kept), deleting,
// groups, the identification mode, and the MAC learning pass over a fake neighbour table.
#include <QtTest>
#include "common/StationModelRecorder.h"
#include "common/TestDb.h"
#include "console/admin/Administracion.h"
#include "console/admin/MacAprendizaje.h"
#include "console/stations/StationModel.h"
#include "shared/tariffs/Tarifas.h"
#include "console/stations/TareaCliente.h"
#include "common/FakeClock.h"

using namespace orv;

namespace {

// Inserts a station row straight into the table, bypassing the editor. The address is split into
// four numeric octet columns, and a missing or non-numeric octet becomes 0. Every row gets the
// same fixed values: libre '1', NivelSeguridad 1, estado 11, sinconex '0', tiempo 0 and
// tiempointercambio -1. A default-constructed mac QVariant binds as NULL.
void puesto(Database &db, int n, const QString &ip, const QString &host = QString(), const QVariant &mac = QVariant(),
            int grupo = 0)
{
    // QStringList::value returns an empty string past the end, and toInt of that is 0, so "10.0.0"
    // stores 0 as its fourth octet.
    const QStringList o = ip.split(QLatin1Char('.'));
    db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, ip1, ip2, ip3, ip4, host, mac, libre, grupo, NivelSeguridad, "
                           "estado, sinconex, tiempo, tiempointercambio) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1', ?, 1, 11, '0', 0, -1)"),
            {n, ip, o.value(0).toInt(), o.value(1).toInt(), o.value(2).toInt(), o.value(3).toInt(), host, mac, grupo});
}

// Bundles a station model and the administration object over one database. Members are built in
// declaration order, and each one needs an earlier one: tarifas takes &clock, model takes tarifas
// and &clock, and admin takes &model. Reordering the fields would hand out pointers to unbuilt
// objects.
struct Sala {
    Database &db;
    FakeClock clock;
    TarifasCache tarifas{nullptr, &clock};
    orvtest::StationModelRecorder rec;
    StationModel model;
    AdministracionPuestos admin;
    // The model receives a lambda rather than the database itself, so it reads db through this
    // each time it needs the connection.
    explicit Sala(Database &d) : db(d), model([this] { return &db; }, tarifas, &clock), admin(d, &model)
    {
        // The recorder is connected before the list is built, so anything the model emits while
        // loading is recorded too. CrearLista reads the rows and CrearTareasPuestos makes one
        // record per station, which BuscarPuesto then finds.
        rec.conectar(model);
        model.CrearLista();
        model.CrearTareasPuestos(false);
    }
};

// Builds an edit in the shape the form gives it: four address boxes, padded with empty strings
// when fewer parts are given, and six empty MAC boxes. For example, "" splits into one empty box
// and is padded to four, and "10.0..9" keeps its empty third box.
EdicionPuesto nuevo(const QString &n, const QString &ip)
{
    EdicionPuesto e;
    e.numero = n;
    e.ip = ip.split(QLatin1Char('.'));
    while (e.ip.size() < 4)
        e.ip << QString();
    e.mac = QStringList(6, QString());
    return e;
}

// Answers both look-ups from maps, giving an empty string for anything unknown. Every address
// passed to macDeDireccion is appended, in order, to preguntadas, so a test can see which stations
// were actually asked. Host look-ups are not recorded.
class FakeResolutor : public ResolutorMac {
public:
    QMap<QString, QString> hosts, macs;
    QStringList preguntadas;
    QString direccionDeHost(const QString &h) override { return hosts.value(h); }
    QString macDeDireccion(const QString &ip) override
    {
        preguntadas << ip;
        return macs.value(ip);
    }
};

} // namespace

// Each slot whose _data function calls addEngineRows runs once per database engine row. textoMac,
// tablaVecinos and cancelarNoEspera run once.
class TstAdmin : public QObject {
    Q_OBJECT
private slots:
    void textoMac_data();
    void textoMac();
    void tablaVecinos();
    void siguienteNumero_data() { orvtest::addEngineRows(); }
    void siguienteNumero();
    void validaciones_data() { orvtest::addEngineRows(); }
    void validaciones();
    void guardarNuevo_data() { orvtest::addEngineRows(); }
    void guardarNuevo();
    void modificarConservaSesionYLinea_data() { orvtest::addEngineRows(); }
    void modificarConservaSesionYLinea();
    void modificarEnSesionRechazado_data() { orvtest::addEngineRows(); }
    void modificarEnSesionRechazado();
    void quitarPuesto_data() { orvtest::addEngineRows(); }
    void quitarPuesto();
    void grupos_data() { orvtest::addEngineRows(); }
    void grupos();
    void modoHost_data() { orvtest::addEngineRows(); }
    void modoHost();
    void aprenderMac_data() { orvtest::addEngineRows(); }
    void aprenderMac();
    void aprenderMacEnHilo_data() { orvtest::addEngineRows(); }
    void aprenderMacEnHilo();
    void cancelarNoEspera();
};

// Each box accepts one or two hex digits in either case, with surrounding blanks ignored. The
// result is upper case, with each part padded to two digits and joined by dashes. Non-hex text, an
// empty box, a sign or a value above FF rejects the whole MAC.
void TstAdmin::textoMac_data()
{
    QTest::addColumn<QStringList>("cajas");
    QTest::addColumn<QString>("mac");
    QTest::newRow("upper") << QStringList{"0a", "1B", "c", "FF", "00", "9"} << "0A-1B-0C-FF-00-09";
    QTest::newRow("blanks") << QStringList{" 0a", "1B ", "c", "FF", "00", "9"} << "0A-1B-0C-FF-00-09";
    QTest::newRow("not hex") << QStringList{"0G", "1B", "0C", "FF", "00", "09"} << QString();
    QTest::newRow("empty box") << QStringList{"0A", "", "0C", "FF", "00", "09"} << QString();
    QTest::newRow("negative") << QStringList{"-1", "1B", "0C", "FF", "00", "09"} << QString();
    QTest::newRow("too big") << QStringList{"100", "1B", "0C", "FF", "00", "09"} << QString();
}

// value_or turns a rejected MAC into an empty string, so rejected rows compare against QString().
// Accepted MACs are also split back into boxes with CajasMac and re-read, and the text must
// survive that round trip unchanged.
void TstAdmin::textoMac()
{
    QFETCH(QStringList, cajas);
    QFETCH(QString, mac);
    const std::optional<QString> r = TextoMac(cajas);
    QCOMPARE(r.value_or(QString()), mac);
    if (!mac.isEmpty())
        QCOMPARE(TextoMac(CajasMac(mac)).value_or(QString()), mac);
}

void TstAdmin::tablaVecinos()
{
    const QString t = QStringLiteral(
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "10.0.0.5         0x1         0x2         52:54:00:ab:cd:ef     *        eth0\n"
        "10.0.0.6         0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "10.0.0.7         0x1         0x2         00:00:00:00:00:00     *        eth0\n"
        "10.0.0.50        0x1         0x2         11:22:33:44:55:66     *        eth0\n");
    QCOMPARE(MacEnTablaVecinos(t, QStringLiteral("10.0.0.5")), QStringLiteral("52-54-00-AB-CD-EF"));
    QCOMPARE(MacEnTablaVecinos(t, QStringLiteral("10.0.0.6")), QString());   // incomplete
    QCOMPARE(MacEnTablaVecinos(t, QStringLiteral("10.0.0.7")), QString());   // zeros
    QCOMPARE(MacEnTablaVecinos(t, QStringLiteral("10.0.0.50")), QStringLiteral("11-22-33-44-55-66"));
    QCOMPARE(MacEnTablaVecinos(t, QStringLiteral("10.0.0.")), QString());
    QCOMPARE(MacEnTablaVecinos(QString(), QStringLiteral("10.0.0.5")), QString());
}

// The next number is one past the highest stored number, not the row count and not the first gap.
// With 7 and 3 stored it is 8, and with no rows it is 1.
void TstAdmin::siguienteNumero()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    AdministracionPuestos a(t.db(), nullptr);
    QCOMPARE(a.SiguienteNumero(), 1);
    QVERIFY(!a.hayPuestos());
    puesto(t.db(), 7, QStringLiteral("10.0.0.7"));
    puesto(t.db(), 3, QStringLiteral("10.0.0.3"));
    QCOMPARE(a.SiguienteNumero(), 8);
}

// Station 1 carries a MAC to collide with. Station 2's host holds a quote, so the host comparison
// must handle that character in the stored value.
void TstAdmin::validaciones()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    puesto(t.db(), 1, QStringLiteral("10.0.0.1"), QStringLiteral("PC1"), QStringLiteral("AA-BB-CC-DD-EE-01"));
    puesto(t.db(), 2, QStringLiteral("10.0.0.2"), QStringLiteral("PC'2"));
    AdministracionPuestos a(t.db(), nullptr);
    // host selects host identification instead of IP identification. clave is the expected message
    // key and campo the field being blamed. error is true only for malformed input (letters, an
    // octet above 255, bad MAC digits); missing or duplicate values and acceptance leave it false.
    struct Caso {
        const char *nombre;
        EdicionPuesto e;
        bool host;
        QString clave;
        CampoPuesto campo;
        bool error;
    };
    auto mac = [](EdicionPuesto e, QStringList m) { e.mac = m; return e; };
    auto host = [](EdicionPuesto e, QString h) { e.host = h; return e; };
    // Marks the edit as a modification of a row whose original address and MAC are given. Those
    // originals let an unchanged value skip the duplicate checks.
    auto mod = [](EdicionPuesto e, QString ipOrig, QString macOrig = QString()) {
        e.modificando = true;
        e.ipOriginal = ipOrig;
        e.macOriginal = macOrig;
        return e;
    };
    const QList<Caso> casos{
        {"empty number", nuevo("", "10.0.0.9"), false, "NumeroPuesto", CampoPuesto::Numero, false},
        {"duplicate number", nuevo("1", "10.0.0.9"), false, "Dupli", CampoPuesto::Numero, false},
        {"empty octet", nuevo("9", "10.0..9"), false, "DirIp", CampoPuesto::Ip, false},
        {"blank octet", nuevo("9", "10.0. .9"), false, "DirIp", CampoPuesto::Ip, false},
        {"letters", nuevo("9", "10.0.1a.9"), false, "Invalid_IP", CampoPuesto::Ip, true},
        {"256", nuevo("9", "10.0.256.9"), false, "Rango_IP", CampoPuesto::Ip, true},
        {"duplicate ip", nuevo("9", "10.0.0.2"), false, "Dupli_IP", CampoPuesto::Ip, false},
        {"duplicate ip leading zeros", nuevo("9", "10.0.0.002"), false, "Dupli_IP", CampoPuesto::Ip, false},
        {"ok", nuevo("9", "10.0.0.9"), false, "", CampoPuesto::Ninguno, false},
        {"host empty", host(nuevo("9", ""), "  "), true, "NombreHost", CampoPuesto::Host, false},
        {"host duplicate with quote", host(nuevo("9", ""), "pc'2"), true, "Dupli_Host", CampoPuesto::Host, false},
        {"host ok", host(nuevo("9", ""), "PC9"), true, "", CampoPuesto::Ninguno, false},
        {"mac invalid", mac(nuevo("9", "10.0.0.9"), {"AA", "ZZ", "CC", "DD", "EE", "01"}), false, "Invalid_MAC", CampoPuesto::Mac, true},
        {"mac duplicate", mac(nuevo("9", "10.0.0.9"), {"aa", "bb", "cc", "dd", "ee", "1"}), false, "Dupli_MAC", CampoPuesto::Mac, false},
        {"mac first empty ignores rest", mac(nuevo("9", "10.0.0.9"), {"", "ZZ", "", "", "", ""}), false, "", CampoPuesto::Ninguno, false},
        // An unchanged address or MAC is not checked against the others (nor against itself).
        {"modify unchanged", mod(mac(nuevo("1", "10.0.0.1"), {"AA", "BB", "CC", "DD", "EE", "01"}), "10.0.0.1", "AA-BB-CC-DD-EE-01"),
         false, "", CampoPuesto::Ninguno, false},
        {"modify to other's ip", mod(nuevo("1", "10.0.0.2"), "10.0.0.1"), false, "Dupli_IP", CampoPuesto::Ip, false},
    };
    // All cases run against the same two rows. On a wrong key, the message shows the case name and
    // the key actually returned.
    for (const Caso &c : casos) {
        const RechazoPuesto r = a.ValidarPuesto(c.e, c.host);
        QVERIFY2(r.clave == c.clave, qPrintable(QString::fromLatin1(c.nombre) + QStringLiteral(": ") + r.clave));
        QVERIFY2(r.campo == c.campo, c.nombre);
        QVERIFY2(r.error == c.error, c.nombre);
    }
    // The MAC-learning button's own keys.
    EdicionPuesto w = nuevo("1", "10.0.0.300");
    w.modificando = true;
    QCOMPARE(a.ValidarDireccionWol(w, false).clave, QStringLiteral("rango_ip"));
    w.ip[3] = QStringLiteral("x");
    QCOMPARE(a.ValidarDireccionWol(w, false).clave, QStringLiteral("invalid_ip"));
}

void TstAdmin::guardarNuevo()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    // The group is created first so its generated ID can be put in the edit.
    const int g = t.db().insertReturning(QStringLiteral("INSERT INTO Grupos (Nombre) VALUES (?)"), {QStringLiteral("Sala")},
                                         QStringLiteral("ID")).toInt();
    Sala s(t.db());
    EdicionPuesto e = nuevo("4", " 192.168.001.4 ");
    e.mac = {"a", "b", "c", "d", "e", "f"};
    e.libre = false;
    e.nivel = 3;
    e.grupoId = g;
    QVERIFY(s.admin.GuardarPuesto(e, false).ok());
    const std::optional<FilaPuesto> f = s.admin.LeerPuesto(4);
    QVERIFY(f);
    QCOMPARE(f->ip, QStringLiteral("192.168.1.4"));
    QCOMPARE(f->octetos, (QList<int>{192, 168, 1, 4}));
    QCOMPARE(f->mac, QStringLiteral("0A-0B-0C-0D-0E-0F"));
    QVERIFY(!f->libre);
    QCOMPARE(f->nivel, 3);
    QCOMPARE(f->grupo, g);
    // Saving a new station also adds its model record. The group ID is resolved to the group's
    // name, and with the second argument false, IdPuesto is the address.
    TTareaCliente *r = s.model.BuscarPuesto(4);
    QVERIFY(r);
    QCOMPARE(r->Grupo, QStringLiteral("Sala"));
    QCOMPARE(r->IdPuesto, QStringLiteral("192.168.1.4"));
    // A second save with the same number is refused and writes nothing.
    EdicionPuesto otra = nuevo("4", "192.168.1.5");
    // The refused save returns the number-duplicate key, and the model still holds one record.
    QCOMPARE(s.admin.GuardarPuesto(otra, false).clave, QStringLiteral("Dupli"));
    QCOMPARE(s.model.count(), 1);
    // A first MAC box left empty stores no MAC; a group gone meanwhile leaves none.
    EdicionPuesto sin = nuevo("5", "192.168.1.5");
    sin.mac = {"", "1", "2", "3", "4", "5"};
    // g+100 names no group, so the station is stored with group 0.
    sin.grupoId = g + 100;
    QVERIFY(s.admin.GuardarPuesto(sin, false).ok());
    QVERIFY(t.db().scalar(QStringLiteral("SELECT mac FROM puestos WHERE npuesto = 5")).isNull());
    QCOMPARE(s.admin.LeerPuesto(5)->grupo, 0);
}

void TstAdmin::modificarConservaSesionYLinea()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    puesto(t.db(), 1, QStringLiteral("10.0.0.1"), QStringLiteral("PC1"));
    Sala s(t.db());
    TTareaCliente *viejo = s.model.BuscarPuesto(1);
    QVERIFY(viejo);
    // Idle but connected; deactivated with a previous free state holds no session.
    viejo->SinConexion = false;
    viejo->Volumen = 1234;
    // The edit changes only the security level (the row has 1) and keeps the original address.
    EdicionPuesto e = nuevo("1", "10.0.0.1");
    e.modificando = true;
    e.ipOriginal = QStringLiteral("10.0.0.1");
    e.nivel = 4;
    QVERIFY(s.admin.GuardarPuesto(e, false).ok());
    // The save replaces the record with a new object under the same number. The replacement
    // carries the new level and the old record's Volumen and SinConexion values.
    TTareaCliente *nuevoR = s.model.BuscarPuesto(1);
    QVERIFY(nuevoR);
    QVERIFY(nuevoR != viejo);
    QCOMPARE(s.model.count(), 1);
    QCOMPARE(nuevoR->NivelSeguridad, 4);
    QCOMPARE(nuevoR->Volumen, 1234);        // the old record's session went to the row first
    QVERIFY(!nuevoR->SinConexion);          // same key: the line is kept
    // A new address is a new key: the station is offline until it speaks from there.
    e.ip[3] = QStringLiteral("11");
    QVERIFY(s.admin.GuardarPuesto(e, false).ok());
    QCOMPARE(s.model.BuscarPuesto(1)->IdPuesto, QStringLiteral("10.0.0.11"));
}

void TstAdmin::modificarEnSesionRechazado()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    puesto(t.db(), 1, QStringLiteral("10.0.0.1"));
    Sala s(t.db());
    // For each of these four states, set directly on the record, a modification that moves the
    // station to another address must be refused with "Ocupado", and the stored address must stay
    // 10.0.0.1.
    for (StationState st : {StationState::Contador, StationState::Prepago, StationState::Detenido, StationState::PingTarifa}) {
        s.model.BuscarPuesto(1)->Estado = st;
        EdicionPuesto e = nuevo("1", "10.0.0.99");
        e.modificando = true;
        e.ipOriginal = QStringLiteral("10.0.0.1");
        QCOMPARE(s.admin.GuardarPuesto(e, false).clave, QStringLiteral("Ocupado"));
        QCOMPARE(s.admin.LeerPuesto(1)->ip, QStringLiteral("10.0.0.1"));
    }
}

void TstAdmin::quitarPuesto()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    puesto(t.db(), 1, QStringLiteral("10.0.0.1"));
    puesto(t.db(), 2, QStringLiteral("10.0.0.2"));
    Sala s(t.db());
    TTareaCliente *p = s.model.BuscarPuesto(1);
    // Each case sets the current state, the previous state and the account on the same record and
    // asks whether it may be removed. Removal is refused in a session state, when Desactivado or
    // Administrador sits over Contador or Prepago, and when an account is set even while Libre.
    // Libre is allowed even after Contador.
    struct Caso { StationState estado, anterior; QString cuenta; bool puede; };
    using S = StationState;
    const QList<Caso> casos{
        {S::Contador, S::Libre, {}, false},
        {S::Detenido, S::Contador, {}, false},
        {S::Pausado, S::Prepago, {}, false},
        {S::Desactivado, S::Contador, {}, false},     // a session hidden behind the deactivation
        {S::Administrador, S::Prepago, {}, false},
        {S::Libre, S::Libre, QStringLiteral("ANA"), false},
        {S::Desactivado, S::Libre, {}, true},
        {S::Administrador, S::UsoLibre, {}, true},
        {S::Libre, S::Contador, {}, true},
    };
    for (const Caso &c : casos) {
        p->Estado = c.estado;
        p->EstadoAnterior = c.anterior;
        p->Cuenta = c.cuenta;
        QCOMPARE(s.admin.PuedeQuitarse(1), c.puede);
    }
    // QuitarPuesto keeps the same rule as PuedeQuitarse: it fails and leaves the row in Contador.
    // In Libre it removes both the row and the record, and station 2 is untouched.
    p->Estado = S::Contador;
    QVERIFY(!s.admin.QuitarPuesto(1));
    QVERIFY(s.admin.LeerPuesto(1));
    p->Estado = S::Libre;
    QVERIFY(s.admin.QuitarPuesto(1));
    QVERIFY(!s.admin.LeerPuesto(1));
    QVERIFY(!s.model.BuscarPuesto(1));
    QVERIFY(s.model.BuscarPuesto(2));

    // a counter session that ended less than a tick ago is closed (ticket, log line) before its
    // station goes
    s.rec.clear();
    // Station 2 is set up as a finished counter session with ticket "9". Its removal must close
    // that ticket once and write one log line whose seventh argument is the ticket.
    TTareaCliente *q = s.model.BuscarPuesto(2);
    q->Estado = S::Libre;
    q->EstadoAnterior = S::Contador;
    q->Finalizada = true;
    q->Ticket = QStringLiteral("9");
    q->Coste = Money::fromUnits(2);
    q->Tiempo = 600000;
    QVERIFY(s.admin.QuitarPuesto(2));
    QCOMPARE(s.rec.callsNamed(QStringLiteral("CerrarTicketContador")).size(), 1);
    const QList<orvtest::StationCall> log = s.rec.callsNamed(QStringLiteral("EscribirLog"));
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).args.value(6).toString(), QStringLiteral("9"));
    QVERIFY(!s.model.BuscarPuesto(2));
}

void TstAdmin::grupos()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Sala s(t.db());
    // Group IDs come back positive and increasing in creation order.
    const int a = s.admin.CrearGrupo(QStringLiteral("Sala A"));
    const int b = s.admin.CrearGrupo(QStringLiteral("Sala B"));
    QVERIFY(a > 0 && b > a);
    QString clave;
    using G = AdministracionPuestos::Grupo;
    // The first argument is the group being renamed, with 0 for a new one, followed by its current
    // name and the proposed name. A blank name gives NoGrupo. Any other group's name, in any
    // letter case, is rejected. An exactly unchanged name cancels. A change of letter case only,
    // or a free name, is accepted.
    QCOMPARE(s.admin.ValidarGrupo(0, QString(), QStringLiteral("  "), &clave), G::Rechazar);
    QCOMPARE(clave, QStringLiteral("NoGrupo"));
    QCOMPARE(s.admin.ValidarGrupo(0, QString(), QStringLiteral("sala a"), &clave), G::Rechazar);   // letter case ignored
    QCOMPARE(clave, QStringLiteral("GrupoDup"));
    QCOMPARE(s.admin.ValidarGrupo(a, QStringLiteral("Sala A"), QStringLiteral("Sala A"), &clave), G::Cancelar);
    QCOMPARE(s.admin.ValidarGrupo(a, QStringLiteral("Sala A"), QStringLiteral("SALA A"), &clave), G::Aceptar);
    QCOMPARE(s.admin.ValidarGrupo(a, QStringLiteral("Sala A"), QStringLiteral("Sala B"), &clave), G::Rechazar);
    QCOMPARE(s.admin.ValidarGrupo(a, QStringLiteral("Sala A"), QStringLiteral("Bar"), &clave), G::Aceptar);

    // These rows are inserted after the list was built, so each record is added individually with
    // CrearTareaPuesto.
    puesto(t.db(), 1, QStringLiteral("10.0.0.1"), {}, {}, a);
    puesto(t.db(), 2, QStringLiteral("10.0.0.2"), {}, {}, b);
    s.model.CrearTareaPuesto(1, false);
    s.model.CrearTareaPuesto(2, false);
    QCOMPARE(s.model.BuscarPuesto(1)->Grupo, QStringLiteral("Sala A"));
    // Renaming updates the group name held by records already in the model, not only the table.
    s.admin.RenombrarGrupo(a, QStringLiteral("Bar"));
    QCOMPARE(s.model.BuscarPuesto(1)->Grupo, QStringLiteral("Bar"));
    QCOMPARE(s.admin.Grupos().first().nombre, QStringLiteral("Bar"));
    // Removing a group leaves its stations with group 0 and an empty group name. The other group
    // and its station keep theirs.
    s.admin.QuitarGrupo(a);
    QCOMPARE(s.admin.Grupos().size(), 1);
    QCOMPARE(s.admin.LeerPuesto(1)->grupo, 0);     // the station stays, without a group
    QCOMPARE(s.model.BuscarPuesto(1)->Grupo, QString());
    QCOMPARE(s.admin.LeerPuesto(2)->grupo, b);
    QCOMPARE(s.model.BuscarPuesto(2)->Grupo, QStringLiteral("Sala B"));
}

void TstAdmin::modoHost()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    AdministracionPuestos a(t.db(), nullptr);
    // In the seeded database the mode starts off, and the setter's value is read back by modoHost
    // in both directions.
    QVERIFY(!a.modoHost());
    a.setModoHost(true);
    QVERIFY(a.modoHost());
    a.setModoHost(false);
    QVERIFY(!a.modoHost());
}

void TstAdmin::aprenderMac()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    // Station 1 has a stored MAC but the resolver answers all zeros. Station 2 has none and gets a
    // lower-case answer. Station 3 has no host and no answer.
    puesto(t.db(), 1, QStringLiteral("10.0.0.1"), QStringLiteral("PC1"), QStringLiteral("11-11-11-11-11-11"));
    puesto(t.db(), 2, QStringLiteral("10.0.0.2"), QStringLiteral("PC2"));
    puesto(t.db(), 3, QStringLiteral("10.0.0.3"), QString());
    FakeResolutor r;
    r.macs[QStringLiteral("10.0.0.2")] = QStringLiteral("aa-bb-cc-dd-ee-02");
    r.macs[QStringLiteral("10.0.0.1")] = QStringLiteral("00-00-00-00-00-00");
    r.hosts[QStringLiteral("PC2")] = QStringLiteral("10.0.0.2");
    TextosMac tx;
    // One-letter texts make the emitted lines easy to compare. Child lines are rendered here with
    // a two-space indent.
    tx.habilitando = "H"; tx.puesto = "P"; tx.success = "S"; tx.fail = "F"; tx.fin = "E";
    {
        AprendizajeMac a(r, tx);
        QStringList lineas;
        QList<int> aprendidas;
        QObject::connect(&a, &AprendizajeMac::linea, [&](const LineaMac &l) { lineas << (l.hija ? "  " : "") + l.texto; });
        QObject::connect(&a, &AprendizajeMac::macAprendida, [&](int n, const QString &) { aprendidas << n; });
        // IP mode, in list order; a listed number without its row is skipped.
        a.ejecutar(t.db(), {2, 9, 1, 3}, false, false);
        QCOMPARE(lineas, (QStringList{"H", "P 2", "  S", "P 1", "  F", "P 3", "  F", "E"}));
        // Only station 2 is reported as learnt, and its MAC is stored in upper case.
        QCOMPARE(aprendidas, QList<int>{2});
        QCOMPARE(t.db().scalar("SELECT mac FROM puestos WHERE npuesto = 2").toString(), QStringLiteral("AA-BB-CC-DD-EE-02"));
        // A station that did not answer keeps its stored MAC.
        QCOMPARE(t.db().scalar("SELECT mac FROM puestos WHERE npuesto = 1").toString(), QStringLiteral("11-11-11-11-11-11"));
    }
    {
        // Host mode, one station: the host is resolved first; a station without host asks nothing.
        t.db().exec("UPDATE puestos SET mac = NULL");
        r.preguntadas.clear();
        AprendizajeMac a(r, tx);
        QStringList lineas;
        QObject::connect(&a, &AprendizajeMac::linea, [&](const LineaMac &l) { lineas << l.texto; });
        // In the single-station form the success line carries the station number and an ellipsis,
        // as "S 2...".
        a.ejecutar(t.db(), {2}, true, true);
        QCOMPARE(lineas, (QStringList{"H", "P 2", "S 2...", "E"}));
        a.ejecutar(t.db(), {3}, true, true);
        QCOMPARE(r.preguntadas, QStringList{"10.0.0.2"});
        QCOMPARE(t.db().scalar("SELECT mac FROM puestos WHERE npuesto = 2").toString(), QStringLiteral("AA-BB-CC-DD-EE-02"));
    }
}

void TstAdmin::aprenderMacEnHilo()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    puesto(t.db(), 1, QStringLiteral("10.0.0.1"));
    puesto(t.db(), 2, QStringLiteral("10.0.0.2"));
    auto r = std::make_shared<FakeResolutor>();
    r->macs[QStringLiteral("10.0.0.1")] = QStringLiteral("02-00-00-00-00-01");
    // The worker opens its own connection from the test database's parameters and shares ownership
    // of the resolver.
    TrabajoMac w(t.params(), r);
    QStringList lineas;
    QThread *hiloLineas = nullptr;
    // The lambda is connected with this as context, so lines emitted on the worker's thread are
    // queued to the test's thread. hiloLineas records where each line actually ran.
    connect(&w, &TrabajoMac::linea, this, [&](const LineaMac &l) {
        lineas << l.texto;
        hiloLineas = QThread::currentThread();
    });
    QSignalSpy fin(&w, &TrabajoMac::terminado);
    QSignalSpy mac(&w, &TrabajoMac::macAprendida);
    w.iniciar({1, 2}, false, false);
    // The wait runs the event loop, which also delivers the queued lines, for up to ten seconds.
    QVERIFY(fin.wait(10000));
    QCOMPARE(hiloLineas, QThread::currentThread());   // lines come back to the window's thread
    // Six lines: the start, station 1 with its success child, station 2 with its failure child,
    // and the end.
    QCOMPARE(lineas.size(), 6);
    QCOMPARE(mac.size(), 1);
    QCOMPARE(mac.first().at(0).toInt(), 1);
    // Written through the worker's own connection, seen by ours.
    QCOMPARE(t.db().scalar("SELECT mac FROM puestos WHERE npuesto = 1").toString(), QStringLiteral("02-00-00-00-00-01"));
}

// A look-up that takes long (a station that does not answer): cancelling returns at once, and the
// worker ends on its own afterwards without touching what was let go.
void TstAdmin::cancelarNoEspera()
{
    // This test runs on SQLite only, with the database built directly instead of through the
    // engine rows.
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    puesto(t.db(), 1, QStringLiteral("10.0.0.1"));
    puesto(t.db(), 2, QStringLiteral("10.0.0.2"));
    // Each MAC look-up sleeps 1.5 s. The flags are atomic because they are written on the worker's
    // thread and read on the test's.
    struct Lento : ResolutorMac {
        std::atomic<bool> dentro{false}, acabado{false};
        QString direccionDeHost(const QString &) override { return {}; }
        QString macDeDireccion(const QString &) override
        {
            dentro = true;
            QThread::msleep(1500);
            acabado = true;
            return {};
        }
    };
    // Held through shared_ptr so that use_count shows when the worker has dropped its copy.
    auto r = std::make_shared<Lento>();
    int lineas = 0;
    {
        TrabajoMac w(t.params(), r);
        connect(&w, &TrabajoMac::linea, this, [&] { ++lineas; });
        w.iniciar({1, 2}, false, false);
        // Waits until the worker is inside its first look-up, so that soltar happens mid-sleep.
        QTRY_VERIFY_WITH_TIMEOUT(r->dentro.load(), 5000);
        QElapsedTimer reloj;
        reloj.start();
        // soltar must return within 300 ms while the look-up is still sleeping. acabado still
        // false shows it did not wait for the look-up.
        w.soltar();
        QVERIFY2(reloj.elapsed() < 300, qPrintable(QString::number(reloj.elapsed())));
        QVERIFY(!r->acabado);
    }
    // The number of lines delivered by the time the worker was let go.
    const int vistas = lineas;
    QTRY_VERIFY_WITH_TIMEOUT(r->acabado.load(), 5000);
    // The worker frees itself and its resolver when it is done; whatever it sent by then has
    // been delivered once the posted events are.
    QTRY_COMPARE_WITH_TIMEOUT(r.use_count(), 1L, 10000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(lineas, vistas);   // nothing reached the object let go
}

// The test needs no GUI, so it runs under QCoreApplication. The moc include is required because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"
