// The language the options row names while config.ini still names another (the machine's LANG
// giving a third locale): once the console has started, the amounts it sends to a station's
// screen and the amounts and dates of its content lists are written in that language's locale,
// not in the one the console met when its station objects were made.
#include <QTcpServer>
#include <QTreeWidget>
#include "common/ConsolaMontada.h"
#include "common/StationClient.h"
#include "console/app/ui/ConsoleApplication.h"
#include "console/protocol/StationProtocol.h"
#include "console/sessions/SesionTickets.h"
#include "console/supervision/ui/SupervisionListas.h"
#include "platform/MessageBox.h"

using namespace orv;

class TstConsolaIdioma : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void importesEnElIdiomaDeLasOpciones_data();
    void importesEnElIdiomaDeLasOpciones();
};

void TstConsolaIdioma::importesEnElIdiomaDeLasOpciones_data()
{
    QTest::addColumn<int>("idioma");   // opciones.idioma: 0 Spanish, 1 English
    QTest::addColumn<QString>("coste");
    QTest::addColumn<QString>("recarga");
    // The station reads its lines in the Windows code page, where the euro sign is 0x80.
    QTest::newRow("es") << 0 << QStringLiteral("\t1,00\u00a0\u0080\t") << QStringLiteral("2,50\u00a0€");
    QTest::newRow("en") << 1 << QStringLiteral("\t\u00801.00\t") << QStringLiteral("€2.50");
}

void TstConsolaIdioma::importesEnElIdiomaDeLasOpciones()
{
    QFETCH(int, idioma);
    QFETCH(QString, coste);
    QFETCH(QString, recarga);
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Database &db = b.db();
    db.exec(QStringLiteral("UPDATE opciones SET idioma = ?"), {idioma});
    db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (1, '10.0.0.1', 'PC1', 0, 11, 0)"));
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
    orvtest::ConsolaMontada c(b);
    const Dialect &d = db.dialect();
    // The lists' today is the machine's.
    const QDateTime hoy = QDateTime::currentDateTime();
    db.exec(QStringLiteral("INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, HORA, CONCEPTO, SALDO_ANT, SALDO_MOV, "
                           "SALDO_FIN, CONTA) VALUES ('ANA', 1, ?, ?, 'Recarga', 0, ?, ?, 0)"),
            {d.dateTimeValue(hoy), d.timeOfDayValue(hoy.time()), Dialect::moneyValue(Money::fromRaw(25000)),
             Dialect::moneyValue(Money::fromRaw(25000))});
    QList<MessageBox::Request> cajas;
    MessageBox::setHook([&cajas](const MessageBox::Request &r) { cajas << r; return MessageBox::Answer::Ok; });
    const auto sinHook = qScopeGuard([] { MessageBox::setHook({}); });
    QVERIFY(c.arrancar());
    QCOMPARE(c.w->lenguaje().language(), idioma + 1);

    // Ten minutes at 6 an hour on station 1: its screen is told the cost, in the locale's decimals.
    auto *proto = c.w->findChild<StationProtocol *>();
    QVERIFY(proto);
    orvtest::StationClient cliente(QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), c.w->startup().server()->serverPort());
    QVERIFY(cliente.conectado());
    const qint64 antes = proto->mensajesProcesados();
    cliente.dice(QStringLiteral("ACK\t"));
    QVERIFY(QTest::qWaitFor([&] { return proto->mensajesProcesados() > antes; }, 3000));
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 0, Money()}}, 1, QStringLiteral("Fija"),
                                                 false, Money());
    c.clock.advanceMs(1000);
    c.subs.timerPuestos();
    c.clock.advanceMs(10 * 60 * 1000);
    c.subs.timerPuestos();
    cliente.lineas().clear();
    c.puesto(1)->Ping();
    QVERIFY(QTest::qWaitFor([&] { return !cliente.lineas().isEmpty(); }, 3000));
    QVERIFY2(cliente.lineas().last().contains(coste), qPrintable(cliente.lineas().last()));

    // Supervision > movements: the top-up's amount and date.
    c.grid().showNavigationPage(1);
    QTreeWidget *arbol = c.grid().arbol(1);
    arbol->setCurrentItem(arbol->topLevelItem(1));
    auto *listas = c.w->findChild<SupervisionListas *>();
    QVERIFY(listas);
    QTreeWidget *lista = listas->lista();
    QCOMPARE(lista->topLevelItemCount(), 1);
    QStringList fila;
    for (int i = 0; i < lista->columnCount(); ++i)
        fila << lista->topLevelItem(0)->text(i);
    QVERIFY2(fila.contains(recarga), qPrintable(fila.join(QLatin1Char('|'))));
    QVERIFY2(fila.contains(QLocale(idioma == 0 ? QLocale::Spanish : QLocale::English, idioma == 0 ? QLocale::Spain : QLocale::Ireland)
                               .toString(hoy.date(), QLocale::ShortFormat)),
             qPrintable(fila.join(QLatin1Char('|'))));
    QVERIFY2(cajas.isEmpty(), qPrintable(cajas.isEmpty() ? QString() : cajas.first().text));
}

int main(int argc, char **argv)
{
    ConsoleApplication app(argc, argv);
    TstConsolaIdioma t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_consola_idioma.moc"
