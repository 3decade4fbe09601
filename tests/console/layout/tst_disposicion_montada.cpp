// The main window's layout in the console as main.cpp assembles it: the navigation pane over the
// accounts pane (half the panel on the default desktop, moved with the mouse, kept in config.ini
// and applied at the next start); a panel shown where the content has no room grows the window;
// the floating print monitor docks when it is dropped on its docking zone.
#include <QMouseEvent>
#include <QSplitter>
#include "common/ConsolaMontada.h"
#include "console/layout/ui/LayoutAnclaje.h"
#include "platform/IniFile.h"

using namespace orv;

namespace {

void prepararBase(orvtest::TestDb &b)
{
    Database &db = b.db();
    for (int n : {1, 2})
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
}

QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// A drag of a splitter's bar with the left button held: press, moves, release. The bar follows
// the pointer, so each step is given where the bar stands by then.
void arrastrar(QSplitterHandle *barra, int dy)
{
    const QPoint centro = barra->rect().center();
    QTest::mousePress(barra, Qt::LeftButton, {}, centro);
    for (int i = 0; i < 4; ++i)
        QTest::mouseMove(barra, centro + QPoint(0, dy / 4));
    QTest::mouseRelease(barra, Qt::LeftButton, {}, centro);
}

} // namespace

class TstDisposicionMontada : public QObject {
    Q_OBJECT
private slots:
    void panelDeNavegacion();
    void ventanaCreceYAnclaPorSoltar();
};

void TstDisposicionMontada::panelDeNavegacion()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b);
    QByteArray config;
    int movida = 0;
    {
        orvtest::ConsolaMontada c(b);
        QVERIFY(c.arrancar());
        auto *sp = c.w->findChild<QSplitter *>(QStringLiteral("SpNavegacionUp"));
        QVERIFY(sp);
        QWidget *panel = c.w->findChild<QWidget *>(QStringLiteral("JvNavegacion"));
        QWidget *pane = sp->widget(0);
        QCOMPARE(pane->objectName(), QStringLiteral("JvNavegacionUp"));
        // First start: the default desktop gives the pane half of the navigation panel.
        QTRY_VERIFY2(std::abs(pane->height() - panel->height() / 2) <= 2,
                     qPrintable(QStringLiteral("%1 of %2").arg(pane->height()).arg(panel->height())));
        // The operator moves the bar between the pane and the accounts.
        QSplitterHandle *barra = sp->handle(1);
        const int antes = pane->height();
        arrastrar(barra, -60);
        QTRY_COMPARE(pane->height(), antes - 60);
        movida = pane->height();
        c.w->close();
        config = leer(ProgramPaths::configIni());
    }
    QVERIFY(!config.isEmpty());
    orvtest::ConsolaMontada c(b);
    escribir(c.home.path() + QStringLiteral("/database/config.ini"), config);
    QCOMPARE(IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("JvNavegacionUp"), QStringLiteral("Height"), 0), movida);
    QVERIFY(c.arrancar());
    auto *sp = c.w->findChild<QSplitter *>(QStringLiteral("SpNavegacionUp"));
    QTRY_COMPARE(sp->widget(0)->height(), movida);
}

void TstDisposicionMontada::ventanaCreceYAnclaPorSoltar()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    // A stored desktop, not maximised.
    escribir(c.home.path() + QStringLiteral("/database/config.ini"),
             "[FrmMain]\nMaximized=0\nLeft=0\nTop=0\nWidth=900\nHeight=650\n"
             "[JvNavegacion]\nVisible=1\nWidth=260\n[JvAccionesMensajes]\nVisible=1\nWidth=200\n"
             "[JvMonitor]\nVisible=1\nHeight=150\n");
    QVERIFY(c.arrancar());
    QTRY_VERIFY(!c.w->isMaximized());
    QWidget *contenido = c.w->findChild<QWidget *>(QStringLiteral("JvContenido"));
    QWidget *navegacion = c.w->findChild<QWidget *>(QStringLiteral("JvNavegacion"));

    // The navigation panel hidden, the window made narrow, the panel shown again: the window grows
    // so the content keeps its room and the panel its width.
    c.w->menuAction(QStringLiteral("PanelDeNavegacion"))->trigger();
    QVERIFY(navegacion->isHidden());
    const int minimo = contenido->minimumSizeHint().width();
    const int estrecho = c.w->minimumSizeHint().width() + 20;
    c.w->resize(estrecho, c.w->height());
    QTRY_COMPARE(c.w->width(), estrecho);
    c.w->menuAction(QStringLiteral("PanelDeNavegacion"))->trigger();
    QTRY_VERIFY2(c.w->width() > estrecho, qPrintable(QString::number(c.w->width())));
    QTRY_VERIFY(contenido->width() >= minimo);
    QVERIFY2(navegacion->width() >= 250, qPrintable(QString::number(navegacion->width())));

    // The print monitor floated by a drag of its header out of its panel, then dropped on the
    // docking zone: it docks, filling the panel again.
    LayoutAnclaje *anclaje = c.w->anclajeMonitor();
    QWidget *monitor = anclaje->ventana();
    QVERIFY(monitor);
    QWidget *cabecera = c.w->findChild<QWidget *>(QStringLiteral("JvMonitorHeader"));
    const QPoint dentro = cabecera->rect().center();
    QTest::mousePress(cabecera, Qt::LeftButton, {}, dentro);
    QTest::mouseMove(cabecera, dentro - QPoint(0, 250));
    QTest::mouseRelease(cabecera, Qt::LeftButton, {}, dentro - QPoint(0, 250));
    QVERIFY(anclaje->flotante());
    QVERIFY(monitor->isWindow());
    QWidget *zona = c.w->findChild<QWidget *>(QStringLiteral("JvMonitorAnclaje"));
    QTRY_VERIFY(zona->isVisible());
    // Moved elsewhere it stays afloat once the move is taken as a drop.
    QSignalSpy soltado(anclaje->findChild<QTimer *>(QStringLiteral("TimerSoltado")), &QTimer::timeout);
    monitor->move(monitor->pos() + QPoint(30, -20));
    QVERIFY(soltado.wait(10000));
    QVERIFY(anclaje->flotante());
    // Its title bar left over the zone: docked.
    const QPoint sobreZona = zona->mapToGlobal(zona->rect().center());
    monitor->move(sobreZona - QPoint(monitor->frameGeometry().width() / 2, 0));
    QTRY_VERIFY(!anclaje->flotante());
    QVERIFY(!monitor->isWindow());
    QCOMPARE(monitor->parentWidget(), c.w->findChild<QWidget *>(QStringLiteral("JvMonitorBody")));
    QVERIFY(!zona->isVisible());
}

QTEST_MAIN(TstDisposicionMontada)
#include "tst_disposicion_montada.moc"
