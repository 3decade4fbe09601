// The main window's layout in config.ini without a window: round trip of every section, the
// defaults of a missing or damaged file, the default desktop's proportions, the reset of the
// content list's columns, the navigation panel's width shared with the right-hand column, and the
// content list's sorting rules.
#include "console/layout/ContenidoListaOrden.h"
#include "console/layout/Disposicion.h"
#include "platform/IniFile.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;
using C = ControlDisposicion;

// Checks the main window's layout functions against a config.ini in a temporary directory, with no
// widgets. Before each test, init deletes the file, so every test starts from a missing file.
// Writing goes through EscribirDisposicion and reading through LeerDisposicion on an IniFile. The
// other checks call pure functions with given numbers: the default desktop split, the reset of the
// content list columns, the navigation width split and the content list sort.
class TstDisposicion : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString ini() const { return dir_.filePath(QStringLiteral("config.ini")); }

private slots:
    // Runs before every test function.
    void init() { QFile::remove(ini()); }

    void roundTripKeepsEverySection()
    {
        Disposicion d;
        d.guardada = true;
        d.maximized = false;
        d.maximizedCount = 1;
        d.alturaCuentasBajoPuestos = 256;
        for (int i = 0; i < NumControlesDisposicion; ++i)
            d.controles[size_t(i)] = {i % 2 == 0, 10 + i, 20 + i, 300 + i, 200 + i, 150 + i, 120 + i, i == 4};
        {
            IniFile f(ini());
            // A foreign section written first shows that writing the layout leaves other sections
            // in place.
            f.writeString(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("2"));
            // Scoped, so this IniFile is gone before the file is opened again.
            QVERIFY(EscribirDisposicion(f, d));
        }
        IniFile f(ini());
        QCOMPARE(f.readString("Language", "Language"), QStringLiteral("2"));   // other sections kept
        QCOMPARE(f.readInt("FrmMain", "Maximized"), 0);
        QCOMPARE(f.readInt("JvNavegacionUp", "MaximizedCount"), 1);
        QCOMPARE(f.readInt("JvNavegacionUp", "CuentasBajoPuestos"), 256);
        QCOMPARE(f.readInt("FrmColaMensajes", "Floating"), 1);
        // On writing, every section gets all eight keys, even those that are never read back.
        for (int i = 0; i < NumControlesDisposicion; ++i)
            for (const char *k : {"Visible", "Left", "Top", "Width", "Height", "UndockWidth", "UndockHeight", "Floating"})
                QVERIFY2(f.hasKey(SeccionDisposicion(ControlDisposicion(i)), QLatin1String(k)),
                         qPrintable(SeccionDisposicion(ControlDisposicion(i)) + QLatin1Char('.') + QLatin1String(k)));

        // Read back: only the keys each section is read for come back; the others keep defaults.
        const Disposicion r = LeerDisposicion(f);
        QVERIFY(r.guardada);
        QVERIFY(!r.maximized);
        QCOMPARE(r.maximizedCount, 1);
        QCOMPARE(r.alturaCuentasBajoPuestos, 256);
        QCOMPARE(r[C::FrmMain].left, 10);
        QCOMPARE(r[C::FrmMain].height, 200);
        QCOMPARE(r[C::JvNavegacion].visible, false);
        QCOMPARE(r[C::JvNavegacion].width, 301);
        QCOMPARE(r[C::JvNavegacion].height, 100);     // not read
        QCOMPARE(r[C::JvMensajes].height, 203);
        QCOMPARE(r[C::JvAccionesMensajes].width, 306);
        QCOMPARE(r[C::JvMonitor].visible, false);
        QCOMPARE(r[C::JvMonitor].height, 207);
        QCOMPARE(r[C::JvStatusBar].visible, false);
        QCOMPARE(r[C::FrmColaMensajes], d[C::FrmColaMensajes]);   // dockable windows: every key
        QCOMPARE(r[C::FrmMonitor], d[C::FrmMonitor]);
    }

    void maximizedIgnoresThePosition()
    {
        IniFile f(ini());
        // Autosave off, so both keys reach the file in the one save.
        f.setAutoSave(false);
        f.writeString("FrmMain", "Left", "40");
        f.writeString("FrmMain", "Width", "900");
        f.save();
        // With Maximized missing, the read counts as maximized and FrmMain's stored position is
        // dropped in favour of defaults.
        const Disposicion r = LeerDisposicion(f);   // Maximized missing: true
        QVERIFY(r.maximized);
        QCOMPARE(r[C::FrmMain], EstadoControl{});
    }

    void missingSectionOrFileGivesTheDefaultDesktop()
    {
        // Without a FrmMain section, nothing counts as saved; another section on its own does not
        // change that.
        QVERIFY(!LeerDisposicion(IniFile(ini())).guardada);      // no file
        IniFile f(ini());
        f.writeString("JvNavegacion", "Visible", "0");            // a section, but not FrmMain
        const Disposicion r = LeerDisposicion(f);
        QVERIFY(!r.guardada);
        // The whole result equals a default Disposicion.
        QCOMPARE(r, Disposicion{});
    }

    void damagedValuesTakeTheirDefaults()
    {
        QFile raw(ini());
        QVERIFY(raw.open(QIODevice::WriteOnly));
        // Each bad value falls back to the value checked below, while the valid UndockWidth=250 in
        // the same section is kept.
        raw.write("[FrmMain]\nMaximized=no\n[JvNavegacion]\nVisible=\nWidth=-40\n"
                  "[JvNavegacionUp]\nMaximizedCount=7\nCuentasBajoPuestos=-5\n[JvMensajes]\nHeight=99999999999\n"
                  "[FrmMonitor]\nLeft=abc\nFloating=0x1\nUndockWidth=250\n[JvAcciones]\nVisible=0\n");
        raw.close();
        const Disposicion r = LeerDisposicion(IniFile(ini()));
        QVERIFY(r.guardada);
        QVERIFY(r.maximized);                        // "no" is not a number
        QVERIFY(r[C::JvNavegacion].visible);
        QCOMPARE(r[C::JvNavegacion].width, 100);
        QCOMPARE(r.maximizedCount, 2);
        QCOMPARE(r.alturaCuentasBajoPuestos, 0);     // the pane in the navigation panel
        QCOMPARE(r[C::JvMensajes].height, 100);
        QCOMPARE(r[C::FrmMonitor].left, 0);
        QVERIFY(r[C::FrmMonitor].floating);
        QCOMPARE(r[C::FrmMonitor].undockWidth, 250);
        QVERIFY(!r[C::JvAcciones].visible);
    }

    void defaultDesktopProportions()
    {
        // For 1280 wide: navigation takes a quarter (320), the action column a fifth (256) and
        // content the rest (1280 - 320 - 256 = 704).
        const EscritorioPredeterminado e = CalcularEscritorioPredeterminado(1280, 770);
        QCOMPARE(e.navegacion, 320);
        QCOMPARE(e.accionesMensajes, 256);
        QCOMPARE(e.contenido, 704);
        QCOMPARE(e.mensajes, 256);
        QCOMPARE(e.monitor, 192);
        // Negative sizes give zero content.
        const EscritorioPredeterminado z = CalcularEscritorioPredeterminado(-5, -5);
        QCOMPARE(z.contenido, 0);

        // A navigation pane asking for more takes it from the content, then from the action
        // column, never below what each needs; one asking for less keeps its quarter. An action
        // column needing more than its fifth takes it from the content first. A pane still short
        // of its width goes under the content when the content column (the navigation keeping its
        // quarter) holds both the pane and what the content needs; the pane then has a third of
        // the height.
        struct Caso {
            int ancho, navegacion, contenidoMinimo, accionesMinimo;
            int esperadaNavegacion, esperadoContenido, esperadasAcciones;
            bool bajoContenido;
        };
        // For example, take width 1024 and a navigation wish of 300. The quarter is 256 and the
        // fifth is 204, so navigation takes 44 from content: 1024 - 300 - 204 leaves 520, still
        // above the 460 minimum. In the cases with the pane under content, its height is 700 / 3 =
        // 233.
        for (const Caso &c : {Caso{1280, 420, 460, 190, 420, 604, 256, false}, Caso{1024, 300, 460, 190, 300, 520, 204, false},
                              Caso{1024, 200, 460, 190, 256, 564, 204, false}, Caso{1024, 420, 580, 150, 310, 564, 150, false},
                              Caso{1024, 420, 700, 300, 256, 468, 300, false}, Caso{1024, 420, 460, 190, 256, 564, 204, true},
                              Caso{1024, 463, 457, 219, 256, 549, 219, true}, Caso{1024, 463, 560, 219, 256, 549, 219, false},
                              Caso{1024, 550, 457, 219, 348, 457, 219, false}, Caso{800, 463, 457, 219, 200, 381, 219, false}}) {
            const EscritorioPredeterminado d =
                CalcularEscritorioPredeterminado(c.ancho, 700, AnchosDeseados{c.navegacion, c.contenidoMinimo, c.accionesMinimo});
            const QByteArray caso = QByteArray::number(c.ancho) + ' ' + QByteArray::number(c.navegacion) + ' '
                                    + QByteArray::number(c.contenidoMinimo) + ' ' + QByteArray::number(c.accionesMinimo);
            QVERIFY2(d.navegacion == c.esperadaNavegacion, caso + " navigation " + QByteArray::number(d.navegacion));
            QVERIFY2(d.contenido == c.esperadoContenido, caso + " content " + QByteArray::number(d.contenido));
            QVERIFY2(d.accionesMensajes == c.esperadasAcciones, caso + " actions " + QByteArray::number(d.accionesMensajes));
            QVERIFY2(d.cuentasBajoPuestos == c.bajoContenido, caso);
            QCOMPARE(d.cuentas, c.bajoContenido ? 700 / 3 : 0);
            // In every case the three widths add up exactly to the total width.
            QCOMPARE(d.navegacion + d.contenido + d.accionesMensajes, c.ancho);
        }
    }

    void contentColumnsReset()
    {
        IniFile f(ini());
        f.writeString("JvContenidoListView0", "Sort", "1");
        f.writeString("JvContenidoListView0", "ColumnSort", "3");
        f.writeString("JvContenidoListView1", "Width2", "37");
        // The reset rewrites each list's Width keys to 100: five for list 0 and seven for list 1.
        // It zeroes list 0's Sort and ColumnSort and leaves list 1 with no Sort key. Lists 2 and 4
        // keep only Width0, and list 3 gets a Sort of 0.
        QVERIFY(RestablecerColumnasContenido(f));
        IniFile r(ini());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(r.readInt("JvContenidoListView0", QStringLiteral("Width%1").arg(i)), 100);
        QCOMPARE(r.readInt("JvContenidoListView0", "ColumnSort", -9), 0);
        QCOMPARE(r.readInt("JvContenidoListView0", "Sort", -9), 0);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(r.readInt("JvContenidoListView1", QStringLiteral("Width%1").arg(i)), 100);
        QVERIFY(!r.hasKey("JvContenidoListView1", "Sort"));
        QCOMPARE(r.keyNames("JvContenidoListView2"), QStringList{"Width0"});
        QCOMPARE(r.readInt("JvContenidoListView3", "Sort", -9), 0);
        QCOMPARE(r.keyNames("JvContenidoListView4"), QStringList{"Width0"});
    }

    void navigationWidthShared_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("ocultar");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("c2");
        QTest::addColumn<int>("r2");
        QTest::addColumn<int>("p1");
        QTest::addColumn<int>("p2");
        // hide 300 of 1280: C 700, R 280 -> C 700*(1+300/980) = 914.28 -> 914, R 366;
        // S' = 703+(914-700)-300 = 617.
        QTest::newRow("hide") << 700 << 280 << 300 << true << 703 << 914 << 366 << 308 << 309;
        // and back: 914*(1-300/1280) = 699.78 -> 700, R 280; S' = 617+(700-914)+300 = 703.
        QTest::newRow("show") << 914 << 366 << 300 << false << 617 << 700 << 280 << 351 << 352;
        // nothing beside the navigation: the content takes it all.
        QTest::newRow("alone") << 0 << 0 << 200 << true << 3 << 200 << 0 << 1 << 2;
    }
    void navigationWidthShared()
    {
        QFETCH(int, c); QFETCH(int, r); QFETCH(int, n); QFETCH(bool, ocultar); QFETCH(int, s);
        const RepartoNavegacion x = RepartirNavegacion(c, r, n, ocultar, s);
        QTEST(x.contenido, "c2");
        QTEST(x.columna, "r2");
        QTEST(x.panel1, "p1");
        QTEST(x.panel2, "p2");
        // Hiding hands the panel's width to content and column; showing takes it back from them.
        QCOMPARE(x.contenido + x.columna, c + r + (ocultar ? n : -n));
    }

    void headerClicksAlternate()
    {
        // One mark per column: -1 for none, 0 or 1 for the direction.
        MarcasOrden m{-1, -1, 0, -1};
        // Clicking a column clears every other mark. A first click sets the column to 0, and each
        // repeat flips it between 0 and 1.
        m = ClickColumnaContenido(m, 0);
        QCOMPARE(m, (MarcasOrden{0, -1, -1, -1}));
        m = ClickColumnaContenido(m, 0);
        QCOMPARE(m, (MarcasOrden{1, -1, -1, -1}));
        m = ClickColumnaContenido(m, 0);
        QCOMPARE(m, (MarcasOrden{0, -1, -1, -1}));
        // The key is the column times ten plus 1 for mark 0 or 0 for mark 1: column 0 with mark 0
        // gives 1, column 3 gives 31 and then 30.
        QCOMPARE(ClaveActual(m), 1);
        m = ClickColumnaContenido(m, 3);
        QCOMPARE(ClaveActual(m), 31);
        QCOMPARE(ClaveActual(ClickColumnaContenido(m, 3)), 30);
        QCOMPARE(ClaveActual(MarcasOrden{-1, -1}), -1);
        // A click beyond the columns clears every mark.
        QCOMPARE(ClickColumnaContenido(m, 9), (MarcasOrden{-1, -1, -1, -1}));   // beyond the columns
    }

    void compareRulesByTag_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("clave");
        QTest::addColumn<QStringList>("orden");   // captions after the sort
        // rows: caption, sub-items 1..4
        QTest::newRow("400 caption text asc") << 400 << 1 << QStringList{"10", "9", "alfa", "Beta", "gamma"};
        QTest::newRow("400 caption text desc") << 400 << 0 << QStringList{"gamma", "Beta", "alfa", "9", "10"};
        QTest::newRow("400 col 1 keeps order") << 400 << 11 << QStringList{"gamma", "10", "alfa", "Beta", "9"};
        QTest::newRow("401 caption as number") << 401 << 1 << QStringList{"alfa", "Beta", "gamma", "9", "10"};
        QTest::newRow("401 col 2 keeps order") << 401 << 20 << QStringList{"gamma", "10", "alfa", "Beta", "9"};
        // Column 3 holds m, b, d, Z, D. Sorting them descending without regard to case gives Z, m,
        // d, D, b, and the tied d and D keep their input order (alfa before 9).
        QTest::newRow("500 col 3 text desc, ties kept") << 500 << 30 << QStringList{"Beta", "gamma", "alfa", "9", "10"};
        QTest::newRow("501 caption number desc") << 501 << 0 << QStringList{"10", "9", "gamma", "Beta", "alfa"};
        QTest::newRow("other tag keeps order") << 402 << 1 << QStringList{"gamma", "10", "alfa", "Beta", "9"};
    }
    void compareRulesByTag()
    {
        QFETCH(int, tag);
        QFETCH(int, clave);
        // Five rows, each a caption followed by four sub-items. OrdenContenido returns row indices
        // in sorted order, which are mapped back to their captions.
        const QList<QStringList> filas{
            {"gamma", "x", "b", "m", "z"},
            {"10", "y", "c", "b", "a"},
            {"alfa", "x", "a", "d", "c"},
            {"Beta", "x", "a", "Z", "b"},
            {"9", "x", "a", "D", "b"},
        };
        QStringList captions;
        for (int i : OrdenContenido(tag, clave, filas))
            captions << filas.at(i).at(0);
        QTEST(captions, "orden");
    }
};

QTEST_GUILESS_MAIN(TstDisposicion)
#include "tst_disposicion.moc"
