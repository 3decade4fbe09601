// The accounts and codes windows inside the console as main.cpp assembles it, driven by their keys:
// a top-up confirmed on an account deleted meanwhile writes nothing and says so; Esc leaves a window
// only while its exit button is enabled; the pending credit windows' F2/F3 act and the money window
// calls its unit price a price; the count of codes refuses what is out of range before anything is
// written, a batch shows no login beforehand, lists what it made and prints its ticket once with
// one card per code (read back from a file printer); a login the stations cannot send is refused;
// the top-up of a login in session shows what the station has left; quick accounts made from the
// keypad show in the accounts list at once; a new account sells only the kinds left ticked, with
// the tariff list read when the editor opens; a top-up keeps a price's four decimals and prints
// the balances shown and the payment; cards printed during a session show what the station
// shows; a new account's credit is asked and its receipt carries the card, as does a quick
// account's without a printed card; a pending money line is typed with Enter alone and checked
// as a top-up is. On both engines.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTcpServer>
#include "common/ConsolaMontada.h"
#include "common/CajaInesperada.h"
#include "common/ImpresoraArchivo.h"
#include "common/StationClient.h"
#include "console/protocol/StationProtocol.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "console/accounts/ui/VentanasCodigos.h"
#include "console/accounts/ui/VentanasRecarga.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "shared/change/ui/TFrmcambio.h"
#include "platform/MessageBox.h"
#include "shared/options/Options.h"

using namespace orv;

namespace {

// Runs f on the next modal window of class T once it shows (after the caller opens it).
template <class T>
void alMostrarse(std::function<void(T *)> f, int intentos = 1000)
{
    const QPointer<QWidget> antes = QApplication::activeModalWidget();
    QTimer::singleShot(10, [f, intentos, antes] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (d && d != antes && d->isVisible()) {
            d->activateWindow();
            QApplication::setActiveWindow(d);
            f(d);
            if (d->isVisible())
                d->reject();
        } else if (intentos > 0) {
            alMostrarse<T>(f, intentos - 1);
        }
    });
}

void tecla(QWidget *w, Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k);
}

// Typed key by key, as a keyboard of any layout sends its letters.
void escribir(QLineEdit *e, const QString &texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    for (const QChar ch : texto)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The voucher list's first entry chosen with the keyboard.
void primerVale(QComboBox *c)
{
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Down);
}

void prepararBase(orvtest::TestDb &b)
{
    Database &db = b.db();
    for (int n : {1, 2})
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
    db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B60', 'Bono 1 hora', ?, 60)"),
            {Dialect::moneyValue(Money::fromRaw(18000))});
    db.exec(QStringLiteral("INSERT INTO recargas (codigo, descripcion, precio) VALUES ('R5', 'Recarga 5', ?)"),
            {Dialect::moneyValue(Money::fromUnits(5))});
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
    db.exec(QStringLiteral("INSERT INTO cuentas (login, nombre, tipo, bonotiempo, bonotiempo_act, pass) "
                           "VALUES ('ANA', 'Ana', '2', 3600, 1, 'X')"));
}

QAction *accion(PaginaCuentas *p, const char *clave)
{
    return p->popup()->findChild<QAction *>(QStringLiteral("Popup_") + QString::fromLatin1(clave));
}

int contar(Database &db, const char *sql)
{
    return db.scalar(QString::fromLatin1(sql)).toInt();
}


} // namespace

class TstCuentasMontada : public QObject {
    Q_OBJECT
    orvtest::CajasVistas<QString> cajas_;
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r.text;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanupTestCase() { MessageBox::setHook({}); }
    void cleanup() { orvtest::sinCajasSinMirar(cajas_); }
    void init() { cajas_.clear(); }
    void recargaDeCuentaBorrada_data() { orvtest::addEngineRows(); }
    void recargaDeCuentaBorrada();
    void recargaEnSesionYTeclasPendientes_data() { orvtest::addEngineRows(); }
    void recargaEnSesionYTeclasPendientes();
    void loteDeCodigos_data() { orvtest::addEngineRows(); }
    void loteDeCodigos();
    void loginQueLosPuestosNoEnvian_data() { orvtest::addEngineRows(); }
    void loginQueLosPuestosNoEnvian();
    void cuentasRapidasEnLaLista_data() { orvtest::addEngineRows(); }
    void cuentasRapidasEnLaLista();
    void nuevaCuentaVendeLoMarcado_data() { orvtest::addEngineRows(); }
    void nuevaCuentaVendeLoMarcado();
    void recargaConCuatroDecimalesYRecibos_data() { orvtest::addEngineRows(); }
    void recargaConCuatroDecimalesYRecibos();
    void tarjetasConSaldoVivo_data() { orvtest::addEngineRows(); }
    void tarjetasConSaldoVivo();
    void nuevaCuentaConCreditoSeCobra_data() { orvtest::addEngineRows(); }
    void nuevaCuentaConCreditoSeCobra();
    void cuentaRapidaSinTarjetaEnElRecibo_data() { orvtest::addEngineRows(); }
    void cuentaRapidaSinTarjetaEnElRecibo();
};

// ANA deleted while her time top-up is being entered: F2 says so and stays in the entry (no charge
// offered, nothing written); Esc does nothing until "Anular" brings back "Salir".
void TstCuentasMontada::recargaDeCuentaBorrada()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    PaginaCuentas *p = c.w->paginaCuentas();
    QCOMPARE(p->loginActual(), QStringLiteral("ANA"));
    bool visto = false;
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *r) {
        visto = true;
        tecla(r, Qt::Key_F1);
        QVERIFY(r->btncerrar->isEnabled());
        primerVale(r->DBLookCombo);
        QCOMPARE(r->Editsaldores->text(), QStringLiteral("2:00:00"));
        b.db().exec(QStringLiteral("DELETE FROM cuentas WHERE login = 'ANA'"));
        tecla(r, Qt::Key_F2);
        QVERIFY(!cajas_.isEmpty());
        QVERIFY2(cajas_.last().contains(QStringLiteral("ANA")), qPrintable(cajas_.last()));
        QVERIFY(r->btncerrar->isEnabled());
        QVERIFY(!r->BtnCobrar->isEnabled());
        // Esc while entering: the window stays
        tecla(r, Qt::Key_Escape);
        QVERIFY(r->isVisible());
        tecla(r, Qt::Key_F3);
        QVERIFY(r->BtnSalir->isEnabled());
        tecla(r, Qt::Key_Escape);
        QVERIFY(!r->isVisible());
    });
    accion(p, "modCreditoTiempo")->trigger();
    QVERIFY(visto);
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM ticket"), 0);
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM movcuentas"), 0);
}

// ANA in session at station 1 with 59:20 left of her stored hour: the top-up shows 0:59:20 and,
// with one more hour, 1:59:20. The new account's pending windows: F2 takes the line, F3 drops it;
// the money windows name their field a unit price and their list the cash top-ups.
void TstCuentasMontada::recargaEnSesionYTeclasPendientes()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TTareaCliente *t = c.puesto(1);
    t->Cuenta = QStringLiteral("ANA");
    t->TipoTarifa = QStringLiteral("2");
    t->Estado = StationState::Prepago;
    t->SegPrepago = 3600;
    t->Tiempo = 3560 * 1000;
    PaginaCuentas *p = c.w->paginaCuentas();
    bool visto = false;
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *r) {
        visto = true;
        QCOMPARE(r->Editsaldo->text(), QStringLiteral("0:59:20"));
        tecla(r, Qt::Key_F1);
        primerVale(r->DBLookCombo);
        QCOMPARE(r->Editsaldores->text(), QStringLiteral("1:59:20"));
        tecla(r, Qt::Key_F2);
        QCOMPARE(r->Editsaldo->text(), QStringLiteral("1:59:20"));
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))
            r->grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/recarga-en-sesion.png"));
        tecla(r, Qt::Key_Escape);
    });
    accion(p, "modCreditoTiempo")->trigger();
    QVERIFY(visto);
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = 'ANA'")).toInt(), 7200);
    QCOMPARE(t->Tiempo, 7160 * 1000);

    // The money top-up lists cash top-ups, and says so.
    visto = false;
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *r) {
        visto = true;
        QCOMPARE(r->findChild<QLabel *>(QStringLiteral("LblVale"))->text(), QStringLiteral("Recarga:"));
        tecla(r, Qt::Key_Escape);
    });
    accion(p, "modCredito")->trigger();
    QVERIFY(visto);

    visto = false;
    bool tiempoVisto = false, dineroVisto = false;
    alMostrarse<TFrmModusr>([&](TFrmModusr *m) {
        visto = true;
        escribir(m->EDITCUENTA, QStringLiteral("LUIS"));
        QTest::mouseClick(m->chk_time, Qt::LeftButton, {}, QPoint(4, m->chk_time->height() / 2));
        QVERIFY(m->chk_time->isChecked());
        alMostrarse<TFrmLineaPendiente>([&](TFrmLineaPendiente *l) {
            tiempoVisto = true;
            primerVale(l->DBLookCombo);
            tecla(l, Qt::Key_F2);
            QVERIFY(!l->isVisible());
            QCOMPARE(l->result(), int(QDialog::Accepted));
        });
        QTest::mouseClick(m->btntiempo, Qt::LeftButton);
        QVERIFY(tiempoVisto);
        QCOMPARE(m->Edittiempo->text(), QStringLiteral("1:00:00"));
        QTest::mouseClick(m->chk_cash, Qt::LeftButton, {}, QPoint(4, m->chk_cash->height() / 2));
        alMostrarse<TFrmLineaPendiente>([&](TFrmLineaPendiente *l) {
            dineroVisto = true;
            QCOMPARE(l->findChild<QLabel *>(QStringLiteral("LblPrecio"))->text(), QStringLiteral("Precio:"));
            QCOMPARE(l->findChild<QLabel *>(QStringLiteral("LblVale"))->text(), QStringLiteral("Recarga:"));
            QVERIFY(!l->findChild<QLabel *>(QStringLiteral("LblPre")));
            QCOMPARE(l->btncerrar->text(), QStringLiteral("Confirmar [F2]"));
            if (qEnvironmentVariableIsSet("ORV_SHOTS"))
                l->grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/pendiente-dinero.png"));
            primerVale(l->DBLookCombo);
            tecla(l, Qt::Key_F3);
            QVERIFY(!l->isVisible());
            QCOMPARE(l->result(), int(QDialog::Rejected));
        });
        QTest::mouseClick(m->btnmetalico, Qt::LeftButton);
        QVERIFY(dineroVisto);
        m->reject();
    });
    accion(p, "add")->trigger();
    QVERIFY(visto);
}

// The codes tab's "new" with the window (no direct creation) and the login card printed at
// creation: a count of 100000 or 0 is refused before anything is written; three codes show no
// login beforehand, are listed with their passwords, and print the shared ticket once and a card
// each.
void TstCuentasMontada::loteDeCodigos()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    QTemporaryDir dir;
    const QString salida = dir.path() + QStringLiteral("/ticket.out");
    b.db().exec(QStringLiteral("UPDATE opciones SET op3_3 = 0, op3_1 = 1, op3_2 = 1, op3_4 = 1, ini_time_cod = 'B60', "
                               "impresoratick = ?"),
                {salida});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    PaginaCuentas *p = c.w->paginaCuentas();
    auto *tabs = c.w->findChild<QTabBar *>(QStringLiteral("JvTabCuentas"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QVERIFY(p->vistaCodigos());
    const int antes = contar(b.db(), "SELECT COUNT(*) FROM cuentas");
    bool visto = false;
    alMostrarse<Tfrmcodigostiempo>([&](Tfrmcodigostiempo *w) {
        visto = true;
        tecla(w, Qt::Key_F1);
        const QString generado = w->EditNcuenta->text();
        QVERIFY(!generado.isEmpty());
        for (const QString &n : {QStringLiteral("100000"), QStringLiteral("0"), QStringLiteral("dos")}) {
            const int cajas = int(cajas_.size());
            escribir(w->EditCantidad, n);
            tecla(w, Qt::Key_F2);
            QCOMPARE(cajas_.size(), cajas + 1);
            QVERIFY2(cajas_.last().contains(QStringLiteral("1000")), qPrintable(cajas_.last()));
            QVERIFY(w->btncerrar->isEnabled());
            QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM cuentas"), antes);
            QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM ticket"), 0);
        }
        escribir(w->EditCantidad, QStringLiteral("3"));
        QVERIFY(w->EditNcuenta->text().isEmpty());
        QVERIFY(!w->EditNcuenta->isEnabled());
        QCOMPARE(w->DBEditpre->text(), Money::fromRaw(54000).toEditString());   // what the batch's ticket charges
        // back to one, the generated login returns; then three
        escribir(w->EditCantidad, QStringLiteral("1"));
        QCOMPARE(w->EditNcuenta->text(), generado);
        QCOMPARE(w->DBEditpre->text(), Money::fromRaw(18000).toEditString());
        escribir(w->EditCantidad, QStringLiteral("3"));
        tecla(w, Qt::Key_F2);
        QCOMPARE(w->creados().size(), 3);
        QVERIFY(w->ListaCodigos->isVisible());
        QCOMPARE(w->ListaCodigos->rowCount(), 3);
        QCOMPARE(w->ListaCodigos->horizontalHeaderItem(0)->text(), QStringLiteral("Login"));
        for (int i = 0; i < 3; ++i) {
            const QString login = w->ListaCodigos->item(i, 0)->text();
            QCOMPARE(b.db().scalar(QStringLiteral("SELECT pass FROM cuentas WHERE login = ?"), {login}).toString(),
                     w->ListaCodigos->item(i, 1)->text());
        }
        QVERIFY(w->EditNcuenta->text().isEmpty());
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))   // screenshots for a look under a real display
            w->grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/codigos-lote.png"));
        tecla(w, Qt::Key_Escape);
    });
    accion(p, "add")->trigger();
    QVERIFY(visto);
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM cuentas"), antes + 3);
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM ticket"), 1);
    QCOMPARE(Dialect::toMoney(b.db().scalar(QStringLiteral("SELECT importe FROM ticket"))), Money::fromRaw(54000));
    QFile f(salida);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString impreso = QString::fromLatin1(f.readAll());
    QCOMPARE(impreso.count(QStringLiteral("TOTAL: ")), 1);
    QCOMPARE(impreso.count(QStringLiteral("Bono 1 hora")), 3);   // the ticket's three lines, once
    QCOMPARE(impreso.count(QStringLiteral("Cuenta : ")), 3);
    Query q(b.db(), QStringLiteral("SELECT login FROM cuentas WHERE tipo = '9'"));
    q.exec();
    while (q.next())
        QCOMPARE(impreso.count(QStringLiteral("Cuenta : ") + q.value(0).toString() + u'\n'), 1);
}

// A Cyrillic login in the account editor, or password in the code editor, is refused with a
// message and nothing is written.
void TstCuentasMontada::loginQueLosPuestosNoEnvian()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    b.db().exec(QStringLiteral("INSERT INTO cuentas (login, tipo, pass) VALUES ('C1', '9', 'X')"));
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    PaginaCuentas *p = c.w->paginaCuentas();
    const int antes = contar(b.db(), "SELECT COUNT(*) FROM cuentas");
    bool visto = false;
    alMostrarse<TFrmModusr>([&](TFrmModusr *m) {
        visto = true;
        escribir(m->EDITCUENTA, QStringLiteral("ЖОРА"));
        QCOMPARE(m->EDITCUENTA->text(), QStringLiteral("ЖОРА"));
        QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("BtnAceptar")), Qt::LeftButton);
        QVERIFY(m->isVisible());
        QVERIFY(!cajas_.isEmpty());
        QVERIFY2(cajas_.last().contains(QStringLiteral("login")), qPrintable(cajas_.last()));
        // a login of the code page goes through
        escribir(m->EDITCUENTA, QStringLiteral("ÑANDÚ"));
        QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("BtnAceptar")), Qt::LeftButton);
        QVERIFY(!m->isVisible());
    });
    accion(p, "add")->trigger();
    QVERIFY(visto);
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM cuentas"), antes + 1);
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE login = ?"), {QStringLiteral("ÑANDÚ")}).toInt(), 1);

    auto *tabs = c.w->findChild<QTabBar *>(QStringLiteral("JvTabCuentas"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(p->loginActual(), QStringLiteral("C1"));
    visto = false;
    alMostrarse<TFrmCodigosTiempo_m>([&](TFrmCodigosTiempo_m *m) {
        visto = true;
        escribir(m->EditNpassword, QStringLiteral("ПАРОЛЬ"));
        const int cajas = int(cajas_.size());
        QTest::mouseClick(m->BtnAceptar, Qt::LeftButton);
        QVERIFY(m->isVisible());
        QCOMPARE(cajas_.size(), cajas + 1);
        m->reject();
    });
    accion(p, "mod")->trigger();
    QVERIFY(visto);
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT pass FROM cuentas WHERE login = 'C1'")).toString(), QStringLiteral("X"));
}

// Two quick accounts made from the keypad's open: the accounts list and its count show them
// before the keypad closes.
void TstCuentasMontada::cuentasRapidasEnLaLista()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    b.db().exec(QStringLiteral("UPDATE opciones SET ini_time_act = 1, ini_time = 'B60', op2_2 = 1, contador = 500"));
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    PaginaCuentas *p = c.w->paginaCuentas();
    QCOMPARE(p->filas(), 1);
    QVERIFY(c.w->statusPanel(1)->text().endsWith(u'1'));
    c.seleccionar({1});
    bool visto = false;
    int filasAlCrear = -1;
    QString barraAlCrear;
    alMostrarse<TFrmOpen>([&](TFrmOpen *k) {
        visto = true;
        auto pulsar = [k](const char *n) {
            auto *b = k->findChild<QToolButton *>(QString::fromLatin1(n));
            QVERIFY2(b, n);
            b->click();
        };
        // In the middle of the screen, and moved by a drag of its prompt (it has no caption bar).
        const QPoint centro = c.w->screen()->availableGeometry().center();
        QVERIFY2((k->frameGeometry().center() - centro).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(k->x()).arg(k->y())));
        auto *prompt = k->findChild<QLabel *>(QStringLiteral("LabelTop"));
        const QPoint antes = k->pos();
        QTest::mousePress(prompt, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(prompt, QPoint(50, 40));
        QTest::mouseRelease(prompt, Qt::LeftButton, {}, QPoint(50, 40));
        QCOMPARE(k->pos(), antes + QPoint(40, 30));
        auto *g = k->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        g->setCurrentCell(g->rowCount() - 1, 0);   // the last mode: quick accounts
        pulsar("T_Intro");
        pulsar("T2");
        pulsar("T_Intro");
        QCOMPARE(k->logica().paso(), 2);
        QVERIFY(!k->findChild<QLabel *>(QStringLiteral("LabelTop"))->text().contains(QStringLiteral("gratuitas")));
        pulsar("T_Intro");
        QCOMPARE(k->logica().paso(), 3);
        filasAlCrear = p->filas();
        barraAlCrear = c.w->statusPanel(1)->text();
        // No cards: the accounts to collect, one a row with its concept and price.
        g->setCurrentCell(1, 0);
        pulsar("T_Intro");
        QCOMPARE(k->logica().paso(), 4);
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->columnWidth(0), 170);
        QCOMPARE(g->columnWidth(1), 0);
        QCOMPARE(g->columnWidth(2), 75);
        k->reject();
    });
    c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
    QVERIFY(visto);
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM cuentas"), 3);
    QCOMPARE(filasAlCrear, 3);
    QVERIFY2(barraAlCrear.endsWith(u'3'), qPrintable(barraAlCrear));

    // Without an initial credit the keypad says these would be free accounts, before writing them.
    b.db().exec(QStringLiteral("UPDATE opciones SET ini_time_act = 0"));
    c.seleccionar({1});
    QString aviso;
    alMostrarse<TFrmOpen>([&](TFrmOpen *k) {
        auto *g = k->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        g->setCurrentCell(g->rowCount() - 1, 0);
        for (const char *n : {"T_Intro", "T_Intro"})
            k->findChild<QToolButton *>(QString::fromLatin1(n))->click();
        aviso = k->findChild<QLabel *>(QStringLiteral("LabelTop"))->text();
        k->reject();
    });
    c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
    QVERIFY2(aviso.contains(QStringLiteral("Sin crédito inicial")), qPrintable(aviso));
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM cuentas"), 3);

    // Money credit by the time bands, then by the second tariff (added after the start): the
    // accounts store the tariff by its name.
    b.db().exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Tarde', 4, 0, 0)"));
    for (const auto &[op25, tarifa] : {std::pair{0, QStringLiteral("Por franjas horarias")}, std::pair{2, QStringLiteral("Tarde")}}) {
        b.db().exec(QStringLiteral("UPDATE opciones SET ini_met_act = 1, ini_met = 'R5', op2_5 = ?"), {op25});
        const int cuentas = contar(b.db(), "SELECT COUNT(*) FROM cuentas");
        c.seleccionar({1});
        alMostrarse<TFrmOpen>([&](TFrmOpen *k) {
            auto *g = k->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
            g->setCurrentCell(g->rowCount() - 1, 0);
            for (const char *n : {"T_Intro", "T1", "T_Intro", "T_Intro"})
                k->findChild<QToolButton *>(QString::fromLatin1(n))->click();
            k->reject();
        });
        c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
        QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM cuentas"), cuentas + 1);
        QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE tarifa = ?"), {tarifa}).toInt(), 1);
    }
}

// The venue's new accounts get an hour voucher; the console started before a second tariff was
// added. The operator unticks the time credit, ticks money (the default tariff, the new one, is
// offered) and adds 15.00: the ticket holds exactly that, with an empty mode, and no time is sold.
void TstCuentasMontada::nuevaCuentaVendeLoMarcado()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    b.db().exec(QStringLiteral("UPDATE opciones SET ini_time_act = 1, ini_time = 'B60', op2_5 = 2, alarmacredito = ?"),
                {Dialect::moneyValue(Money::fromRaw(25000))});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    // The low-credit alarm as stored, decimals and all.
    QCOMPARE(c.subs.puestos().AlarmaCredito(), Money::fromRaw(25000));
    b.db().exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Tarde', ?, 0, 0)"),
                {Dialect::moneyValue(Money::fromUnits(4))});
    PaginaCuentas *p = c.w->paginaCuentas();
    bool visto = false;
    alMostrarse<TFrmModusr>([&](TFrmModusr *m) {
        visto = true;
        escribir(m->EDITCUENTA, QStringLiteral("LUIS"));
        QVERIFY(m->chk_time->isChecked());
        QCOMPARE(m->Edittiempo->text(), QStringLiteral("1:00:00"));
        QTest::mouseClick(m->chk_time, Qt::LeftButton, {}, QPoint(4, m->chk_time->height() / 2));
        QVERIFY(!m->chk_time->isChecked());
        QVERIFY(m->Edittiempo->text().isEmpty());
        QTest::mouseClick(m->chk_cash, Qt::LeftButton, {}, QPoint(4, m->chk_cash->height() / 2));
        QCOMPARE(m->cmbTarifa->currentText(), QStringLiteral("Tarde"));
        bool dinero = false;
        alMostrarse<TFrmLineaPendiente>([&](TFrmLineaPendiente *l) {
            dinero = true;
            primerVale(l->DBLookCombo);
            escribir(l->DBEditcan, QStringLiteral("3"));
            tecla(l, Qt::Key_F2);
        });
        QTest::mouseClick(m->btnmetalico, Qt::LeftButton);
        QVERIFY(dinero);
        QCOMPARE(m->Editcredito->text(), Money::fromUnits(15).toCurrencyString());
        alMostrarse<TFrmcambio>([](TFrmcambio *cambio) { tecla(cambio, Qt::Key_Escape); });   // the 15.00 asked
        QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("BtnAceptar")), Qt::LeftButton);
        QVERIFY(!m->isVisible());
    });
    accion(p, "add")->trigger();
    QVERIFY(visto);
    Query q(b.db(), QStringLiteral("SELECT importe, modo FROM ticket"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(Dialect::toMoney(q.value(0)), Money::fromUnits(15));
    QVERIFY(!q.value(1).isNull());
    QCOMPARE(q.value(1).toString(), QString());
    QVERIFY(!q.next());
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM lintick"), 1);
    QCOMPARE(contar(b.db(), "SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'LUIS'"), 1);   // the money alone
    Query a(b.db(), QStringLiteral("SELECT bonotiempo, credito, tarifa, tipo FROM cuentas WHERE login = 'LUIS'"));
    a.exec();
    QVERIFY(a.next());
    QCOMPARE(a.value(0).toInt(), 0);
    QCOMPARE(Dialect::toMoney(a.value(1)), Money::fromUnits(15));
    QCOMPARE(a.value(2).toString(), QStringLiteral("Tarde"));
    QCOMPARE(a.value(3).toString().trimmed(), QStringLiteral("0"));
}

// A cash voucher of 4.2525 topped up on ANA: the price box shows it whole and the credit stored
// keeps it. Her time top-up while she is at station 1 with 59:20 left: the statement prints the
// balances the window shows, the paid ticket says what was handed over, and both go to the
// ticket printer set after the console started.
void TstCuentasMontada::recargaConCuatroDecimalesYRecibos()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    b.db().exec(QStringLiteral("DELETE FROM recargas"));
    b.db().exec(QStringLiteral("INSERT INTO recargas (codigo, descripcion, precio) VALUES ('R4', 'Recarga rara', ?)"),
                {Dialect::moneyValue(Money::fromRaw(42525))});
    QTemporaryDir dir;
    const QString antes = dir.path() + QStringLiteral("/antes.out"), despues = dir.path() + QStringLiteral("/despues.out");
    b.db().exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {antes});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    b.db().exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {despues});
    PaginaCuentas *p = c.w->paginaCuentas();

    bool visto = false;
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *r) {
        visto = true;
        tecla(r, Qt::Key_F1);
        primerVale(r->DBLookCombo);
        QCOMPARE(r->DBEditpre->text(), Money::fromRaw(42525).toEditString());
        tecla(r, Qt::Key_F2);
        tecla(r, Qt::Key_Escape);
    });
    accion(p, "modCredito")->trigger();
    QVERIFY(visto);
    QCOMPARE(Dialect::toMoney(b.db().scalar(QStringLiteral("SELECT credito FROM cuentas WHERE login = 'ANA'"))),
             Money::fromRaw(42525));

    TTareaCliente *t = c.puesto(1);
    t->Cuenta = QStringLiteral("ANA");
    t->TipoTarifa = QStringLiteral("2");
    t->Estado = StationState::Prepago;
    t->SegPrepago = 3600;
    t->Tiempo = 3560 * 1000;
    visto = false;
    Money imp;
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *r) {
        visto = true;
        tecla(r, Qt::Key_F1);
        primerVale(r->DBLookCombo);
        tecla(r, Qt::Key_F2);
        QCOMPARE(r->Editsaldo->text(), QStringLiteral("1:59:20"));
        tecla(r, Qt::Key_F6);   // the statement
        alMostrarse<TFrmcambio>([&](TFrmcambio *cambio) {
            imp = Dialect::toMoney(b.db().scalar(QStringLiteral("SELECT imp FROM udart")));
            auto *entregado = cambio->findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
            escribir(entregado, QStringLiteral("5"));
            QTest::keyClick(entregado, Qt::Key_Return);
            tecla(cambio, Qt::Key_F6);
            tecla(cambio, Qt::Key_Escape);
        });
        tecla(r, Qt::Key_F5);   // charge: the change dialog, then its receipt
        tecla(r, Qt::Key_Escape);
    });
    accion(p, "modCreditoTiempo")->trigger();
    QVERIFY(visto);
    QCOMPARE(imp, Money::fromRaw(18000));
    QVERIFY(!QFile::exists(antes));
    QFile f(despues);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString impreso = QString::fromLatin1(f.readAll());
    const qsizetype ticket = impreso.indexOf(QStringLiteral("Cuenta : ANA"));
    QVERIFY2(ticket > 0, qPrintable(impreso));
    const QString estado = impreso.left(ticket), recibo = impreso.mid(ticket);
    QVERIFY2(estado.contains(QStringLiteral("0:59:20")) && estado.contains(QStringLiteral("1:59:20")), qPrintable(estado));
    QVERIFY2(!estado.contains(QStringLiteral("2:00:00")), qPrintable(estado));
    QVERIFY2(recibo.contains(QStringLiteral("Entregado:")) && recibo.contains(QStringLiteral("Cambio:")), qPrintable(recibo));
    QVERIFY2(recibo.contains(QLocale().toString(3.2, 'f', 2)), qPrintable(recibo));   // 5.00 handed over for 1.80
    QVERIFY2(recibo.contains(QStringLiteral("1:59:20")) && !recibo.contains(QStringLiteral("2:00:00")), qPrintable(recibo));
}

// ANA (1:00:00 of time) logs in at station 1 and the code C9 (1:30:00) at station 2; both use 40 s.
// The accounts list's "Imprimir login" prints ANA's 0:59:20, what her station shows. An hour sold
// to the code from its station ("Incrementar prepago") is asked in the venue's money form, and
// the receipt's card prints 2:29:20, not the 2:30:00 stored.
void TstCuentasMontada::tarjetasConSaldoVivo()
{
    QTemporaryDir dir;
    const QString ruta = dir.path() + QStringLiteral("/recibos.out");
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    b.db().exec(QStringLiteral("INSERT INTO cuentas (login, tipo, bonotiempo, bonotiempo_act, pass) VALUES ('C9', '9', 5400, 1, 'Y')"));
    b.db().exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {ruta});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    QVERIFY(QLocale().decimalPoint() != QLocale::c().decimalPoint() || QLocale().language() != QLocale::C);
    auto *proto = c.w->findChild<StationProtocol *>();
    QVERIFY(proto);
    orvtest::StationClient p1(QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), c.w->startup().server()->serverPort());
    orvtest::StationClient p2(QStringLiteral("PC2"), QStringLiteral("10.0.0.2"), c.w->startup().server()->serverPort());
    QVERIFY(p1.conectado() && p2.conectado());
    for (auto [p, linea] : {std::pair{&p1, "CLI\tana\tx"}, std::pair{&p2, "CLI\tc9\ty"}}) {
        const qint64 antes = proto->mensajesProcesados();
        p->dice(QString::fromLatin1(linea));
        QVERIFY(QTest::qWaitFor([&] { return proto->mensajesProcesados() > antes; }, 3000));
    }
    QCOMPARE(c.puesto(1)->Estado, StationState::Prepago);
    QCOMPARE(c.puesto(2)->Estado, StationState::Prepago);
    c.subs.timerPuestos();
    c.clock.advanceMs(40 * 1000);
    c.subs.timerPuestos();

    accion(c.w->paginaCuentas(), "implogin")->trigger();
    const QString tarjeta = orvtest::leerImpreso(ruta);
    QVERIFY2(tarjeta.contains(QStringLiteral("Cuenta : ANA")) && tarjeta.contains(QStringLiteral(" : 0:59:20")), qPrintable(tarjeta));
    QVERIFY2(!tarjeta.contains(QStringLiteral("1:00:00")), qPrintable(tarjeta));

    c.seleccionar({2});
    bool visto = false;
    QStringList pantalla;
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *r) {
        visto = true;
        QCOMPARE(r->Editsaldo->text(), QStringLiteral("1:29:20"));
        tecla(r, Qt::Key_F1);
        primerVale(r->DBLookCombo);
        tecla(r, Qt::Key_F2);
        alMostrarse<TFrmcambio>([&](TFrmcambio *cambio) {
            pantalla = cambio->display()->lines();
            tecla(cambio, Qt::Key_F6);
            tecla(cambio, Qt::Key_Escape);
        });
        tecla(r, Qt::Key_F5);
        tecla(r, Qt::Key_Escape);
    });
    c.grid().panelAcciones()->boton(AccionPuesto::IncrementarPrepago)->click();
    QVERIFY(visto);
    QCOMPARE(pantalla.value(2), Money::fromRaw(18000).toCurrencyStringExact());
    const QString recibo = orvtest::leerImpreso(ruta);
    QVERIFY2(recibo.contains(QStringLiteral("Cuenta : C9")) && recibo.contains(QStringLiteral(" : 2:29:20")), qPrintable(recibo));
    QVERIFY2(!recibo.contains(QStringLiteral("2:30:00")), qPrintable(recibo));
}

// A new account LUIS with a money line typed by Enter alone: description, quantity, price, then
// Aceptar. A quantity of 200000 and a price beyond the typed limit are refused with their reason
// and the window stays; 2 x 2.50 is taken. Saved, the 5.00 sold is asked in the change dialog,
// whose receipt carries LUIS's login card.
void TstCuentasMontada::nuevaCuentaConCreditoSeCobra()
{
    QTemporaryDir dir;
    const QString ruta = dir.path() + QStringLiteral("/recibos.out");
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    b.db().exec(QStringLiteral("UPDATE opciones SET impresoratick = ?, op2_5 = 1"), {ruta});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    bool visto = false, cobrado = false;
    Money total;
    int idTicket = 0;
    alMostrarse<TFrmModusr>([&](TFrmModusr *m) {
        visto = true;
        escribir(m->EDITCUENTA, QStringLiteral("LUIS"));
        QTest::mouseClick(m->chk_cash, Qt::LeftButton, {}, QPoint(4, m->chk_cash->height() / 2));
        bool linea = false;
        alMostrarse<TFrmLineaPendiente>([&](TFrmLineaPendiente *l) {
            linea = true;
            primerVale(l->DBLookCombo);
            auto intro = [&](QWidget *en, QWidget *va) {
                QTest::keyClick(en, Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), va);
            };
            l->DBEditdes->setFocus();
            intro(l->DBEditdes, l->DBEditcan);
            escribir(l->DBEditcan, QStringLiteral("200000"));
            intro(l->DBEditcan, l->DBEditpre);
            intro(l->DBEditpre, l->btncerrar);
            QTest::keyClick(l->btncerrar, Qt::Key_Return);
            QVERIFY(l->isVisible());
            QVERIFY2(cajas_.join(u'|').contains(QStringLiteral("no es válid")), qPrintable(cajas_.join(u'|')));
            cajas_.clear();
            escribir(l->DBEditcan, QStringLiteral("2"));
            escribir(l->DBEditpre, QStringLiteral("99999999"));
            intro(l->DBEditpre, l->btncerrar);
            QTest::keyClick(l->btncerrar, Qt::Key_Return);
            QVERIFY(l->isVisible());
            QCOMPARE(cajas_.size(), 1);
            QVERIFY2(cajas_.first().contains(Money::typedLimit().toString(2)), qPrintable(cajas_.first()));
            cajas_.clear();
            escribir(l->DBEditpre, QLocale().toString(2.5, 'f', 2));
            intro(l->DBEditpre, l->btncerrar);
            QTest::keyClick(l->btncerrar, Qt::Key_Return);
            QVERIFY(!l->isVisible());
            QCOMPARE(l->result(), int(QDialog::Accepted));
        });
        QTest::mouseClick(m->btnmetalico, Qt::LeftButton);
        QVERIFY(linea);
        QCOMPARE(m->Editcredito->text(), Money::fromUnits(5).toCurrencyString());
        alMostrarse<TFrmcambio>([&](TFrmcambio *cambio) {
            cobrado = true;
            total = cambio->modelo().total();
            idTicket = cambio->modelo().idTicket();
            tecla(cambio, Qt::Key_F6);
            tecla(cambio, Qt::Key_Escape);
        });
        QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("BtnAceptar")), Qt::LeftButton);
    });
    accion(c.w->paginaCuentas(), "add")->trigger();
    QVERIFY(visto);
    QVERIFY(cobrado);
    QCOMPARE(total, Money::fromUnits(5));
    QCOMPARE(idTicket, b.db().scalar(QStringLiteral("SELECT id_tick FROM ticket")).toInt());
    QCOMPARE(Dialect::toMoney(b.db().scalar(QStringLiteral("SELECT credito FROM cuentas WHERE login = 'LUIS'"))), Money::fromUnits(5));
    const QString recibo = orvtest::leerImpreso(ruta);
    QVERIFY2(recibo.contains(QStringLiteral("Cuenta : LUIS")) && recibo.contains(QStringLiteral("Password : ")), qPrintable(recibo));
}

// One quick account from the keypad, its card not printed: the change dialog's receipt carries
// its login and password, which the customer would otherwise never get.
void TstCuentasMontada::cuentaRapidaSinTarjetaEnElRecibo()
{
    QTemporaryDir dir;
    const QString ruta = dir.path() + QStringLiteral("/recibos.out");
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    b.db().exec(QStringLiteral("UPDATE opciones SET ini_time_act = 1, ini_time = 'B60', op2_2 = 1, contador = 500, "
                               "impresoratick = ?"), {ruta});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    c.seleccionar({1});
    bool cobrado = false;
    alMostrarse<TFrmOpen>([&](TFrmOpen *k) {
        auto pulsar = [k](const char *n) { k->findChild<QToolButton *>(QString::fromLatin1(n))->click(); };
        auto *g = k->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        g->setCurrentCell(g->rowCount() - 1, 0);   // quick accounts
        pulsar("T_Intro");
        pulsar("T_Intro");
        pulsar("T_Intro");
        g->setCurrentCell(1, 0);   // no cards
        pulsar("T_Intro");
        alMostrarse<TFrmcambio>([&](TFrmcambio *cambio) {
            cobrado = true;
            tecla(cambio, Qt::Key_F6);
            tecla(cambio, Qt::Key_Escape);
        });
        pulsar("T_Intro");
    });
    c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
    QVERIFY(cobrado);
    Query q(b.db(), QStringLiteral("SELECT login, pass FROM cuentas WHERE login <> 'ANA'"));
    q.exec();
    QVERIFY(q.next());
    const QString login = q.value(0).toString(), pass = q.value(1).toString();
    QVERIFY(!pass.isEmpty());
    const QString recibo = orvtest::leerImpreso(ruta);
    QVERIFY2(recibo.contains(QStringLiteral("Cuenta : ") + login) && recibo.contains(QStringLiteral("Password : ") + pass),
             qPrintable(recibo));
    QVERIFY2(recibo.contains(QStringLiteral(" : 1:00:00")), qPrintable(recibo));
}

QTEST_MAIN(TstCuentasMontada)
#include "tst_cuentas_montada.moc"
