// The stored tickets from the sale window: the browser's navigators, a ticket viewed, modified
// (what the new lines add asked and printed, the rest shown as paid), and its receipts: each till
// prints its own payment, a copy prints none.
#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include "PosFixture.h"
#include "VentanaTPV.h"
#include "platform/ProgramPaths.h"
#include "shared/tickets/TicketService.h"

using namespace orv;
using postest::Ventana;
using postest::abrir;
using postest::leidoDesde;

class TstTpvTickets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { postest::prepararCasa(home_.path()); }
    void modificarDesdeElBrowser_data() { orvtest::addEngineRows(); }
    void modificarDesdeElBrowser();
    void modificarCobraLoAnadido_data() { orvtest::addEngineRows(); }
    void modificarCobraLoAnadido();
    void navegadoresDelBrowser();
    void cadaCajaImprimeSuPago_data() { orvtest::addEngineRows(); }
    void cadaCajaImprimeSuPago();

private:
    QTemporaryDir home_;
};

void TstTpvTickets::modificarDesdeElBrowser()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    TicketService consola(t.db(), QStringLiteral("consola"));
    LineaTicket l;
    l.idArt = -1;
    l.importe = Money::fromDouble(3.00);
    l.precio = l.importe;
    l.articulo = QStringLiteral("Puesto 4");
    const TicketEmitido tk = consola.EmitirTicket(l.importe, 4, ModoContador, false, {l});
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    v.tecla(Qt::Key_F6);
    auto *grid = v.w<QTableView>("DBGrid");
    QCOMPARE(grid->model()->rowCount(), 1);   // today's tickets, the console's included
    v.w<QToolButton>("Btn_Ver")->click();
    QCOMPARE(v.w<QTableWidget>("StringGrid")->rowCount(), 1);
    QVERIFY(v.w<QToolButton>("BtnF1")->isEnabled());
    v.w<QToolButton>("Btn_modificar")->click();
    QVERIFY(v.w<QToolButton>("BtnF2")->isEnabled());
    v.w<QPushButton>("A1")->click();   // Agua 2.50
    // The console's session grows meanwhile.
    consola.SumarSesion(tk.idTick, 4, Money::fromDouble(0.50), ModoContador);
    v.cerrarCambioAlAparecer();
    v.tecla(Qt::Key_F2);
    QCOMPARE(consola.LeerTicket(tk.idTick)->importe, Money::fromDouble(3.00 + 0.50 + 2.50));
    QCOMPARE(consola.LineasTicket(tk.idTick).size(), 2);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM ticket").toInt(), 1);
}

// A paid ticket modified from the browser asks and prints only what the new lines add, the rest
// shown as paid before; lines that take away (a negative quantity) give money back. A copy printed
// later from the browser has no payment lines.
void TstTpvTickets::modificarCobraLoAnadido()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    const QString recibo = home_.filePath(QStringLiteral("modificar-%1.out").arg(int(engine)));
    QFile::remove(recibo);
    t.db().exec("UPDATE opciones SET impresoratick_tpv = ?", {recibo});
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    auto leido = [&recibo](qint64 desde) { return leidoDesde(recibo, desde); };
    // In the change dialog: what it asks, then the amount handed over, Enter, print, close.
    auto pagar = [&v](const QString &entregado, QStringList &pantalla, QStringList &despues) {
        postest::alAparecer([&, entregado](QWidget *d) {
            auto *dlg = qobject_cast<TFrmcambio *>(d);
            QVERIFY(dlg);
            pantalla = dlg->display()->lines();
            auto *e = dlg->findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
            e->selectAll();
            QTest::keyClicks(e, entregado);
            QTest::keyClick(e, Qt::Key_Return);
            despues = dlg->display()->lines();
            QTest::keyClick(dlg, Qt::Key_F6);
            dlg->reject();
        });
        v.tecla(Qt::Key_F2);
        QApplication::setActiveWindow(v.frm.get());
    };
    auto modificar = [&v] {
        v.tecla(Qt::Key_F6);
        v.w<QToolButton>("Btn_modificar")->click();
        QVERIFY(v.w<QToolButton>("BtnF2")->isEnabled());
    };
    const QLocale es = v.frm->locale();
    const auto cur = [&es](double x) { return Money::fromDouble(x).toCurrencyString(es); };
    QStringList pantalla, despues;

    // The sale: Agua 2,50 + Cafe 1,20, paid.
    v.tecla(Qt::Key_F1);
    v.w<QPushButton>("A1")->click();
    v.w<QPushButton>("A3")->click();
    pagar(QStringLiteral("5"), pantalla, despues);
    QCOMPARE(pantalla.value(2), cur(3.70));
    const int id = TicketService(t.db()).BuscarTicket(QStringLiteral("1"))->idTick;

    // One more Cafe: 1,20 asked, 2,00 handed over, 0,80 back.
    modificar();
    v.w<QPushButton>("A3")->click();
    qint64 fin = QFileInfo(recibo).size();
    pagar(QStringLiteral("2"), pantalla, despues);
    QCOMPARE(pantalla, (QStringList{QStringLiteral("A cobrar ahora:"), QString(), cur(1.20)}));
    QCOMPARE(despues.value(7), cur(0.80));
    QCOMPARE(TicketService(t.db()).LeerTicket(id)->importe, Money::fromDouble(4.90));
    QCOMPARE(v.w<QLabel>("LabelBottom")->text(), QStringLiteral("Total ticket : ") + cur(4.90));
    QString r = leido(fin);
    for (const char *linea : {"TOTAL +4,90", "Ya pagado: +3,70", "Se paga ahora: +1,20", "ENTREGADO +2,00", "CAMBIO +0,80"})
        QVERIFY2(r.contains(QRegularExpression(QString::fromLatin1(linea))), qPrintable(linea + QStringLiteral("\n") + r));

    // A Cafe taken back (keypad "-", then its button): 1,20 given back.
    modificar();
    v.tecla(Qt::Key_Minus, Qt::KeypadModifier);
    v.w<QPushButton>("A3")->click();
    fin = QFileInfo(recibo).size();
    pagar(QStringLiteral("0"), pantalla, despues);
    QCOMPARE(pantalla, (QStringList{QStringLiteral("A devolver:"), QString(), cur(1.20)}));
    QCOMPARE(despues.value(7), cur(1.20));
    QCOMPARE(TicketService(t.db()).LeerTicket(id)->importe, Money::fromDouble(3.70));
    r = leido(fin);
    for (const char *linea : {"TOTAL +3,70", "Ya pagado: +4,90", "Se devuelve: +1,20", "ENTREGADO +0,00", "CAMBIO +1,20"})
        QVERIFY2(r.contains(QRegularExpression(QString::fromLatin1(linea))), qPrintable(linea + QStringLiteral("\n") + r));

    // A copy from the browser: the ticket as it stands, no payment.
    v.tecla(Qt::Key_F6);
    fin = QFileInfo(recibo).size();
    v.w<QToolButton>("Btn_Imprimir")->click();
    r = leido(fin);
    QVERIFY2(r.contains(QRegularExpression(QStringLiteral("TOTAL +3,70"))), qPrintable(r));
    for (const char *palabra : {"ENTREGADO", "CAMBIO", "pagado", "devuelve"})
        QVERIFY2(!r.contains(QLatin1String(palabra)), qPrintable(r));
}

// The browser's record navigators, clicked: first, previous, next and last ticket, each offered
// only where it leads somewhere, with their hints.
void TstTpvTickets::navegadoresDelBrowser()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    TicketService consola(t.db(), QStringLiteral("consola"));
    QList<int> numeros;
    for (int i = 1; i <= 3; ++i) {
        LineaTicket l;
        l.idArt = -1;
        l.importe = l.precio = Money::fromUnits(i);
        l.articulo = QStringLiteral("Puesto %1").arg(i);
        numeros << consola.EmitirTicket(l.importe, i, ModoContador, false, {l}).numero;
    }
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    v.tecla(Qt::Key_F6);
    auto *grid = v.w<QTableView>("DBGrid");
    const auto actual = [&] { return grid->model()->index(grid->currentIndex().row(), 0).data().toInt(); };
    auto *primero = v.w<QToolButton>("DBBackwardFirst"), *anterior = v.w<QToolButton>("DBBackwardPrior");
    auto *siguiente = v.w<QToolButton>("DBForwardNext"), *ultimo = v.w<QToolButton>("DBForwardLast");
    QCOMPARE(primero->toolTip(), QStringLiteral("Primer ticket"));
    QCOMPARE(ultimo->toolTip(), QStringLiteral("Ultimo ticket"));
    QVERIFY(primero->isVisible() && ultimo->isVisible());
    QCOMPARE(actual(), numeros.last());   // the last ticket chosen on opening
    QVERIFY(!siguiente->isEnabled() && !ultimo->isEnabled());
    QTest::mouseClick(primero, Qt::LeftButton);
    QCOMPARE(actual(), numeros.first());
    QVERIFY(!primero->isEnabled() && !anterior->isEnabled() && siguiente->isEnabled());
    QTest::mouseClick(siguiente, Qt::LeftButton);
    QCOMPARE(actual(), numeros.at(1));
    QTest::mouseClick(anterior, Qt::LeftButton);
    QCOMPARE(actual(), numeros.first());
    QTest::mouseClick(ultimo, Qt::LeftButton);
    QCOMPARE(actual(), numeros.last());
    // "Ver" shows the ticket the navigators chose.
    QTest::mouseClick(primero, Qt::LeftButton);
    v.w<QToolButton>("Btn_Ver")->click();
    QCOMPARE(v.w<QTableWidget>("StringGrid")->item(0, 0)->text().toUpper(), QStringLiteral("PUESTO 1"));
    if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
        v.tecla(Qt::Key_F6);
        v.frm->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/tpv-tickets.png"));
    }
}

// Two tills on one database: each receipt prints the amount handed over at its own till, even when
// another till records a payment while this one's change dialog is open.
void TstTpvTickets::cadaCajaImprimeSuPago()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    const QString recibo = home_.filePath(QStringLiteral("cajas-%1.out").arg(int(engine)));
    QFile::remove(recibo);
    t.db().exec("UPDATE opciones SET impresoratick_tpv = ?", {recibo});
    Ventana a(abrir(t));
    QVERIFY(a.arrancar());
    Ventana b(abrir(t));
    QVERIFY(b.arrancar());
    auto pagar = [](Ventana &v, const QString &entregado, const std::function<void()> &entretanto) {
        QTimer::singleShot(50, [&v, entregado, entretanto] {
            auto *dlg = v.frm->cambio();
            QVERIFY(dlg && dlg->isVisible());
            auto *e = dlg->findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
            e->setText(entregado);
            QTest::keyClick(e, Qt::Key_Return);
            if (entretanto)
                entretanto();
            dlg->findChild<QPushButton *>(QStringLiteral("BtnImprimir"))->click();
            dlg->reject();
        });
    };
    auto leido = [&recibo](qint64 desde) { return leidoDesde(recibo, desde); };
    // Till A: Agua 2.50 paid with 20.00; meanwhile another till's payment lands in the shared row.
    a.tecla(Qt::Key_F1);
    a.w<QPushButton>("A1")->click();
    pagar(a, QStringLiteral("20"), [&t] { t.db().exec("UPDATE udart_tpv SET entregado = ?, cambio = ?",
                                                      {Dialect::moneyValue(Money::fromUnits(5)), Dialect::moneyValue(Money::fromUnits(1))}); });
    a.tecla(Qt::Key_F2);
    const QString deA = leido(0);
    QVERIFY2(deA.contains(QRegularExpression(QStringLiteral("ENTREGADO +20[.,]00"))), qPrintable(deA));
    QVERIFY2(deA.contains(QRegularExpression(QStringLiteral("CAMBIO +17[.,]50"))), qPrintable(deA));
    // Till B: Bocadillo 4.00 paid with 5.00.
    const qint64 finA = QFileInfo(recibo).size();
    QApplication::setActiveWindow(b.frm.get());
    b.tecla(Qt::Key_F1);
    b.w<QPushButton>("A2")->click();
    pagar(b, QStringLiteral("5"), {});
    b.tecla(Qt::Key_F2);
    const QString deB = leido(finA);
    QVERIFY2(deB.contains(QRegularExpression(QStringLiteral("ENTREGADO +5[.,]00"))), qPrintable(deB));
    QVERIFY2(deB.contains(QRegularExpression(QStringLiteral("CAMBIO +1[.,]00"))), qPrintable(deB));
    // Reprinting from the browser, outside any payment, prints no payment.
    QApplication::setActiveWindow(a.frm.get());
    a.tecla(Qt::Key_F6);
    const qint64 finB = QFileInfo(recibo).size();
    a.w<QToolButton>("Btn_Imprimir")->click();
    QVERIFY(leido(finB).contains(QStringLiteral("TOTAL")));
    QVERIFY(!leido(finB).contains(QStringLiteral("ENTREGADO")));
}

QTEST_MAIN(TstTpvTickets)
#include "tst_tpv_tickets.moc"
