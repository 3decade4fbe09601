// The print monitor, the message queue and the content lists of the console as main.cpp assembles
// it: the pictures they show (the status-bar list filled by the main window, the queue's entry
// pictures, the lists' rows, bars and popups), and a station's print job cancelled for want of
// credit staying on show under its printer, marked, while the station is told exactly what it
// was told before.
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QToolButton>
#include <QTreeWidget>
#include "common/ConsolaMontada.h"
#include "common/StationClient.h"
#include "console/app/ImagenesBarraEstado.h"
#include "console/chat/ui/TFrmColaMensajes.h"
#include "console/printmonitor/ui/TFrmMonitor.h"
#include "console/protocol/StationProtocol.h"
#include "console/supervision/ui/SupervisionListas.h"
#include "platform/MessageBox.h"

using namespace orv;

namespace {

void prepararBase(orvtest::TestDb &b)
{
    Database &db = b.db();
    for (int n : {1, 2})
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(3))});
    db.exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art) VALUES ('HP', '')"));
    db.exec(QStringLiteral("UPDATE opciones SET Activar_Monitor = 1, cad_cue = 2"));
    // ANA may print 1 page on her own; her jobs are decided without the operator.
    db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bonocopias, bonocopias_act, "
                           "pausarcopias, bloquear, desactivada, intropass, nomodpass, id_level) "
                           "VALUES ('ANA', 'X', '0', 'Fija', 50000, 0, 1, 1, 0, 0, 0, 0, 0, 3)"));
}

// A station of the running console on its real port.
struct Puesto {
    orvtest::ConsolaMontada &c;
    StationProtocol *proto;
    orvtest::StationClient cliente;
    TTareaCliente *t;
    Puesto(orvtest::ConsolaMontada &consola, int n)
        : c(consola), proto(consola.w->findChild<StationProtocol *>()),
          cliente(QStringLiteral("PC%1").arg(n), QStringLiteral("10.0.0.%1").arg(n), consola.w->startup().server()->serverPort()),
          t(consola.puesto(n))
    {
        QVERIFY(proto);
        QVERIFY(cliente.conectado());
    }
    bool dice(const QString &linea)
    {
        const qint64 antes = proto->mensajesProcesados();
        cliente.dice(linea);
        return QTest::qWaitFor([&] { return proto->mensajesProcesados() > antes; }, 3000);
    }
    // The station's next line, as its client gets it.
    QString siguiente()
    {
        const auto antes = cliente.lineas().size();
        t->Ping();
        if (!QTest::qWaitFor([&] { return cliente.lineas().size() > antes; }, 3000))
            return QStringLiteral("<nothing>");
        return cliente.lineas().last();
    }
};

QTreeWidgetItem *nodoCon(QTreeWidget *arbol, const QString &texto)
{
    for (QTreeWidgetItemIterator it(arbol); *it; ++it)
        if ((*it)->text(0).contains(texto))
            return *it;
    return nullptr;
}

bool conImagen(const QIcon &i) { return !i.isNull() && !i.pixmap(16, 16).isNull(); }

} // namespace

class TstConsolaMonitor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { MessageBox::setHook({}); }
    void imagenes();
    void trabajoCanceladoSinCredito_data() { orvtest::addEngineRows(); }
    void trabajoCanceladoSinCredito();
};

// Every picture the console shows is there once it has started: the status-bar list, the
// monitor's nodes and tool bar, the queue's buttons and entries, the lists' rows, bar buttons and
// popup items.
void TstConsolaMonitor::imagenes()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b);
    const QDateTime ahora = QDateTime::currentDateTime();
    const Dialect &d = b.db().dialect();
    b.db().exec(QStringLiteral("INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, HORA, CONCEPTO, SALDO_ANT, SALDO_MOV, "
                               "SALDO_FIN, CONTA) VALUES ('ANA', 1, ?, ?, 'Recarga', 0, 10000, 10000, 0)"),
                {d.dateTimeValue(ahora), d.timeOfDayValue(ahora.time())});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());

    // The status-bar list: 16 pictures of 16 x 16, the restart notice's picture drawn in panel 3.
    const QList<QPixmap> &barra = c.w->statusImages();
    QCOMPARE(barra.size(), int(ImagenBarra::Numero));
    for (int i = 0; i < barra.size(); ++i) {
        QVERIFY2(!barra.at(i).isNull(), qPrintable(QString::number(i)));
        QCOMPARE(barra.at(i).size(), QSize(16, 16));
    }
    c.w->ActualizarBarraEstado({}, {}, {}, QStringLiteral("DetReiniciar"), ImagenBarra::Aviso);
    QVERIFY(c.w->statusPanel(3)->pixmap().isNull() == false);

    // The print monitor: its nodes and its seven buttons.
    auto *monitor = c.w->findChild<TFrmMonitor *>();
    QVERIFY(monitor);
    QTreeWidget *arbol = monitor->arbol();
    QCOMPARE(arbol->topLevelItem(0)->text(0), QStringLiteral("HP - 0 documentos en cola"));
    for (int i = 0; i < arbol->topLevelItemCount(); ++i)
        QVERIFY(conImagen(arbol->topLevelItem(i)->icon(0)));
    for (int i = 1; i <= 7; ++i) {
        auto *tm = monitor->findChild<QToolButton *>(QStringLiteral("TM_%1").arg(i));
        QVERIFY(tm && conImagen(tm->icon()));
        QVERIFY(!tm->toolTip().isEmpty());
    }
    Puesto p1(c, 1);
    QVERIFY(p1.dice(QStringLiteral("IMPPAU\tHP\t4\ta.txt\t1\t1")));   // a free station: refused at once
    QTreeWidgetItem *job = nodoCon(arbol, QStringLiteral("a.txt"));
    QVERIFY(job && conImagen(job->icon(0)));

    // The message queue: its two buttons, an entry and its blink picture.
    auto *cola = c.w->findChild<TFrmColaMensajes *>();
    QVERIFY(cola);
    for (const char *n : {"TM_3", "TM_6"}) {
        auto *tm = cola->findChild<QToolButton *>(QString::fromLatin1(n));
        QVERIFY(tm && conImagen(tm->icon()));
    }
    QVERIFY(p1.dice(QStringLiteral("MSG\thola")));
    QTRY_COMPARE(cola->lista()->topLevelItemCount(), 1);
    QTreeWidgetItem *entrada = cola->lista()->topLevelItem(0);
    QVERIFY(conImagen(entrada->icon(0)));
    const QImage normal = ImagenesMensajes(c.w->icons()).at(0).toImage();
    QTRY_VERIFY(entrada->icon(0).pixmap(16, 16).toImage() != normal);   // blinking

    // The lists: the movements list's rows, bar buttons and popup items; the stations list's rows.
    auto *listas = c.w->findChild<SupervisionListas *>();
    QVERIFY(listas);
    c.grid().arbol(1)->setCurrentItem(c.grid().arbol(1)->topLevelItem(1));
    QCOMPARE(listas->tag(), int(SupervisionListas::TagMovimientos));
    QCOMPARE(listas->lista()->topLevelItemCount(), 1);
    QVERIFY(conImagen(listas->lista()->topLevelItem(0)->icon(0)));
    for (const char *n : {"imprimirComp", "guardarsel", "guardartodos", "ordasc", "orddes"})
        QVERIFY2(listas->boton(QString::fromLatin1(n)) && conImagen(listas->boton(QString::fromLatin1(n))->icon()), n);
    for (QAction *a : listas->popup()->actions())
        QVERIFY(a->isSeparator() || conImagen(a->icon()));
    c.grid().arbol(1)->setCurrentItem(c.grid().arbol(1)->topLevelItem(2));
    QCOMPARE(listas->tag(), int(SupervisionListas::TagTickets));
    // On the default desktop, whose columns all start at one width, each station's kind still
    // shows whole ("Usuario debe identificarse" was cut): restored while the stations list is
    // shown, and when the list is filled again.
    const auto tiposEnteros = [&] {
        QTreeWidget *l = listas->lista();
        QStringList tipos;
        for (int i = 0; i < l->topLevelItemCount(); ++i) {
            const QString tipo = l->topLevelItem(i)->text(SupervisionListas::ColTipo);
            tipos << tipo;
            if (l->columnWidth(SupervisionListas::ColTipo) < l->fontMetrics().horizontalAdvance(tipo) + 6)
                return QStringLiteral("cut: ") + tipo;
        }
        return tipos.contains(QStringLiteral("Usuario debe identificarse")) ? QString() : tipos.join(u',');
    };
    listas->MostrarListaPuestos(-1);
    c.w->menuAction(QStringLiteral("RestaurarEscritorioPredeterminado"))->trigger();
    QCOMPARE(listas->tag(), int(SupervisionListas::TagPorIp));
    QCOMPARE(tiposEnteros(), QString());
    listas->MostrarListaPuestos(-1);
    QCOMPARE(listas->lista()->topLevelItemCount(), 2);
    QCOMPARE(tiposEnteros(), QString());
    for (int i = 0; i < 2; ++i)
        QVERIFY(conImagen(listas->lista()->topLevelItem(i)->icon(0)));
    for (const char *n : {"add0", "mod0", "erase0", "HabWOL0", "add1", "ordIP2", "ordHost2"})
        QVERIFY2(listas->boton(QString::fromLatin1(n)) && conImagen(listas->boton(QString::fromLatin1(n))->icon()), n);
}

// ANA, with 1 page of credit, prints 2 pages x 3 copies: the station is cancelled with decision 1
// as before, and the job stays under its printer, marked with its reason and its own picture, not
// counted as waiting, selected, offering only its removal. Announced again it is one entry; the
// operator removes it.
void TstConsolaMonitor::trabajoCanceladoSinCredito()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    auto *monitor = c.w->findChild<TFrmMonitor *>();
    QVERIFY(monitor);
    QTreeWidget *arbol = monitor->arbol();
    Puesto p1(c, 1);
    QVERIFY(p1.dice(QStringLiteral("CLI\tana\tx")));
    QCOMPARE(p1.t->Cuenta.toUpper(), QStringLiteral("ANA"));
    QCOMPARE(p1.t->CreditoImpresion, 1);

    QVERIFY(p1.dice(QStringLiteral("IMPPAU\tHP\t8\tmas.pdf\t2\t3")));
    QCOMPARE(p1.siguiente(), QStringLiteral("IMPCON\t1\tHP\t8"));
    QVERIFY(p1.siguiente().startsWith(QStringLiteral("PING\t")));   // told once
    QCOMPARE(arbol->topLevelItem(0)->text(0), QStringLiteral("HP - 0 documentos en cola"));
    QTreeWidgetItem *nodo = nodoCon(arbol, QStringLiteral("mas.pdf"));
    QVERIFY(nodo);
    QCOMPARE(nodo->parent(), arbol->topLevelItem(0));
    QVERIFY(nodo->text(0).endsWith(QStringLiteral(" - Cancelado: sin crédito de impresión")));
    QVERIFY(nodo->text(0).contains(QStringLiteral("Usuario: ANA"), Qt::CaseInsensitive));
    QVERIFY(conImagen(nodo->icon(0)));
    QCOMPARE(nodo->icon(0).pixmap(16, 16).toImage(), c.w->statusImages().at(ImagenBarra::Cancelado).toImage());
    QCOMPARE(arbol->currentItem(), nodo);
    auto boton = [&](int n) { return monitor->findChild<QToolButton *>(QStringLiteral("TM_%1").arg(n)); };
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(boton(n)->isVisibleTo(monitor), n == 6);
    // Nothing was charged, nor can be: a late "printed" report of it is not taken.
    QVERIFY(p1.dice(QStringLiteral("IMPCON\t2\tHP\t8\t1")));
    QCOMPARE(c.base.db().scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas")).toInt(), 0);
    QCOMPARE(p1.t->CreditoImpresion, 1);
    QVERIFY(nodoCon(arbol, QStringLiteral("mas.pdf")));

    // announced again (the station repeats its line): still one entry
    QVERIFY(p1.dice(QStringLiteral("IMPPAU\tHP\t8\tmas.pdf\t2\t3")));
    QCOMPARE(p1.siguiente(), QStringLiteral("IMPCON\t1\tHP\t8"));
    int n = 0;
    for (QTreeWidgetItemIterator it(arbol); *it; ++it)
        n += (*it)->text(0).contains(QStringLiteral("mas.pdf")) ? 1 : 0;
    QCOMPARE(n, 1);

    // the operator removes it from the list
    QStringList cajas;
    MessageBox::setHook([&](const MessageBox::Request &r) {
        cajas << r.text;
        return MessageBox::Answer::Yes;
    });
    arbol->setCurrentItem(nodoCon(arbol, QStringLiteral("mas.pdf")));
    QTest::mouseClick(boton(6), Qt::LeftButton);
    QCOMPARE(cajas, QStringList{QStringLiteral("¿Eliminar el trabajo de la lista?")});
    QVERIFY(!nodoCon(arbol, QStringLiteral("mas.pdf")));
    QCOMPARE(arbol->topLevelItem(0)->childCount(), 0);
}

QTEST_MAIN(TstConsolaMonitor)
#include "tst_consola_monitor.moc"
