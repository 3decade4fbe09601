// The main window's layout offscreen: the first start's default desktop, the View menu hiding and
// showing panels with their pictures, the default desktop restored from the menu, and a layout
// that comes back when the window is closed and opened again.
#include "shared/login/ui/ProgramLogin.h"
#include "console/app/ConsoleStartup.h"
#include "console/app/PuestosSubsystems.h"
#include "console/layout/ui/ContenidoLista.h"
#include "console/layout/ui/LayoutAnclaje.h"
#include "console/app/ui/TFrmMain.h"
#include "console/app/ui/TXPMenuItemPainter.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "common/DisposicionAsentada.h"
#include "common/TestDb.h"
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include "common/CajaInesperada.h"

using namespace orv;

namespace {

// A venue database with nothing but its options: what the station views, the lists and the
// accounts page read while the window starts.
orvtest::TestDb &venue()
{
    static orvtest::TestDb db(DbEngine::SQLite, orvtest::TestDb::Seeded);
    return db;
}

class FakeLogin : public ProgramLogin {
public:
    QStringList answers;
    QString current;
    bool exec(bool) override
    {
        const QString a = answers.isEmpty() ? QString() : answers.takeFirst();
        if (a.isEmpty())
            return false;
        current = a;
        return true;
    }
    QString operatorName() const override { return current; }
    // The venue the views read; the test's own, not the login's to close.
    std::shared_ptr<Database> database() const override
    {
        return std::shared_ptr<Database>(&venue().db(), [](Database *) {});
    }
};

class FakeData : public ConsoleData {
public:
    void openTables() override {}
    StartOptions readOptions() override { StartOptions o; o.ping = 2; return o; }
    int generalTaxId(int) override { return -1; }
};

// The console's subsystems over the venue: a station list with no station.
class Subs : public PuestosSubsystems {
public:
    Subs() : PuestosSubsystems([] { return &venue().db(); }) {}
    void loadTimeBands(int) override {}
    void loadTariffs() override {}
    void createStationLists() override { listed = true; }
    void createStations() override {}
    bool hasStationList() const override { return listed; }
    int stationCount() const override { return 0; }
    QStringList saveStations(const std::function<void(int, int)> &) override { return {}; }
    void timerAutoGuardar() override {}
    bool listed = false;
};

QWidget *panel(TFrmMain &w, const char *name) { return w.findChild<QWidget *>(QLatin1String(name)); }
int image(TFrmMain &w, const char *item) { return w.menuAction(QLatin1String(item))->property("orvImage").toInt(); }

// A started main window (the layout is written at close only after a start).
struct Ventana {
    FakeLogin login;
    FakeData data;
    Subs subs;
    TFrmMain w{subs, data, login};
    Ventana()
    {
        login.answers = {"ANA"};
        w.setTerminate([](int) {});
        w.startup().setPort(0);
        w.resize(1200, 760);
    }
    bool start()
    {
        w.show();
        return QTest::qWaitFor([this] { return w.startResult().has_value(); }, 5000)
               && *w.startResult() == ConsoleStartup::Result::Started;
    }
};

} // namespace

class TstLayoutWindow : public QObject {
    Q_OBJECT
    orvtest::CajasVistas<MessageBox::Request> cajas_;
    QTemporaryDir home_;
    QString ini() const { return ProgramPaths::configIni(); }
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        ProgramPaths::setHome(home_.path());
        QDir(home_.path()).mkpath("database");
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanup() { orvtest::sinCajasSinMirar(cajas_); }
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }
    void init() { QFile::remove(ini()); }

    void firstStartOpensTheDefaultDesktop()
    {
        Ventana v;
        QVERIFY(v.start());
        TFrmMain &w = v.w;
        QCOMPARE(w.timerLoadTag(), 1);    // maximised after it is shown
        for (const char *p : {"JvNavegacion", "JvAcciones", "JvMensajes", "JvAccionesMensajes", "JvMonitor"})
            QVERIFY2(panel(w, p)->isVisible(), p);
        QVERIFY(w.statusBar()->isVisible());
        QCOMPARE(image(w, "PanelDeNavegacion"), 2);
        QCOMPARE(image(w, "Acciones"), 4);
        QCOMPARE(image(w, "MonitorDeImpresiones"), 6);
        QCOMPARE(image(w, "Mensajes"), 8);
        QCOMPARE(image(w, "BarraDeEstado"), 10);
        // The print monitor at a quarter of the height, the messages at a third of it.
        QTRY_VERIFY(w.isMaximized());
        QVERIFY(orvtest::disposicionAsentada(&w));
        const int h = w.findChild<QSplitter *>("SpMonitor")->height();
        QVERIFY(qAbs(panel(w, "JvMonitor")->height() - h / 4) <= 12);
        QVERIFY(panel(w, "JvNavegacion")->width() > 0);
        QVERIFY(!QFile::exists(ini()));   // nothing written before the close
        w.close();
        IniFile f(ini());
        QCOMPARE(f.readInt("JvContenidoListView0", "Sort", -9), 0);   // the reset, written at close
        QCOMPARE(f.readInt("JvContenidoListView1", "Width6"), 100);
        QCOMPARE(f.readInt("FrmMain", "Maximized"), 1);
        QCOMPARE(f.readInt("JvMonitor", "Visible"), 1);
    }

    void viewMenuHidesAndShowsPanels()
    {
        Ventana v;
        QVERIFY(v.start());
        TFrmMain &w = v.w;
        QSignalSpy mensajes(&w, &TFrmMain::mensajesVisibles);
        QSignalSpy monitor(&w, &TFrmMain::monitorVisible);
        QWidget *nav = panel(w, "JvNavegacion");
        QWidget *col = panel(w, "JvAccionesMensajes");
        QWidget *cont = w.findChild<QSplitter *>("SpMonitor");
        QTRY_VERIFY(w.isMaximized());
        QVERIFY(orvtest::disposicionAsentada(&w));
        const int navW = nav->width();
        const int antes = cont->width() + col->width();

        // Navigation: the width it frees is shared by the content and the column; pages disabled.
        w.menuAction("PanelDeNavegacion")->trigger();
        QVERIFY(!nav->isVisible());
        QCOMPARE(image(w, "PanelDeNavegacion"), 3);
        QVERIFY(!w.menuAction("Equipos")->isEnabled());
        QVERIFY(!w.menuAction("Supervision")->isEnabled());
        QVERIFY(qAbs(cont->width() + col->width() - (antes + navW)) <= 8);
        // Status panel 0 keeps the navigation's width; 1 and 2 fill the content's.
        QCOMPARE(w.statusPanel(0)->width(), navW + 1);
        w.menuAction("PanelDeNavegacion")->trigger();
        QVERIFY(nav->isVisible());
        QVERIFY(w.menuAction("Equipos")->isEnabled());
        QVERIFY(qAbs(nav->width() - navW) <= 8);

        // The right-hand column goes with the last of its two panels and comes back with either.
        w.menuAction("Acciones")->trigger();
        QCOMPARE(image(w, "Acciones"), 5);
        QVERIFY(col->isVisible());
        w.menuAction("Mensajes")->trigger();
        QCOMPARE(image(w, "Mensajes"), 9);
        QVERIFY(!col->isVisible());
        QCOMPARE(mensajes.takeLast().at(0).toBool(), false);
        w.menuAction("Acciones")->trigger();
        QVERIFY(col->isVisible());
        QVERIFY(panel(w, "JvAcciones")->isVisible());
        QVERIFY(!panel(w, "JvMensajes")->isVisible());

        w.menuAction("MonitorDeImpresiones")->trigger();
        QCOMPARE(image(w, "MonitorDeImpresiones"), 7);
        QVERIFY(!panel(w, "JvMonitor")->isVisible());
        QCOMPARE(monitor.takeLast().at(0).toBool(), false);
        w.menuAction("BarraDeEstado")->trigger();
        QCOMPARE(image(w, "BarraDeEstado"), 11);
        QVERIFY(!w.statusBar()->isVisible());

        // The default desktop shows everything again and resets the content list's columns.
        IniFile(ini()).writeString("JvContenidoListView0", "Sort", "1");
        w.menuAction("PanelDeNavegacion")->trigger();
        w.menuAction("RestaurarEscritorioPredeterminado")->trigger();
        for (const char *p : {"JvNavegacion", "JvAcciones", "JvMensajes", "JvAccionesMensajes", "JvMonitor"})
            QVERIFY2(panel(w, p)->isVisible(), p);
        QVERIFY(w.statusBar()->isVisible());
        for (const char *item : {"PanelDeNavegacion", "Acciones", "MonitorDeImpresiones", "Mensajes", "BarraDeEstado"})
            QCOMPARE(image(w, item) % 2, 0);
        QVERIFY(w.menuAction("Equipos")->isEnabled());
        QCOMPARE(mensajes.takeLast().at(0).toBool(), true);
        QCOMPARE(monitor.takeLast().at(0).toBool(), true);
        QCOMPARE(IniFile(ini()).readInt("JvContenidoListView0", "Sort", -9), 0);
        w.close();
    }

    void closingAndReopeningKeepsTheLayout()
    {
        {
            Ventana v;
            QVERIFY(v.start());
            TFrmMain &w = v.w;
            QTRY_VERIFY(w.isMaximized());
            QVERIFY(orvtest::disposicionAsentada(&w));
            w.menuAction("Acciones")->trigger();
            w.menuAction("MonitorDeImpresiones")->trigger();
            w.menuAction("BarraDeEstado")->trigger();
            auto *sp = w.findChild<QSplitter *>("SpNavegacion");
            QList<int> s = sp->sizes();
            // Wider than the accounts page's bar needs, so the width is the operator's own.
            s[1] += s[0] - 360;
            s[0] = 360;
            sp->setSizes(s);
            w.close();
        }
        IniFile f(ini());
        QCOMPARE(f.readInt("JvAcciones", "Visible", -1), 0);
        QCOMPARE(f.readInt("JvMonitor", "Visible", -1), 0);
        QCOMPARE(f.readInt("JvStatusBar", "Visible", -1), 0);
        QCOMPARE(f.readInt("JvNavegacion", "Width"), 360);
        QCOMPARE(f.readInt("JvNavegacionUp", "MaximizedCount"), 2);

        Ventana v;
        QVERIFY(v.start());
        TFrmMain &w = v.w;
        QVERIFY(!panel(w, "JvAcciones")->isVisible());
        QCOMPARE(image(w, "Acciones"), 5);
        QVERIFY(panel(w, "JvMensajes")->isVisible());
        QVERIFY(!panel(w, "JvMonitor")->isVisible());
        QCOMPARE(image(w, "MonitorDeImpresiones"), 7);
        QVERIFY(!w.statusBar()->isVisible());
        QCOMPARE(image(w, "BarraDeEstado"), 11);
        QTRY_VERIFY(w.isMaximized());
        QVERIFY(orvtest::disposicionAsentada(&w));
        QVERIFY(qAbs(panel(w, "JvNavegacion")->width() - 360) <= 4);
        w.close();
    }

    void storedPlaceWhenNotMaximized()
    {
        IniFile f(ini());
        f.setAutoSave(false);
        f.writeString("FrmMain", "Maximized", "0");
        f.writeString("FrmMain", "Left", "30");
        f.writeString("FrmMain", "Top", "40");
        f.writeString("FrmMain", "Width", "900");
        f.writeString("FrmMain", "Height", "650");
        f.writeString("JvNavegacion", "Visible", "0");
        f.writeString("JvNavegacionUp", "MaximizedCount", "1");
        f.save();
        Ventana v;
        v.w.show();
        QCOMPARE(v.w.timerLoadTag(), 0);
        QCOMPARE(v.w.geometry().size(), QSize(900, 650));
        QVERIFY(!panel(v.w, "JvNavegacion")->isVisible());
        QCOMPARE(image(v.w, "PanelDeNavegacion"), 3);
        QVERIFY(!v.w.menuAction("Supervision")->isEnabled());
        QCOMPARE(v.w.findChild<QToolButton *>("JvNavegacionPage1")->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QTRY_VERIFY(v.w.startResult().has_value());
        v.w.close();
    }

    void menuPainterColours()
    {
        // The window's menus are drawn by the painter (behind the window's style sheet): the image
        // column, the selected item filled and framed, the separator after the image column.
        Ventana v;
        TXPMenuItemPainter colores;
        QMenu *menu = v.w.findChild<QMenu *>("Ver");
        QVERIFY(menu);
        QAction *a = v.w.menuAction("PanelDeNavegacion");
        QAction *b = v.w.menuAction("BarraDeEstado");
        menu->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(b);
        const QImage img = menu->grab().toImage();
        const QRect ra = menu->actionGeometry(a);
        const QRect rb = menu->actionGeometry(b);
        QVERIFY(rb.height() >= 16 + 8 + 2);                 // picture, margins and the extra 2
        QCOMPARE(QColor(img.pixel(ra.left() + 2, ra.center().y())), colores.ImageBackgroundColor);
        QCOMPARE(QColor(img.pixel(rb.left() + 100, rb.center().y())), colores.SelectionFrameBrush);
        QCOMPARE(QColor(img.pixel(rb.left() + 100, rb.top())), colores.SelectionFramePen);
        const QRect rr = menu->actionGeometry(v.w.menuAction("RestaurarEscritorioPredeterminado"));
        bool linea = false;
        for (int y = rb.bottom(); y <= rr.top(); ++y)
            linea = linea || QColor(img.pixel(rr.right() - 10, y)) == colores.SeparatorColor;
        QVERIFY(linea);
        QCOMPARE(QColor(img.pixel(rr.left() + 2, (rb.bottom() + rr.top()) / 2)), colores.ImageBackgroundColor);
        menu->close();
    }

    void placeOutsideEveryScreenIsBroughtBack()
    {
        // A window kept at a place no screen shows (a second screen since removed) opens on the
        // screen; a column stored hidden comes back with the default desktop.
        IniFile f(ini());
        f.setAutoSave(false);
        f.writeString("FrmMain", "Maximized", "0");
        f.writeString("FrmMain", "Left", "40000");
        f.writeString("FrmMain", "Top", "-30000");
        f.writeString("FrmMain", "Width", "800");
        f.writeString("FrmMain", "Height", "500");
        f.writeString("JvAccionesMensajes", "Visible", "0");
        f.save();
        Ventana v;
        v.w.show();
        QVERIFY(v.w.screen()->availableGeometry().intersects(v.w.geometry()));
        QCOMPARE(v.w.size(), QSize(800, 500));
        QWidget *col = panel(v.w, "JvAccionesMensajes");
        QVERIFY(!col->isVisible());
        v.w.menuAction("RestaurarEscritorioPredeterminado")->trigger();
        QVERIFY(col->isVisible());
        QTRY_VERIFY(v.w.startResult().has_value());
        v.w.close();
    }

    void monitorFloatsAndDocksBack()
    {
        // The print monitor's window, as its subsystem put it into the panel's body.
        const auto conVentana = [](TFrmMain &w) { return w.findChild<QWidget *>(QStringLiteral("FrmMonitor")); };
        {
            Ventana v;
            QWidget *m = conVentana(v.w);
            QVERIFY(v.start());
            TFrmMain &w = v.w;
            LayoutAnclaje *a = w.anclajeMonitor();
            QCOMPARE(a->ventana(), m);
            auto *sp = w.findChild<QSplitter *>("SpMonitor");
            // Dragging the panel's header out of the panel floats the window.
            QWidget *header = w.findChild<QWidget *>("JvMonitorHeader");
            const QPoint dentro = header->rect().center();
            QMouseEvent press(QEvent::MouseButtonPress, dentro, header->mapToGlobal(dentro), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(header, &press);
            const QPoint fuera = dentro - QPoint(0, 200);
            QMouseEvent move(QEvent::MouseMove, fuera, header->mapToGlobal(fuera), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(header, &move);
            QVERIFY(a->flotante());
            QVERIFY(m->isWindow());
            QVERIFY(m->isVisible());
            QVERIFY(w.findChild<QWidget *>("JvMonitorAnclaje")->isVisible());
            QCOMPARE(a->etiqueta()->text().contains(QStringLiteral("Aquí puede anclar el monitor de impresiones")), true);
            QVERIFY(!a->separadorHabilitado());
            QVERIFY(sp->isEnabled());                    // the content above stays usable
            QVERIFY(w.findChild<QWidget *>("JvContenido")->isEnabled());
            // Hidden and shown with its panel.
            w.menuAction("MonitorDeImpresiones")->trigger();
            QVERIFY(!m->isVisible());
            w.menuAction("MonitorDeImpresiones")->trigger();
            QVERIFY(m->isVisible());
            m->setGeometry(60, 70, 400, 180);
            w.close();
        }
        IniFile f(ini());
        QCOMPARE(f.readInt("FrmMonitor", "Floating"), 1);
        QCOMPARE(f.readInt("FrmMonitor", "Left"), 60);
        QCOMPARE(f.readInt("FrmMonitor", "UndockWidth"), 400);
        QCOMPARE(f.readInt("FrmColaMensajes", "Floating"), 0);

        // Opened again it floats at its place; the zone's label docks it back, filling the panel.
        Ventana v;
        QWidget *m = conVentana(v.w);
        QVERIFY(v.start());
        LayoutAnclaje *a = v.w.anclajeMonitor();
        QVERIFY(a->flotante());
        QCOMPARE(m->geometry(), QRect(60, 70, 400, 180));
        emit a->etiqueta()->linkActivated(QStringLiteral("#"));
        QVERIFY(!a->flotante());
        QVERIFY(!m->isWindow());
        QVERIFY(m->isVisible());
        QVERIFY(!v.w.findChild<QWidget *>("JvMonitorAnclaje")->isVisible());
        QVERIFY(a->separadorHabilitado());
        // Its own close button acts as the View menu does: the panel hidden, the menu saying so.
        a->desacoplar(QRect(10, 10, 300, 100));
        QVERIFY(m->close());
        QVERIFY(v.w.findChild<QWidget *>("JvMonitor")->isHidden());
        QCOMPARE(v.w.menuAction("MonitorDeImpresiones")->property("orvImage").toInt(), 7);
        v.w.menuAction("MonitorDeImpresiones")->trigger();
        QVERIFY(m->isVisible());
        // The default desktop docks a floating window too.
        QVERIFY(a->flotante());
        v.w.menuAction("RestaurarEscritorioPredeterminado")->trigger();
        QVERIFY(!a->flotante());
        QCOMPARE(m->parentWidget(), v.w.findChild<QWidget *>("JvMonitorBody"));
        v.w.close();
    }

    void contentListHeaderClicks()
    {
        QTreeWidget lista;
        lista.setColumnCount(4);
        for (const char *c : {"b", "C", "a"})
            new QTreeWidgetItem(&lista, QStringList{QLatin1String(c), "", "", ""});
        ContenidoLista orden(&lista);
        orden.setTag(TagMovCuentas);
        const auto captions = [&lista] {
            QStringList r;
            for (int i = 0; i < lista.topLevelItemCount(); ++i)
                r << lista.topLevelItem(i)->text(0);
            return r;
        };
        // The same header three times: ascending, descending, ascending.
        lista.header()->sectionClicked(0);
        QCOMPARE(captions(), (QStringList{"a", "b", "C"}));
        QCOMPARE(lista.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        lista.header()->sectionClicked(0);
        QCOMPARE(captions(), (QStringList{"C", "b", "a"}));
        QCOMPARE(lista.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        lista.header()->sectionClicked(0);
        QCOMPARE(captions(), (QStringList{"a", "b", "C"}));
        // A refill sorts again with the mark; a view that does not sort only moves the mark.
        new QTreeWidgetItem(&lista, QStringList{"0"});
        orden.OrdenarContenido();
        QCOMPARE(captions().first(), QStringLiteral("0"));
        orden.setTag(-1);
        lista.header()->sectionClicked(0);
        QCOMPARE(captions().first(), QStringLiteral("0"));
        QCOMPARE(orden.marcas().first(), 1);
    }
};

QTEST_MAIN(TstLayoutWindow)
#include "tst_layout_window.moc"
