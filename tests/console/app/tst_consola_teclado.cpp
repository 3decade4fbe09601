// The console as main.cpp assembles it: Tab alone walks the navigation tree, the station grid, the
// action panel (entered at its first bar's header, never at the item that last had the focus), the
// message list, the print-job tree and the accounts grid, and comes back, the header of the panel
// it is in highlighted; every action of the
// accounts pane's lower bar shows at the pane's width; a chat window opens clear of the menu bar.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include "common/ConsolaMontada.h"
#include "common/DisposicionAsentada.h"
#include "console/accounts/ui/BarraFluida.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/chat/ui/TFrmColaMensajes.h"
#include "console/chat/ui/TFrmMen.h"
#include "console/grid/ui/AccionesPanel.h"
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include <QToolButton>

using namespace orv;

class TstConsolaTeclado : public QObject {
    Q_OBJECT
private slots:
    void tabPorLosPaneles();
    void barraDeCuentasYChat();
    void menuIrEnfocaElArbol();
    void paginaEquipos();
};

namespace {
void prepararBase(orvtest::TestDb &b)
{
    Database &db = b.db();
    for (int n : {1, 2})
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
    db.exec(QStringLiteral("INSERT INTO cuentas (login, nombre, tipo, pass) VALUES ('ANA', 'Ana', '2', 'X')"));
}
} // namespace

void TstConsolaTeclado::tabPorLosPaneles()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    c.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.w.get()));
    AccionesPanel *panel = c.grid().panelAcciones();
    auto *cuentas = c.w->findChild<QTableView *>(QStringLiteral("JvContenidoDBGridCuentas"));
    QVERIFY(cuentas && cuentas->isVisible());
    auto *cabecera = panel->findChild<QPushButton *>(QStringLiteral("JvXPBarAcciones0Header"));

    // A station chosen, then the focus left on an item of the panel's last bar.
    c.seleccionar({1});
    QPushButton *ultimo = nullptr;
    for (QPushButton *p : panel->findChildren<QPushButton *>())
        if (p->property("orvItem").toBool() && p->isVisibleTo(panel))
            ultimo = p;
    QVERIFY(ultimo);
    ultimo->setFocus();
    c.grid().arbol(1)->setFocus();

    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    // The header of the panel that holds the focus is drawn light blue (143, 163, 231), the others
    // grey (102, 102, 102): 1 and 0, -1 for any other colour.
    const auto resaltada = [&](const char *cabecera) {
        const QImage img = c.w->findChild<QLabel *>(QLatin1String(cabecera))->grab().toImage();
        const QColor fondo = img.pixelColor(img.width() - 2, img.height() - 2);
        const auto cerca = [&fondo](int r, int g, int b) {
            return qAbs(fondo.red() - r) + qAbs(fondo.green() - g) + qAbs(fondo.blue() - b) < 24;
        };
        return cerca(143, 163, 231) ? 1 : cerca(102, 102, 102) ? 0 : -1;
    };
    QWidget *mensajes = c.w->findChild<QWidget *>(QStringLiteral("JvMensajes"));
    QWidget *monitor = c.w->findChild<QWidget *>(QStringLiteral("JvMonitor"));
    QList<QWidget *> vistos;
    bool enCabecera = false, enMensajes = false, enMonitor = false;
    for (int i = 0; i < 6; ++i) {
        tab();
        QWidget *f = QApplication::focusWidget();
        const bool m = mensajes->isAncestorOf(f), t = monitor->isAncestorOf(f);
        QCOMPARE(resaltada("JvMensajesHeader"), int(m));
        QCOMPARE(resaltada("JvMonitorHeader"), int(t));
        QCOMPARE(resaltada("JvContenidoHeader"), int(c.w->findChild<QWidget *>(QStringLiteral("JvContenido"))->isAncestorOf(f)));
        enMensajes = enMensajes || m;
        enMonitor = enMonitor || t;
        if (panel->isAncestorOf(f)) {
            enCabecera = f == cabecera;
            f = panel;
        }
        vistos << f;
    }
    QVERIFY(enCabecera);
    QVERIFY(enMensajes);
    QVERIFY(enMonitor);
    QCOMPARE(vistos.at(0), static_cast<QWidget *>(c.grid().vista()));
    QCOMPARE(vistos.at(1), static_cast<QWidget *>(panel));
    QVERIFY2(vistos.contains(cuentas), "Tab never reached the accounts grid");
    QCOMPARE(vistos.last(), static_cast<QWidget *>(c.grid().arbol(1)));
}

void TstConsolaTeclado::barraDeCuentasYChat()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    QVERIFY(orvtest::disposicionAsentada(c.w.get()));

    // Every action the accounts view offers, on both bars, has its button on screen, inside the pane.
    int ofrecidas = 0;
    for (BarraFluida *barra : {c.w->paginaCuentas()->barraArriba(), c.w->paginaCuentas()->barraAbajo()}) {
        for (QAction *a : barra->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            ++ofrecidas;
            QToolButton *bt = barra->boton(a);
            QVERIFY2(bt && bt->isVisible(), qPrintable(a->text()));
            QVERIFY2(barra->rect().contains(bt->geometry()), qPrintable(a->text()));
            QVERIFY(c.w->paginaCuentas()->rect().contains(QRect(bt->mapTo(c.w->paginaCuentas(), QPoint()), bt->size())));
        }
    }
    QVERIFY(ofrecidas >= 11);
    // The accounts list names the kind of each account.
    auto *cuentas = c.w->findChild<QTableView *>(QStringLiteral("JvContenidoDBGridCuentas"));
    QCOMPARE(cuentas->model()->index(0, 0).data().toString(), QStringLiteral("ANA"));
    QCOMPARE(cuentas->model()->index(0, 2).data().toString(), QStringLiteral("Tiempo"));

    // A conversation started on a station: what the operator types at once is the reply, and
    // Enter queues it for the station.
    c.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.w.get()));
    c.seleccionar({1});
    QTest::mouseClick(c.grid().panelAcciones()->boton(AccionPuesto::IniciarConversacion), Qt::LeftButton);
    auto *cola = c.w->findChild<TFrmColaMensajes *>();
    QVERIFY(cola);
    TFrmMen *chat = cola->ventana(1);
    QVERIFY(chat && chat->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(chat));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hola"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(c.puesto(1)->ChatEnviar, QStringList{QStringLiteral("Hola")});

    // A chat window opens below the menu bar, not over it.
    QMenuBar *menu = c.w->menuBar();
    const QRect menuGlobal(menu->mapToGlobal(QPoint()), menu->size());
    QVERIFY2(!chat->frameGeometry().intersects(menuGlobal),
             qPrintable(QStringLiteral("chat %1,%2 menu bottom %3").arg(chat->frameGeometry().x()).arg(chat->frameGeometry().y())
                            .arg(menuGlobal.bottom())));
    if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
        c.w->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/consola.png"));
        chat->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/chat.png"));
    }
}

// A click on a menu title leaves no control active (no panel header highlighted); Ir > Equipos and
// Ir > Supervisión, chosen with the mouse, show their page with the focus on its tree.
void TstConsolaTeclado::menuIrEnfocaElArbol()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    c.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.w.get()));
    QMenuBar *barra = c.w->menuBar();
    auto *ir = c.w->findChild<QMenu *>(QStringLiteral("Ir"));
    auto *cabecera = c.w->findChild<QLabel *>(QStringLiteral("JvContenidoHeader"));
    const auto elegir = [&](const char *accion) {
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(ir->menuAction()).center());
        QTRY_VERIFY(ir->isVisible());
        QAction *a = ir->findChild<QAction *>(QLatin1String(accion));
        QTest::mouseClick(ir, Qt::LeftButton, {}, ir->actionGeometry(a).center());
        QTRY_VERIFY(!ir->isVisible());
    };

    c.grid().vista()->setFocus();
    QVERIFY(cabecera->property("orvFoco").toBool());
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(ir->menuAction()).center());
    QTRY_VERIFY(ir->isVisible());
    QVERIFY(!c.w->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(!cabecera->property("orvFoco").toBool());
    QTest::keyClick(ir, Qt::Key_Escape);

    elegir("Equipos");
    QCOMPARE(QApplication::focusWidget(), c.grid().arbol(0));
    elegir("Supervision");
    QCOMPARE(QApplication::focusWidget(), c.grid().arbol(1));
}

// The Equipos page as the operator meets it: a group another console made meanwhile is in the
// tree once the page is chosen; the link under the tree creates one (typed, Enter); the grid's
// widths, changed before leaving the supervision page, are in config.ini.
void TstConsolaTeclado::paginaEquipos()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    c.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.w.get()));
    c.grid().vista()->setColumnWidth(3, 137);
    b.db().exec(QStringLiteral("INSERT INTO grupos (nombre) VALUES ('Sala B')"));
    QTest::mouseClick(c.w->findChild<QToolButton *>(QStringLiteral("JvNavegacionPage0")), Qt::LeftButton);
    const auto grupos = [](QTreeWidget *t) {
        QStringList g;
        for (int i = 0; i < t->topLevelItem(0)->childCount(); ++i)
            g << t->topLevelItem(0)->child(i)->text(0);
        return g;
    };
    QCOMPARE(grupos(c.grid().arbol(0)), QStringList{QStringLiteral("Sala B")});
    const IniFile ini(ProgramPaths::configIni());
    QCOMPARE(ini.readInt(QStringLiteral("JvContenidoHeaderStringGrid0"), QStringLiteral("Width3"), 0), 137);

    auto *enlace = c.w->findChild<QToolButton *>(QStringLiteral("JvLabelCrearGrupo"));
    QVERIFY(enlace && enlace->isVisible());
    bool visto = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        visto = true;
        auto *nombre = d->findChild<QLineEdit *>(QStringLiteral("EditNombre"));
        QTest::keyClicks(nombre, QStringLiteral("Sala C"));
        QTest::keyClick(nombre, Qt::Key_Return);
    });
    QTest::mouseClick(enlace, Qt::LeftButton);
    QVERIFY(visto);
    QCOMPARE(grupos(c.grid().arbol(0)), (QStringList{QStringLiteral("Sala B"), QStringLiteral("Sala C")}));
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM grupos WHERE nombre = 'Sala C'")).toInt(), 1);
    QTest::mouseClick(c.w->findChild<QToolButton *>(QStringLiteral("JvNavegacionPage1")), Qt::LeftButton);
    QCOMPARE(grupos(c.grid().arbol(1)), (QStringList{QStringLiteral("Sala B"), QStringLiteral("Sala C")}));
}

QTEST_MAIN(TstConsolaTeclado)
#include "tst_consola_teclado.moc"
