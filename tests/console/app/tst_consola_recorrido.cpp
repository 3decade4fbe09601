// Every window of the console opened as the operator opens it (menus, the navigation trees, the
// action bars, the grid's selection), in Spanish and in English: nothing cut, and in English nothing
// left in Spanish. The language comes from the options row while config.ini still names Spanish,
// so the English run also shows that the language chosen at start reaches every window. With
// ORV_SCREENSHOT_DIR set, each window's picture is saved for a look.
#include <QApplication>
#include <QSplitter>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTcpServer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include "common/ConsolaMontada.h"
#include "common/DisposicionAsentada.h"
#include "common/Recortes.h"
#include "common/StationClient.h"
#include "console/app/ui/ConsoleApplication.h"
#include "console/app/ui/TFrmSplash.h"
#include "console/app/ui/TFrmprogress.h"
#include "console/accounts/ui/BarraFluida.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/chat/ui/TFrmColaMensajes.h"
#include "console/chat/ui/TFrmMen.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/layout/ui/LayoutAnclaje.h"
#include "console/printmonitor/ui/TFrmMonitor.h"
#include "console/sessions/SesionTickets.h"
#include "console/supervision/ui/SupervisionListas.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

using namespace orv;

namespace {

struct Recorrido {
    QString idioma;   // "es" or "en"
    QStringList datos;   // names the venue typed (stations, groups, tariffs)
    QStringList problemas;
    QStringList vistas;

    void revisar(QWidget *w, const QString &nombre)
    {
        if (!w || !w->isVisible()) {
            problemas << nombre + QStringLiteral(": not shown");
            return;
        }
        if (!orvtest::disposicionAsentada(w->window()))
            problemas << nombre + QStringLiteral(": the layout did not settle");
        vistas << nombre;
        orvtest::guardarCaptura(w, QStringLiteral("consola-%1-%2").arg(nombre, idioma));
        for (const QString &l : orvtest::textosRecortados(w))
            problemas << nombre + QStringLiteral(": ") + l;
        for (const QString &l : orvtest::focoInvisible(w, orvtest::fueraDelCicloTab(w->window())))
            problemas << nombre + QStringLiteral(": ") + l;
        if (idioma == QLatin1String("en"))
            for (const QString &l : orvtest::textosQueParecenEspanol(w, datos))
                problemas << nombre + QStringLiteral(" (Spanish): ") + l;
    }

    // The content lists' columns before the last must show their whole titles, also where a
    // list is looked at without the whole window's check.
    void columnasEnteras(QTreeWidget *lista, const QString &nombre)
    {
        QHeaderView *h = lista->header();
        for (int i = 0; i + 1 < h->count(); ++i)
            if (!h->isSectionHidden(i) && h->sectionSize(i) < h->fontMetrics().horizontalAdvance(lista->headerItem()->text(i)) + 12)
                problemas << QStringLiteral("%1: column '%2' %3 px").arg(nombre, lista->headerItem()->text(i)).arg(h->sectionSize(i));
    }

    // `abrir` shows a modal dialog: it is looked at while it is up, then cancelled.
    void modal(const QString &nombre, const std::function<void()> &abrir)
    {
        bool visto = false;
        QTimer t;
        t.setInterval(30);
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || visto)
                return;
            visto = true;
            revisar(m, nombre);
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        t.start();
        abrir();
        t.stop();
        if (!visto)
            problemas << nombre + QStringLiteral(": no dialog opened");
    }
};

void clicEnArbol(QTreeWidget *arbol, QTreeWidgetItem *item)
{
    arbol->scrollToItem(item);
    QTest::mouseClick(arbol->viewport(), Qt::LeftButton, {}, arbol->visualItemRect(item).center());
}

QPushButton *botonVisible(QWidget *panel, const QString &nombre)
{
    for (QPushButton *b : panel->findChildren<QPushButton *>(nombre))
        if (b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

} // namespace

class TstConsolaRecorrido : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void ventanas_data();
    void ventanas();
};

void TstConsolaRecorrido::ventanas_data()
{
    QTest::addColumn<int>("idioma");   // opciones.idioma: 0 Spanish, 1 English
    QTest::newRow("es") << 0;
    QTest::newRow("en") << 1;
}

void TstConsolaRecorrido::ventanas()
{
    QFETCH(int, idioma);
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Database &db = b.db();
    db.exec(QStringLiteral("UPDATE opciones SET idioma = ?"), {idioma});
    db.exec(QStringLiteral("INSERT INTO Grupos (ID, Nombre) VALUES (1, 'Sala')"));
    for (int n : {1, 2, 3})
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, ip1, ip2, ip3, ip4, host, grupo, libre, estado, volumen) "
                               "VALUES (?, ?, 10, 0, 0, ?, ?, 1, '0', 11, 50)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), n, QStringLiteral("PC%1").arg(n)});
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
    // The print monitor at work, with one printer.
    db.exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art) VALUES ('HP', '')"));
    db.exec(QStringLiteral("UPDATE opciones SET Activar_Monitor = 1"));

    QList<MessageBox::Request> cajas;
    MessageBox::setHook([&cajas](const MessageBox::Request &r) {
        cajas << r;
        return MessageBox::Answer::No;
    });
    const auto sinHook = qScopeGuard([] { MessageBox::setHook({}); });

    orvtest::ConsolaMontada c(b);
    // The start's picture, as the programs' folder holds it.
    QDir(c.home.path()).mkpath(QStringLiteral("Icon"));
    QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/Icon/splash_qv_2008.jpg"),
                c.home.path() + QStringLiteral("/Icon/splash_qv_2008.jpg"));
    Recorrido r;
    r.idioma = idioma == 0 ? QStringLiteral("es") : QStringLiteral("en");
    r.datos = {QStringLiteral("Sala"), QStringLiteral("Fija"), QStringLiteral("ADMIN"), QStringLiteral("PC"), QStringLiteral("HP"), QStringLiteral("carta.txt")};
    // Behind the login the accounts page offers nothing yet: no blank buttons in its bars. (It is
    // still in config.ini's language: the venue's comes with the database the login opens.)
    bool preguntado = false;
    c.login.alPreguntar = [&] {
        preguntado = true;
        QApplication::processEvents();
        orvtest::guardarCaptura(c.w.get(), QStringLiteral("consola-antes-de-entrar-%1").arg(r.idioma));
        for (const QString &l : orvtest::textosRecortados(c.w.get()))
            r.problemas << QStringLiteral("antes-de-entrar: ") + l;
        for (BarraFluida *barra : {c.w->paginaCuentas()->barraArriba(), c.w->paginaCuentas()->barraAbajo()})
            for (QToolButton *b : barra->findChildren<QToolButton *>())
                if (b->isVisibleTo(c.w.get()) && barra->isVisibleTo(c.w.get()) && b->text().isEmpty() && b->icon().isNull())
                    r.problemas << QStringLiteral("antes-de-entrar: blank button %1 in %2").arg(b->objectName(), barra->objectName());
    };
    QVERIFY(c.arrancar());
    QVERIFY(preguntado);
    c.login.alPreguntar = {};
    QCOMPARE(c.w->lenguaje().language(), idioma + 1);
    QVERIFY(orvtest::disposicionAsentada(c.w.get()));

    // The three stations' clients connected, and a session on station 1, so that the session
    // actions (swap, chat, volume) are offered.
    std::vector<std::unique_ptr<orvtest::StationClient>> clientes;
    for (int n : {1, 2, 3}) {
        clientes.push_back(std::make_unique<orvtest::StationClient>(QStringLiteral("PC%1").arg(n), QStringLiteral("10.0.0.%1").arg(n),
                                                                    c.w->startup().server()->serverPort()));
        QVERIFY(clientes.back()->conectado());
        clientes.back()->dice(QStringLiteral("ACK\t"));
    }
    QVERIFY(QTest::qWaitFor([&] { return !c.puesto(3)->Desconectado(); }, 3000));
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 0, Money()}}, 1, QStringLiteral("Fija"),
                                                 false, Money());
    c.clock.advanceMs(1000);
    c.subs.timerPuestos();
    c.clock.advanceMs(5 * 60 * 1000);
    c.subs.timerPuestos();

    // The main window with a station chosen and every panel shown.
    for (const char *panel : {"MonitorDeImpresiones", "Mensajes"}) {
        QAction *a = c.w->menuAction(QString::fromLatin1(panel));
        QVERIFY2(a, panel);
        QWidget *cuerpo = c.w->findChild<QWidget *>(panel == QByteArray("Mensajes") ? QStringLiteral("JvMensajes")
                                                                                     : QStringLiteral("JvMonitor"));
        if (cuerpo && cuerpo->isHidden())
            a->trigger();
    }
    c.seleccionar({1});
    r.revisar(c.w.get(), QStringLiteral("principal"));
    // The stations' time and amount in view: the grid does not scroll sideways.
    if (c.grid().vista()->horizontalScrollBar()->isVisible())
        r.problemas << QStringLiteral("principal: the station grid scrolls sideways (%1 px wide)").arg(c.grid().vista()->width());
    r.revisar(c.grid().panelAcciones(), QStringLiteral("acciones"));
    // A print job of station 1 waiting in the monitor, chosen: its buttons show.
    {
        auto *monitor = c.w->findChild<TFrmMonitor *>();
        QVERIFY(monitor);
        clientes.front()->dice(QStringLiteral("IMPPAU\tHP\t4\tcarta.txt\t1\t1"));
        QTreeWidgetItem *trabajo = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QTreeWidgetItemIterator it(monitor->arbol()); *it && !trabajo; ++it)
                if ((*it)->text(0).contains(QLatin1String("carta.txt")))
                    trabajo = *it;
            return trabajo != nullptr;
        }, 3000));
        monitor->arbol()->scrollToItem(trabajo);
        QTest::mouseClick(monitor->arbol()->viewport(), Qt::LeftButton, {}, monitor->arbol()->visualItemRect(trabajo).center());
        r.revisar(monitor, QStringLiteral("monitor"));
        // The job's whole line shows, on as many lines as the pane needs.
        const QRect fila = monitor->arbol()->visualItemRect(trabajo);
        const int ancho = fila.width() - monitor->arbol()->iconSize().width() - 12;
        const int alto = QFontMetrics(monitor->arbol()->font())
                             .boundingRect(QRect(0, 0, ancho, 10000), Qt::TextWordWrap, trabajo->text(0)).height();
        if (fila.height() < alto || monitor->arbol()->horizontalScrollBar()->isVisible())
            r.problemas << QStringLiteral("monitor: the job's line is cut (%1x%2, needs %3 high)").arg(fila.width()).arg(fila.height()).arg(alto);
    }
    auto *cola = c.w->findChild<TFrmColaMensajes *>();
    r.revisar(cola, QStringLiteral("mensajes"));
    if (cola->lista()->horizontalScrollBar()->isVisible())
        r.problemas << QStringLiteral("mensajes: the queue scrolls sideways (%1 px wide)").arg(cola->lista()->width());

    // Every menu, as its title in the menu bar opens it.
    for (QAction *top : c.w->menuBar()->actions()) {
        QMenu *m = top->menu();
        if (!m)
            continue;
        QTest::mouseClick(c.w->menuBar(), Qt::LeftButton, {}, c.w->menuBar()->actionGeometry(top).center());
        QVERIFY(QTest::qWaitFor([m] { return m->isVisible(); }, 2000));
        r.revisar(m, QStringLiteral("menu-") + m->objectName());
        m->hide();
    }
    // The grid's popup menu.
    {
        QMenu *pop = c.grid().panelAcciones()->popup();
        pop->popup(c.grid().vista()->viewport()->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitFor([pop] { return pop->isVisible(); }, 2000));
        r.revisar(pop, QStringLiteral("menu-rejilla"));
        pop->hide();
    }

    // The action bars' dialogs on the chosen station.
    AccionesPanel *acciones = c.grid().panelAcciones();
    const auto pulsar = [&](AccionPuesto a) {
        QPushButton *bt = acciones->boton(a);
        if (!bt || !bt->isVisible()) {
            r.problemas << QStringLiteral("action %1 not offered").arg(int(a));
            return;
        }
        QTest::mouseClick(bt, Qt::LeftButton);
    };
    r.modal(QStringLiteral("intercambio"), [&] { pulsar(AccionPuesto::IntercambiarPuestos); });
    r.modal(QStringLiteral("volumen"), [&] { pulsar(AccionPuesto::VolumenAudio); });
    c.seleccionar({2});
    r.modal(QStringLiteral("encender"), [&] { pulsar(AccionPuesto::EncenderEquipo); });
    r.modal(QStringLiteral("encender-sala"), [&] { pulsar(AccionPuesto::EncenderEquipos); });
    c.seleccionar({1});
    pulsar(AccionPuesto::IniciarConversacion);
    TFrmMen *chat = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((chat = qobject_cast<TFrmMen *>(w)) && chat->isVisible())
                return true;
        return false;
    }, 2000));
    r.revisar(chat, QStringLiteral("chat"));
    chat->close();

    // The Supervision page: the movements and tickets lists.
    c.w->activateWindow();
    QTreeWidget *supervision = c.grid().arbol(1);
    const auto pagina = [&](int n) {
        QTest::mouseClick(c.w->findChild<QToolButton *>(QStringLiteral("JvNavegacionPage%1").arg(n)), Qt::LeftButton);
    };
    pagina(1);
    for (int raiz : {1, 2}) {
        clicEnArbol(supervision, supervision->topLevelItem(raiz));
        r.revisar(c.w.get(), QStringLiteral("supervision%1").arg(raiz));
        r.columnasEnteras(c.w->findChild<SupervisionListas *>()->lista(), QStringLiteral("supervision%1").arg(raiz));
    }
    // The stations page: the list of a group and its administration dialogs.
    pagina(0);
    QTreeWidget *grupos = c.grid().arbol(0);
    clicEnArbol(grupos, grupos->topLevelItem(0)->child(0));
    r.revisar(c.w.get(), QStringLiteral("listapuestos"));
    SupervisionListas *listas = c.w->findChild<SupervisionListas *>();
    QVERIFY(listas);
    r.columnasEnteras(listas->lista(), QStringLiteral("listapuestos"));
    QWidget *barras = listas->panelAcciones();
    const auto lista = [&](const char *boton) {
        QPushButton *bt = botonVisible(barras, QString::fromLatin1(boton));
        if (!bt)
            r.problemas << QStringLiteral("list button %1 not offered").arg(QString::fromLatin1(boton));
        else
            QTest::mouseClick(bt, Qt::LeftButton);
    };
    r.modal(QStringLiteral("nuevopuesto"), [&] { lista("add0"); });
    r.modal(QStringLiteral("nuevogrupo"), [&] { lista("add1"); });
    listas->lista()->setCurrentItem(listas->lista()->topLevelItem(1));
    r.modal(QStringLiteral("editarpuesto"), [&] { lista("mod0"); });
    r.modal(QStringLiteral("renombrargrupo"), [&] { lista("mod1"); });
    r.modal(QStringLiteral("wolmac"), [&] { lista("HabWOL0"); });
    r.modal(QStringLiteral("wolmac-sala"), [&] { lista("HabWOL1"); });
    // Stations identified by name from now on: the restart notice, in the detail panel and in
    // the status bar's last panel, whole.
    lista("ordHost2");
    r.revisar(c.w.get(), QStringLiteral("aviso-reinicio"));
    {
        QLabel *aviso = c.w->statusPanel(3);
        const QString texto = c.w->lenguaje().str(QStringLiteral("DetReiniciar"));
        QVERIFY(!texto.isEmpty());
        const int need = aviso->fontMetrics().horizontalAdvance(texto) + 16;
        if (aviso->width() < need)
            r.problemas << QStringLiteral("aviso-reinicio: status panel 3 %1 px wide, notice needs %2 px").arg(aviso->width()).arg(need);
    }
    lista("ordIP2");

    // The print monitor and the message queue dragged out of their panels by their headers: the
    // floating windows and the docking zones left in the main window; a click on a zone docks back.
    for (const char *panel : {"JvMonitor", "JvMensajes"}) {
        auto *cabecera = c.w->findChild<QWidget *>(QString::fromLatin1(panel) + QStringLiteral("Header"));
        QVERIFY2(cabecera, panel);
        const QPoint dentro = cabecera->rect().center();
        QMouseEvent pulsar(QEvent::MouseButtonPress, dentro, cabecera->mapToGlobal(dentro), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(cabecera, &pulsar);
        const QPoint fuera = dentro - QPoint(0, 200);
        QMouseEvent mover(QEvent::MouseMove, fuera, cabecera->mapToGlobal(fuera), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cabecera, &mover);
        QMouseEvent soltar(QEvent::MouseButtonRelease, fuera, cabecera->mapToGlobal(fuera), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
        QApplication::sendEvent(cabecera, &soltar);
    }
    // The bar above a zone stays put, in whichever splitter the panel sits (on the counter's
    // screen the monitor's panel is under the navigation tree).
    const auto barraActiva = [&c](const char *panel) {
        QWidget *p = c.w->findChild<QWidget *>(QLatin1String(panel));
        auto *sp = qobject_cast<QSplitter *>(p->parentWidget());
        return sp && sp->handle(sp->indexOf(p))->isEnabled();
    };
    for (LayoutAnclaje *a : {c.w->anclajeMonitor(), c.w->anclajeMensajes()}) {
        QVERIFY(a->flotante());
        r.revisar(a->ventana(), QStringLiteral("flotante-") + a->ventana()->objectName());
    }
    QVERIFY(!barraActiva("JvMonitor"));
    QVERIFY(!barraActiva("JvMensajes"));
    r.revisar(c.w.get(), QStringLiteral("anclajes"));
    for (LayoutAnclaje *a : {c.w->anclajeMonitor(), c.w->anclajeMensajes()}) {
        QTest::mouseClick(a->etiqueta(), Qt::LeftButton);
        QVERIFY(!a->flotante());
    }
    QVERIFY(barraActiva("JvMonitor"));
    QVERIFY(barraActiva("JvMensajes"));

    // View: every panel hidden through its menu item, then the default desktop back.
    const auto elegir = [&](const QString &item) {
        QAction *a = c.w->menuAction(item);
        QMenu *m = nullptr;
        for (QAction *top : c.w->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(a))
                m = top->menu();
        QVERIFY2(m, qPrintable(item));
        QTest::mouseClick(c.w->menuBar(), Qt::LeftButton, {}, c.w->menuBar()->actionGeometry(m->menuAction()).center());
        QVERIFY(QTest::qWaitFor([m] { return m->isVisible(); }, 2000));
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
        QVERIFY(QTest::qWaitFor([m] { return !m->isVisible(); }, 2000));
    };
    for (const char *panel : {"PanelDeNavegacion", "Acciones", "MonitorDeImpresiones", "Mensajes"})
        elegir(QString::fromLatin1(panel));
    r.revisar(c.w.get(), QStringLiteral("sinpaneles"));
    for (int i = 0; i < 3; ++i)   // the status panels side by side, none over the next
        QVERIFY2(c.w->statusPanel(i)->geometry().right() < c.w->statusPanel(i + 1)->geometry().left(),
                 qPrintable(QStringLiteral("status panel %1 (%2..%3, next from %4)")
                                .arg(i)
                                .arg(c.w->statusPanel(i)->geometry().left())
                                .arg(c.w->statusPanel(i)->geometry().right())
                                .arg(c.w->statusPanel(i + 1)->geometry().left())));
    elegir(QStringLiteral("RestaurarEscritorioPredeterminado"));
    r.revisar(c.w.get(), QStringLiteral("predeterminado"));
    QVERIFY(c.w->findChild<QWidget *>(QStringLiteral("JvNavegacion"))->isVisible());

    // Help > About, the start's splash (as main shows it, in config.ini's language, which the start
    // wrote) and the closing progress window.
    r.modal(QStringLiteral("acercade"), [&] { c.w->menuAction(QStringLiteral("AcercaDe"))->trigger(); });
    {
        const int ini = IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
        QCOMPARE(ini, idioma + 1);
        TFrmSplash splash(ini);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        r.revisar(&splash, QStringLiteral("splash"));
    }
    TFrmprogress *progreso = c.w->progressWindow();
    progreso->setPosition(40);
    progreso->show();
    r.revisar(progreso, QStringLiteral("progreso"));
    progreso->hide();

    QStringList textosCajas;
    for (const auto &caja : cajas)
        textosCajas << caja.text;
    QVERIFY2(cajas.isEmpty(), qPrintable(textosCajas.join(QLatin1Char('\n'))));
    QVERIFY2(r.problemas.isEmpty(), qPrintable(r.problemas.join(QLatin1Char('\n'))));
}

int main(int argc, char **argv)
{
    ConsoleApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Orvenda 2008"));
    TstConsolaRecorrido t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_consola_recorrido.moc"
