// A tour of the accounts and money windows of the console as main.cpp assembles it, in Spanish
// and in English, each opened the way an operator opens it (the page's tabs and actions, the
// editor's tabs and credit buttons, the keys of the top-up windows, the station actions for the
// keypad): nothing may be cut, and in English nothing may be left in Spanish. Each window's
// picture is saved when ORV_SCREENSHOT_DIR is set. Also: a language switched while the console
// runs reaches the keypad and the change dialog (their amounts in the new language's form); and a
// column of the accounts list widened with the mouse keeps its width after Exit and a new start.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include "common/CajaInesperada.h"
#include "common/ConsolaMontada.h"
#include "common/DisposicionAsentada.h"
#include "common/Recortes.h"
#include "platform/ui/MarcoFoco.h"
#include "platform/ui/TitulosVentana.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/accounts/ui/TFrmLabelUsr.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "console/accounts/ui/VentanasBusqueda.h"
#include "console/accounts/ui/VentanasCodigos.h"
#include "console/accounts/ui/VentanasRecarga.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "shared/change/ui/TFrmcambio.h"

using namespace orv;

namespace {

// Runs f on the next modal window of class T once it shows (after the caller opens it), then
// closes it if f left it open.
template <class T>
void alMostrarse(std::function<void(T *)> f, int intentos = 1000)
{
    const QPointer<QWidget> antes = QApplication::activeModalWidget();
    QTimer::singleShot(10, [f, intentos, antes] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (d && d != antes && d->isVisible()) {
            d->activateWindow();
            QApplication::setActiveWindow(d);
            (void)orvtest::disposicionAsentada(d);
            f(d);
            if (d->isVisible())
                d->reject();
        } else if (intentos > 0) {
            alMostrarse<T>(f, intentos - 1);
        } else if (QWidget *w = QApplication::activeModalWidget()) {
            w->close();
        }
    });
}

void tecla(QWidget *w, Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k);
}

void marcar(QCheckBox *c)
{
    if (!c->isChecked())
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
}

void pestana(QTabWidget *t, int i)
{
    QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(i).center());
}

void pulsar(TFrmOpen *k, const char *tecla)
{
    auto *b = k->findChild<QToolButton *>(QString::fromLatin1(tecla));
    QVERIFY2(b, tecla);
    b->click();
}

void prepararBase(orvtest::TestDb &b, int idioma)
{
    Database &db = b.db();
    for (int n : {1, 2})
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
    db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B60', 'Bono 60', ?, 60)"),
            {Dialect::moneyValue(Money::fromRaw(18000))});
    db.exec(QStringLiteral("INSERT INTO copias (codigo, descripcion, precio, num_copias) VALUES ('C10', 'Copias 10', ?, 10)"),
            {Dialect::moneyValue(Money::fromUnits(1))});
    db.exec(QStringLiteral("INSERT INTO recargas (codigo, descripcion, precio) VALUES ('R5', 'Recarga 5', ?)"),
            {Dialect::moneyValue(Money::fromUnits(5))});
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
    db.exec(QStringLiteral("INSERT INTO cuentas (login, nombre, tipo, tarifa, escritorio, bonotiempo, bonotiempo_act, pass) "
                           "VALUES ('ANA', 'Ana Maria Montes Villanueva', '2', 'Fija', 1, 3600, 1, 'X')"));
    db.exec(QStringLiteral("INSERT INTO cuentas (login, tipo, tarifa, escritorio, bonotiempo, bonotiempo_act, pass) "
                           "VALUES ('71234567', '9', 'Fija', 1, 3600, 1, '1234')"));
    db.exec(QStringLiteral("UPDATE opciones SET idioma = ?, op3_3 = 0"), {idioma});
}

// Words of these windows that the checker's common list lacks.
QStringList palabrasDeCuentas()
{
    return {QStringLiteral("Datos"), QStringLiteral("generales"), QStringLiteral("adicionales"), QStringLiteral("Cambiar"),
            QStringLiteral("Tiempo"), QStringLiteral("Copias"), QStringLiteral("Foto"), QStringLiteral("Nombre"),
            QStringLiteral("Tipo"), QStringLiteral("Recarga"), QStringLiteral("Saldo"), QStringLiteral("Bono"),
            QStringLiteral("Cantidad"), QStringLiteral("Nivel"), QStringLiteral("Entregado"), QStringLiteral("Intro"),
            QStringLiteral("Supr"), QStringLiteral("Inicio"), QStringLiteral("Anular"), QStringLiteral("Confirmar"),
            QStringLiteral("Cobrar"), QStringLiteral("Etiquetas"), QStringLiteral("Eliminar"), QStringLiteral("Modificar"),
            QStringLiteral("Añadir"), QStringLiteral("empieza"), QStringLiteral("contiene")};
}

// What the tour found: each window's cut texts and, in English, its Spanish ones.
struct Recorrido {
    QString idioma;
    QStringList datos;   // typed data that may look Spanish
    QStringList fallos;
    QStringList vistas;
    void ver(QWidget *w, const QString &nombre)
    {
        vistas << nombre;
        // A list's columns all show without scrolling sideways.
        for (QTableView *t : w->findChildren<QTableView *>()) {
            if (!t->isVisibleTo(w) || t->window() != w->window())
                continue;
            QHeaderView *h = t->horizontalHeader();
            for (int c = 0; c < h->count(); ++c)
                if (!h->isSectionHidden(c) && h->sectionPosition(c) + h->sectionSize(c) > t->viewport()->width())
                    fallos << QStringLiteral("%1: %2 column %3 '%4' ends at %5, past the list's %6 px")
                                  .arg(nombre, t->objectName()).arg(c).arg(t->model()->headerData(c, Qt::Horizontal).toString())
                                  .arg(h->sectionPosition(c) + h->sectionSize(c)).arg(t->viewport()->width());
        }
        orvtest::guardarCaptura(w, QStringLiteral("cuentas-%1-%2").arg(nombre, idioma));
        for (const QString &l : orvtest::textosRecortados(w))
            fallos << nombre + QStringLiteral(": ") + l;
        for (const QString &l : orvtest::focoInvisible(w, orvtest::fueraDelCicloTab(w->window())))
            fallos << nombre + QStringLiteral(": ") + l;
        if (idioma == u"en")
            for (const QString &l : orvtest::textosQueParecenEspanol(w, datos, palabrasDeCuentas()))
                fallos << nombre + QStringLiteral(" (Spanish): ") + l;
    }
};

// Whether a list's cell shows its whole text (not cut short with "...").
bool entera(QTableView *g, const QModelIndex &celda)
{
    const int margenes = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    return g->columnWidth(celda.column()) >= g->fontMetrics().horizontalAdvance(celda.data().toString()) + margenes;
}

QAction *accion(PaginaCuentas *p, const char *clave)
{
    return p->popup()->findChild<QAction *>(QStringLiteral("Popup_") + QString::fromLatin1(clave));
}

} // namespace

class TstCuentasRecorrido : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvenda 2008"));   // as the console names itself
        orv::TitulosVentana::instalar();   // as the program's main does
        orv::MarcoFoco::instalar();
        orvtest::fallarConCajas();
    }
    void cleanupTestCase() { MessageBox::setHook({}); }
    void recorrido_data();
    void recorrido();
    void idiomaCambiadoEnMarcha();
    void anchosDeLaListaEntreArranques();
    void lugarDeLaListaEntreArranques();
};

void TstCuentasRecorrido::recorrido_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::newRow("es") << QStringLiteral("es");
    QTest::newRow("en") << QStringLiteral("en");
}

void TstCuentasRecorrido::recorrido()
{
    QFETCH(QString, idioma);
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b, idioma == u"en" ? 1 : 0);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    QCOMPARE(ProgramLanguage::current(), idioma);
    QVERIFY(orvtest::disposicionAsentada(c.w.get()));
    Recorrido r{idioma,
                {QStringLiteral("Ana Maria Montes Villanueva"), QStringLiteral("Bono 60"), QStringLiteral("Copias 10"),
                 QStringLiteral("Recarga 5"), QStringLiteral("Fija")},
                {},
                {}};
    PaginaCuentas *p = c.w->paginaCuentas();
    QCOMPARE(p->loginActual(), QStringLiteral("ANA"));
    r.ver(p, QStringLiteral("pagina"));
    // A long name shows whole on the desk's screen and on the counter's narrower one (a new
    // desktop gives the list room for it), and resting the mouse on it shows it too.
    {
        QTableView *g = p->grid();
        const QModelIndex celda = g->model()->index(0, 1);
        const QString nombre = celda.data().toString();
        QCOMPARE(nombre, QStringLiteral("Ana Maria Montes Villanueva"));
        QVERIFY2(entera(g, celda), qPrintable(QStringLiteral("name column %1 px").arg(g->columnWidth(1))));
        QTest::mouseMove(g->viewport(), g->visualRect(celda).center());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), nombre);
        QTest::mouseMove(c.w->statusBar());
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The account editor, new: both pages, both sub-pages, the picture, the three pending credits.
    alMostrarse<TFrmModusr>([&](TFrmModusr *m) {
        r.ver(m, QStringLiteral("editor-nueva"));
        marcar(m->chk_time);
        alMostrarse<TFrmLineaPendiente>([&](TFrmLineaPendiente *l) { r.ver(l, QStringLiteral("pendiente-tiempo")); });
        QTest::mouseClick(m->btntiempo, Qt::LeftButton);
        marcar(m->chk_cash);
        alMostrarse<TFrmLineaPendiente>([&](TFrmLineaPendiente *l) { r.ver(l, QStringLiteral("pendiente-dinero")); });
        QTest::mouseClick(m->btnmetalico, Qt::LeftButton);
        marcar(m->Chk_Impresiones);
        alMostrarse<TFrmLineaPendiente>([&](TFrmLineaPendiente *l) { r.ver(l, QStringLiteral("pendiente-copias")); });
        QTest::mouseClick(m->BtnCopias, Qt::LeftButton);
        pestana(m->paginas, 1);
        r.ver(m, QStringLiteral("editor-datos-generales"));
        auto *sub = m->findChild<QTabWidget *>(QStringLiteral("PaginasDatos"));
        pestana(sub, 1);
        r.ver(m, QStringLiteral("editor-datos-adicionales"));
        QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("btnfoto")), Qt::LeftButton);
        r.ver(m, QStringLiteral("editor-foto"));
    });
    accion(p, "add")->trigger();

    alMostrarse<TFrmModusr>([&](TFrmModusr *m) { r.ver(m, QStringLiteral("editor-modificar")); });
    accion(p, "mod")->trigger();
    alMostrarse<TFrmModusr>([&](TFrmModusr *m) {
        // The read-only card: every caption of the login greyed with its box.
        r.ver(m, QStringLiteral("editor-ficha-login"));
        for (const char *etiqueta : {"Label1", "Label2", "Label3", "Label7", "Label12"})
            QVERIFY2(!m->findChild<QLabel *>(QLatin1String(etiqueta))->isEnabled(), etiqueta);
        pestana(m->paginas, 1);
        r.ver(m, QStringLiteral("editor-ficha"));
    });
    accion(p, "fichacliente")->trigger();
    alMostrarse<TFrmLabelUsr>([&](TFrmLabelUsr *w) { r.ver(w, QStringLiteral("etiquetas")); });
    accion(p, "etiquetas")->trigger();
    alMostrarse<TFrmbusq>([&](TFrmbusq *w) { r.ver(w, QStringLiteral("buscar-cuentas")); });
    accion(p, "buscar")->trigger();
    alMostrarse<TFrmCodigoscaducidad>([&](TFrmCodigoscaducidad *w) { r.ver(w, QStringLiteral("caducadas-cuentas")); });
    accion(p, "DelcuentaCaducada")->trigger();

    // The three top-ups of an account; the time one is charged, through the change dialog.
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *w) {
        r.ver(w, QStringLiteral("recarga-tiempo"));
        tecla(w, Qt::Key_F1);
        w->DBLookCombo->setFocus();
        QTest::keyClick(w->DBLookCombo, Qt::Key_Down);
        tecla(w, Qt::Key_F2);
        r.ver(w, QStringLiteral("recarga-tiempo-confirmada"));
        bool cambio = false;
        alMostrarse<TFrmcambio>([&](TFrmcambio *d) {
            cambio = true;
            r.ver(d, QStringLiteral("cambio"));
        });
        tecla(w, Qt::Key_F5);
        QVERIFY(cambio);
    });
    accion(p, "modCreditoTiempo")->trigger();
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *w) {
        tecla(w, Qt::Key_F1);
        r.ver(w, QStringLiteral("recarga-dinero"));
    });
    accion(p, "modCredito")->trigger();
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *w) { r.ver(w, QStringLiteral("recarga-copias")); });
    accion(p, "modCopias")->trigger();

    // The codes tab and its windows.
    QTest::mouseClick(p->tabs(), Qt::LeftButton, {}, p->tabs()->tabRect(1).center());
    QVERIFY(p->vistaCodigos());
    QCOMPARE(p->loginActual(), QStringLiteral("71234567"));
    r.ver(p, QStringLiteral("pagina-codigos"));
    QVERIFY2(entera(p->grid(), p->grid()->model()->index(0, 0)),
             qPrintable(QStringLiteral("code column %1 px").arg(p->grid()->columnWidth(0))));
    alMostrarse<Tfrmcodigostiempo>([&](Tfrmcodigostiempo *w) {
        r.ver(w, QStringLiteral("codigo-nuevo"));
        tecla(w, Qt::Key_F1);
        r.ver(w, QStringLiteral("codigo-nuevo-f1"));
        marcar(w->chk_impresiones);
        alMostrarse<TFrmLineaPendiente>([&](TFrmLineaPendiente *l) { r.ver(l, QStringLiteral("pendiente-codigo-copias")); });
        QTest::mouseClick(w->BtnCopias, Qt::LeftButton);
        tecla(w, Qt::Key_F3);
        // A batch of two: the window lists their logins and passwords.
        QApplication::setActiveWindow(w);
        tecla(w, Qt::Key_F1);
        w->DBLookCombo->setFocus();
        QTest::keyClick(w->DBLookCombo, Qt::Key_Down);
        w->EditCantidad->setFocus();
        w->EditCantidad->selectAll();
        QTest::keyClicks(w->EditCantidad, QStringLiteral("2"));
        tecla(w, Qt::Key_F2);
        QVERIFY(w->ListaCodigos->isVisible());
        // Created, the window rests on the codes it lists, not on a read-only field.
        QCOMPARE(QApplication::focusWidget(), w->ListaCodigos);
        r.ver(w, QStringLiteral("codigo-lote"));
    });
    accion(p, "add")->trigger();
    alMostrarse<TFrmCodigosTiempo_m>([&](TFrmCodigosTiempo_m *w) { r.ver(w, QStringLiteral("codigo-modificar")); });
    accion(p, "mod")->trigger();
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *w) { r.ver(w, QStringLiteral("recarga-codigo-tiempo")); });
    accion(p, "modCreditoTiempo")->trigger();
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *w) { r.ver(w, QStringLiteral("recarga-codigo-copias")); });
    accion(p, "modCopias")->trigger();
    alMostrarse<TFrmbusq>([&](TFrmbusq *w) { r.ver(w, QStringLiteral("buscar-codigos")); });
    accion(p, "buscar")->trigger();
    alMostrarse<TFrmCodigoscaducidad>([&](TFrmCodigoscaducidad *w) { r.ver(w, QStringLiteral("caducados-codigos")); });
    accion(p, "DelCodigosCaducados")->trigger();

    // The keypad of a station action: its first step and the tariff list.
    alMostrarse<TFrmOpen>([&](TFrmOpen *k) {
        r.ver(k, QStringLiteral("teclado"));
        pulsar(k, "T_Intro");
        r.ver(k, QStringLiteral("teclado-tarifas"));
    });
    c.seleccionar({1});
    c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();

    const QStringList esperadas{QStringLiteral("editor-foto"), QStringLiteral("codigo-lote"), QStringLiteral("pendiente-copias"), QStringLiteral("cambio"),
                                QStringLiteral("pendiente-codigo-copias"), QStringLiteral("caducados-codigos"),
                                QStringLiteral("teclado-tarifas")};
    for (const QString &v : esperadas)
        QVERIFY2(r.vistas.contains(v), qPrintable(v + QStringLiteral(" not reached; seen: ") + r.vistas.join(u' ')));
    QVERIFY2(r.fallos.isEmpty(), qPrintable(r.fallos.join(u'\n')));
}

// The console started on a config.ini in Spanish and options in English switches at its start,
// after the change dialog was made; with a keypad open, the language switches again. The change
// dialog and the keypad read and show amounts in the language active now.
void TstCuentasRecorrido::idiomaCambiadoEnMarcha()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b, 1);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    QCOMPARE(ProgramLanguage::current(), QStringLiteral("en"));
    const QLocale ingles = ProgramLanguage::locale(QStringLiteral("English"), 2);
    const QLocale espanol = ProgramLanguage::locale(QStringLiteral("Español"), 1);
    QVERIFY(ingles.decimalPoint() != espanol.decimalPoint());

    // The time top-up of ANA charged: the change dialog asks the voucher's price in English form.
    QStringList pantalla;
    alMostrarse<TFrmRecarga>([&](TFrmRecarga *w) {
        tecla(w, Qt::Key_F1);
        w->DBLookCombo->setFocus();
        QTest::keyClick(w->DBLookCombo, Qt::Key_Down);
        tecla(w, Qt::Key_F2);
        alMostrarse<TFrmcambio>([&](TFrmcambio *d) { pantalla = d->display()->lines(); });
        tecla(w, Qt::Key_F5);
    });
    accion(c.w->paginaCuentas(), "modCreditoTiempo")->trigger();
    QCOMPARE(pantalla.value(2), Money::fromRaw(18000).toCurrencyString(ingles));

    // The keypad open on a prepaid opening by amount when the language becomes Spanish: the amount
    // typed with its decimal key reads and echoes in Spanish form.
    QString eco;
    alMostrarse<TFrmOpen>([&](TFrmOpen *k) {
        auto *lista = k->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        lista->setCurrentCell(1, 0);   // prepaid by amount
        pulsar(k, "T_Intro");
        pulsar(k, "T_Intro");
        for (int f = 0; f < lista->rowCount(); ++f)
            if (lista->item(f, 0) && lista->item(f, 0)->text() == u"Fija")
                lista->setCurrentCell(f, 0);
        pulsar(k, "T_Intro");
        ProgramLanguage::apply(QStringLiteral("Español"), 1);
        pulsar(k, "T2");
        pulsar(k, "T_punto");
        pulsar(k, "T5");
        eco = k->findChild<QLabel *>(QStringLiteral("Lbl_aux"))->text();
    });
    c.seleccionar({1});
    c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
    QCOMPARE(eco, Money::fromRaw(25000).toCurrencyString(espanol));
}


// Drags the right edge of a column's title by dx pixels.
static void arrastrarBorde(QHeaderView *h, int col, int dx)
{
    QWidget *vp = h->viewport();
    const QPoint borde(h->sectionViewportPosition(col) + h->sectionSize(col) - 1, h->height() / 2);
    QTest::mousePress(vp, Qt::LeftButton, {}, borde);
    QTest::mouseMove(vp, borde + QPoint(dx / 2, 0));
    QTest::mouseMove(vp, borde + QPoint(dx, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, borde + QPoint(dx, 0));
}

// The operator widens "Tarifa" by dragging its title's edge; it stays so on the codes tab and back.
// The default desktop forgets it and fits every column again. Exit writes
// the widths to config.ini and the next start shows them. Columns never dragged keep no key and
// are fitted to their titles as on a new venue, also where a hand-edited file gives a width too
// narrow to show anything (such a width is dropped at the next Exit).
void TstCuentasRecorrido::anchosDeLaListaEntreArranques()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b, 0);
    const QString seccion = QStringLiteral("JvContenidoDBGridCuentas0");
    const auto claves = [&seccion] { return IniFile(ProgramPaths::configIni()).keyNames(seccion); };
    const QStringList guardadas{QStringLiteral("Width3")};
    QList<int> ajustados;
    int ancho = 0;
    QByteArray config;
    {
        orvtest::ConsolaMontada c(b);
        QVERIFY(c.arrancar());
        QVERIFY(orvtest::disposicionAsentada(c.w.get()));
        PaginaCuentas *p = c.w->paginaCuentas();
        QHeaderView *h = p->grid()->horizontalHeader();
        for (int col = 0; col < h->count(); ++col)
            ajustados << h->sectionSize(col);
        arrastrarBorde(h, 3, 45);
        ancho = h->sectionSize(3);
        QCOMPARE(ancho, ajustados[3] + 45);
        for (int tab : {1, 0})
            QTest::mouseClick(p->tabs(), Qt::LeftButton, {}, p->tabs()->tabRect(tab).center());
        QVERIFY(!p->vistaCodigos());
        QCOMPARE(h->sectionSize(3), ancho);

        c.w->menuAction(QStringLiteral("RestaurarEscritorioPredeterminado"))->trigger();
        QVERIFY(orvtest::disposicionAsentada(c.w.get()));
        QCOMPARE(h->sectionSize(3), ajustados[3]);
        QCOMPARE(claves(), QStringList());

        arrastrarBorde(h, 3, 45);
        QCOMPARE(h->sectionSize(3), ancho);
        c.w->menuAction(QStringLiteral("Salir"))->trigger();
        QVERIFY(!c.w->isVisible());
        QCOMPARE(claves(), guardadas);
        IniFile ini(ProgramPaths::configIni());
        QCOMPARE(ini.readInt(seccion, QStringLiteral("Width3")), ancho);
        ini.writeInt(seccion, QStringLiteral("Width0"), 0);
        ini.writeInt(seccion, QStringLiteral("Width2"), 3);
        ini.writeInt(seccion, QStringLiteral("Width4"), -12);
        QFile f(ProgramPaths::configIni());
        QVERIFY(f.open(QIODevice::ReadOnly));
        config = f.readAll();
    }
    orvtest::ConsolaMontada c(b);
    QFile f(c.home.path() + QStringLiteral("/database/config.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(config);
    f.close();
    QVERIFY(c.arrancar());
    QVERIFY(orvtest::disposicionAsentada(c.w.get()));
    PaginaCuentas *p = c.w->paginaCuentas();
    QHeaderView *h = p->grid()->horizontalHeader();
    QCOMPARE(h->sectionSize(3), ancho);
    for (int col : {0, 2, 4})
        QCOMPARE(h->sectionSize(col), ajustados[col]);
    orvtest::guardarCaptura(p, QStringLiteral("cuentas-anchos-guardados-es"));
    c.w->menuAction(QStringLiteral("Salir"))->trigger();
    QCOMPARE(claves(), guardadas);
}

// Where the accounts pane sits: whether it is under the station grid (the print monitor then
// under the navigation tree) and whether both are where they are said to be.
static bool cuentasBajoLaRejilla(orvtest::ConsolaMontada &c)
{
    const QString cuentas = c.w->paginaCuentas()->parentWidget()->objectName();
    const QString monitor = c.w->findChild<QWidget *>(QStringLiteral("JvMonitor"))->parentWidget()->objectName();
    if (cuentas == u"SpMonitor" && monitor == u"SpNavegacionUp")
        return true;
    if (cuentas != u"SpNavegacionUp" || monitor != u"SpMonitor")
        qWarning() << "accounts in" << cuentas << "monitor in" << monitor;
    return false;
}

// The counter's screen puts the accounts pane under the station grid on a new desktop (there is no
// room for a name beside the grid); the desk's keeps it in the navigation panel. Exit stores the
// place with the pane's height and the next start shows it so. A venue's desktop stored before the
// place was kept shows the pane in the navigation panel, until the default desktop is restored.
void TstCuentasRecorrido::lugarDeLaListaEntreArranques()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    prepararBase(b, 0);
    const bool estrecha = qEnvironmentVariable("ORV_SCREEN") == u"1024x768";
    const auto clave = [] {
        return IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("JvNavegacionUp"), QStringLiteral("CuentasBajoPuestos"), -1);
    };
    const auto arrancarCon = [](orvtest::ConsolaMontada &c, const QByteArray &config) {
        QFile f(c.home.path() + QStringLiteral("/database/config.ini"));
        return f.open(QIODevice::WriteOnly) && f.write(config) == config.size();
    };
    QByteArray config;
    int altura = 0;
    {
        orvtest::ConsolaMontada c(b);
        QVERIFY(c.arrancar());
        QVERIFY(orvtest::disposicionAsentada(c.w.get()));
        QCOMPARE(cuentasBajoLaRejilla(c), estrecha);
        altura = c.w->paginaCuentas()->height();
        c.w->menuAction(QStringLiteral("Salir"))->trigger();
        QCOMPARE(clave(), estrecha ? altura : 0);
        QFile f(ProgramPaths::configIni());
        QVERIFY(f.open(QIODevice::ReadOnly));
        config = f.readAll();
    }
    {
        orvtest::ConsolaMontada c(b);
        QVERIFY(arrancarCon(c, config));
        QVERIFY(c.arrancar());
        QVERIFY(orvtest::disposicionAsentada(c.w.get()));
        QCOMPARE(cuentasBajoLaRejilla(c), estrecha);
        if (estrecha) {
            QTRY_COMPARE(c.w->paginaCuentas()->height(), altura);
            // The navigation panel hidden leaves the accounts in view; the monitor, under the
            // tree, goes with it and brings it back when it is asked for.
            QWidget *navegacion = c.w->findChild<QWidget *>(QStringLiteral("JvNavegacion"));
            QWidget *monitor = c.w->findChild<QWidget *>(QStringLiteral("JvMonitor"));
            c.w->menuAction(QStringLiteral("PanelDeNavegacion"))->trigger();
            QVERIFY(!navegacion->isVisible());
            QVERIFY(c.w->paginaCuentas()->isVisible());
            c.w->menuAction(QStringLiteral("MonitorDeImpresiones"))->trigger();
            QVERIFY(!monitor->isVisible());
            c.w->menuAction(QStringLiteral("MonitorDeImpresiones"))->trigger();
            QVERIFY(navegacion->isVisible());
            QVERIFY(monitor->isVisible());
        }
        c.w->menuAction(QStringLiteral("Salir"))->trigger();
    }
    orvtest::ConsolaMontada c(b);
    QByteArray antigua = config;
    antigua.replace(QByteArray("CuentasBajoPuestos=") + QByteArray::number(estrecha ? altura : 0) + '\n', QByteArray());
    QVERIFY(!antigua.contains("CuentasBajoPuestos"));
    QVERIFY(arrancarCon(c, antigua));
    QVERIFY(c.arrancar());
    QVERIFY(orvtest::disposicionAsentada(c.w.get()));
    QVERIFY(!cuentasBajoLaRejilla(c));
    c.w->menuAction(QStringLiteral("RestaurarEscritorioPredeterminado"))->trigger();
    QVERIFY(orvtest::disposicionAsentada(c.w.get()));
    QCOMPARE(cuentasBajoLaRejilla(c), estrecha);
    orvtest::guardarCaptura(c.w.get(), QStringLiteral("cuentas-escritorio-restaurado-es"));
    c.w->menuAction(QStringLiteral("Salir"))->trigger();
}

QTEST_MAIN(TstCuentasRecorrido)
#include "tst_cuentas_recorrido.moc"
