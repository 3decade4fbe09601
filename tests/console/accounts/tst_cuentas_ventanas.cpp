// The accounts page and its windows offscreen, driven through their controls: the account editor
// in its three modes (new with the options' defaults, modify with a direct top-up from its credit
// button, the read-only card), the rights that refuse an action, the code creation window, the
// search and the purge dialog; on both engines.
#include <QtTest>
#include <QDateEdit>
#include <QTabWidget>
#include <QApplication>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QSqlRecord>
#include "common/TestDb.h"
#include "common/CajaInesperada.h"
#include "console/accounts/ServicioCuentas.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/accounts/ui/TFrmLabelUsr.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "console/accounts/ui/VentanasBusqueda.h"
#include "console/accounts/ui/VentanasCodigos.h"
#include "console/accounts/ui/VentanasRecarga.h"
#include "console/sessions/Cuentas.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/db/Schema.h"
#include "shared/rights/Derechos.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

namespace {

// Runs f on the next modal dialog of that class once it shows (the caller then opens it).
void cuandoModal(const char *clase, std::function<void(QDialog *)> f)
{
    auto *t = new QTimer;
    t->setInterval(5);
    const QPointer<QWidget> antes = QApplication::activeModalWidget();
    QObject::connect(t, &QTimer::timeout, [=] {
        auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (w && w != antes && w->inherits(clase) && w->isVisible()) {
            t->stop();
            t->deleteLater();
            // The F-keys act in the active window only.
            w->activateWindow();
            QApplication::setActiveWindow(w);
            f(w);
            // A failed check leaves nothing open behind it.
            if (w->isVisible())
                w->reject();
        }
    });
    t->start();
}

template <class T>
T *hijo(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

void operador(Database &db, const QString &nombre, bool todo)
{
    QStringList cols{QStringLiteral("NOMBRE")};
    QStringList marks{QStringLiteral("?")};
    QVariantList v{nombre};
    for (const QString &c : rightsColumns()) {
        cols << c;
        marks << QStringLiteral("?");
        v << (todo ? 1 : 0);
    }
    db.exec(QStringLiteral("INSERT INTO operadores (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')), v);
}

struct Pagina {
    CuentasConsola cuentas;
    QString oper = QStringLiteral("ANA");
    QStringList barra;
    QStringList urls;
    QWidget ventana;
    PaginaCuentas *p = nullptr;
    explicit Pagina(Database &db) : cuentas([&db] { return &db; })
    {
        PaginaCuentas::Entorno e;
        e.database = [&db] { return &db; };
        e.cuentas = &cuentas;
        e.operador = [this] { return oper; };
        e.idTax = [] { return 1; };
        e.tarifas = [] { return QStringList{QStringLiteral("Fija"), QStringLiteral("Noche")}; };
        e.barraEstado = [this](const QString &a, const QString &b) { barra = {a, b}; };
        e.abrirUrl = [this](const QString &u) { urls << u; return true; };
        p = new PaginaCuentas(e, &ventana);
        p->resize(400, 500);
        ventana.resize(400, 500);
        ventana.show();
        p->JvTabCuentasTabSelected(0);
        p->MostrarTotalesCuentas();
    }
    QAction *arriba(int i) { return p->barraArriba()->actions().at(i); }
    QAction *abajo(int i) { return p->barraAbajo()->actions().at(i); }
};

} // namespace

class TstCuentasVentanas : public QObject {
    Q_OBJECT
    orvtest::CajasVistas<MessageBox::Request> boxes_;
    MessageBox::Answer respuesta_ = MessageBox::Answer::Yes;
    QTemporaryDir home_;
private slots:
    void initTestCase()
    {
        // No language files: the windows show their own texts and the keys of their messages.
        ProgramPaths::setHome(home_.path());
        MessageBox::setHook([this](const MessageBox::Request &r) {
            boxes_ << r;
            return r.buttons == MessageBox::Buttons::YesNo ? respuesta_ : MessageBox::Answer::Ok;
        });
    }
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }
    void cleanup() { orvtest::sinCajasSinMirar(boxes_); }
    void init()
    {
        boxes_.clear();
        respuesta_ = MessageBox::Answer::Yes;
    }
    void editorTresModos_data() { orvtest::addEngineRows(); }
    void editorTresModos();
    void lineaDeDineroFueraDeRango_data() { orvtest::addEngineRows(); }
    void lineaDeDineroFueraDeRango();
    void derechosYCodigos_data() { orvtest::addEngineRows(); }
    void derechosYCodigos();
    void rotulosEnIngles_data() { orvtest::addEngineRows(); }
    void rotulosEnIngles();
    void nuevaCuentaConBaseBloqueada_data() { orvtest::addEngineRows(); }
    void nuevaCuentaConBaseBloqueada();
};

void TstCuentasVentanas::editorTresModos()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    db.exec(QStringLiteral("INSERT INTO recargas (codigo, descripcion, precio) VALUES ('R5', 'Recarga 5', 50000)"));
    db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B60', 'Bono 1 hora', 20000, 60)"));
    db.exec(QStringLiteral("UPDATE opciones SET op2_1 = 1, cmb_1_val = 4, contador = 41, op2_2 = 1, ini_met_act = 1, "
                           "ini_met = 'R5', op2_5 = 1, ini_level = 2, op2_4 = 1"));
    operador(db, QStringLiteral("ANA"), true);
    Pagina pg(db);
    pg.p->servicio().setDigitos([](int n) { return QStringLiteral("12345678").left(n); });
    QCOMPARE(pg.barra, (QStringList{QStringLiteral("Cuentas: 0"), QStringLiteral("Códigos: 0")}));

    // --- new: the defaults of the options row, a name with quotes and non-Latin letters ---
    const QString nombre = QStringLiteral("Zoë O'Hara \"Ñ\" 東京");
    bool visto = false;
    cuandoModal("orv::TFrmModusr", [&](QDialog *d) {
        auto *w = static_cast<TFrmModusr *>(d);
        QCOMPARE(w->EDITCUENTA->text(), QStringLiteral("421234"));
        QCOMPARE(w->EditPass1->text(), QStringLiteral("4567"));
        QCOMPARE(w->EditPass1->echoMode(), QLineEdit::Normal);
        QVERIFY(!w->CheckBoxcamcon1->isChecked());
        QVERIFY(w->chk_cash->isChecked());
        QVERIFY(w->chk_bloquear->isChecked());
        QCOMPARE(w->cmbTarifa->currentText(), QStringLiteral("Fija"));
        QCOMPARE(w->cmb_level->currentIndex(), 2);
        QVERIFY(!w->Editcredito->text().isEmpty());
        // The cursor waits in the login; a typed apostrophe never reaches it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->EDITCUENTA));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("'x"));
        QCOMPARE(w->EDITCUENTA->text(), QStringLiteral("421234X"));
        w->paginas->setCurrentIndex(1);
        w->editnombre->setText(nombre);
        // No birth date until the operator gives one, and so no age.
        QVERIFY(w->Dateedad->text().trimmed().isEmpty());
        QVERIFY(w->EditEdad->text().isEmpty());
        // a second money line through the pending window
        cuandoModal("orv::TFrmLineaPendiente", [&](QDialog *pd) {
            auto *l = static_cast<TFrmLineaPendiente *>(pd);
            l->DBLookCombo->setCurrentIndex(0);
            l->elegirVale(0);
            l->DBEditcan->setText(QStringLiteral("2"));
            l->actualizarVista();
            QTest::mouseClick(l->btncerrar, Qt::LeftButton);
        });
        QTest::mouseClick(w->btnmetalico, Qt::LeftButton);
        QCOMPARE(w->LineasMetalico.size(), 2);
        QTest::mouseClick(w->BtnAceptar, Qt::LeftButton);
        visto = true;
    });
    pg.arriba(0)->trigger();
    QVERIFY(visto);
    QCOMPARE(pg.barra.first(), QStringLiteral("Cuentas: 1"));
    QCOMPARE(pg.p->loginActual(), QStringLiteral("421234X"));
    const auto f = pg.p->servicio().leer(QStringLiteral("421234X"));
    QVERIFY(f);
    QCOMPARE(f->nombre, nombre);
    QCOMPARE(f->d.Credito, Money::fromUnits(15));
    QCOMPARE(f->d.Tipo, QStringLiteral("0"));
    QCOMPARE(f->d.Tarifa, QStringLiteral("Fija"));
    QCOMPARE(f->d.ID_Level, 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT contador FROM opciones")).toInt(), 42);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta = '421234X'")).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT importe FROM ticket")).toLongLong(), 150000LL);
    QVERIFY(db.scalar(QStringLiteral("SELECT fecha_nac FROM cuentas WHERE login = '421234X'")).isNull());

    // --- modify: the login stays, the credit button tops up at once ---
    visto = false;
    cuandoModal("orv::TFrmModusr", [&](QDialog *d) {
        auto *w = static_cast<TFrmModusr *>(d);
        QVERIFY(!w->EDITCUENTA->isEnabled());
        QCOMPARE(w->editnombre->text(), nombre);
        QCOMPARE(w->windowTitle(), QStringLiteral("Cuenta ") + nombre);
        QVERIFY(w->Dateedad->text().trimmed().isEmpty());
        // "Datos adicionales" holds two sub-pages; the picture shows only when asked, with
        // "Cambiar" beside "Añadir" and "Borrar".
        auto *sub = w->findChild<QTabWidget *>(QStringLiteral("PaginasDatos"));
        QVERIFY(sub);
        QCOMPARE(sub->count(), 2);
        QVERIFY(w->GroupFoto->isHidden() && w->Img->isHidden());
        QTest::mouseClick(w->btnfoto, Qt::LeftButton);
        QVERIFY(!w->GroupFoto->isHidden() && !w->Img->isHidden());
        QVERIFY(!w->btnmod->isHidden() && !w->btnadd->isHidden() && !w->btndel->isHidden());
        cuandoModal("orv::TFrmRecarga", [&](QDialog *rd) {
            auto *r = static_cast<TFrmRecarga *>(rd);
            QVERIFY(!r->btncerrar->isEnabled());
            QTest::keyClick(r, Qt::Key_F1);
            QVERIFY(r->btncerrar->isEnabled());
            // Enter walks description -> quantity -> price, pressing no button.
            r->DBEditdes->setFocus();
            QTest::keyClick(r->DBEditdes, Qt::Key_Return);
            QCOMPARE(r->focusWidget(), static_cast<QWidget *>(r->DBEditcan));
            QTest::keyClick(r->DBEditcan, Qt::Key_Return);
            QCOMPARE(r->focusWidget(), static_cast<QWidget *>(r->DBEditpre));
            QVERIFY(r->isVisible() && r->btncerrar->isEnabled());
            r->DBLookCombo->setCurrentIndex(0);
            r->elegirVale(0);
            QCOMPARE(r->Editsaldores->text(), Money::fromUnits(20).toString(2));
            QTest::keyClick(r, Qt::Key_F2);
            QVERIFY(r->BtnCobrar->isEnabled());
            QTest::mouseClick(r->BtnSalir, Qt::LeftButton);
        });
        QTest::mouseClick(w->btnmetalico, Qt::LeftButton);
        QCOMPARE(w->Editcredito->text(), Money::fromUnits(20).toCurrencyString());
        w->editnombre->clear();
        QTest::mouseClick(w->BtnAceptar, Qt::LeftButton);
        visto = true;
    });
    pg.arriba(1)->trigger();
    QVERIFY(visto);
    QCOMPARE(pg.p->servicio().leer(QStringLiteral("421234X"))->nombre, QString());
    QCOMPARE(pg.p->servicio().leer(QStringLiteral("421234X"))->d.Credito, Money::fromUnits(20));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 2);

    // --- the customer card: everything read-only, "Aceptar" only closes ---
    visto = false;
    cuandoModal("orv::TFrmModusr", [&](QDialog *d) {
        auto *w = static_cast<TFrmModusr *>(d);
        QCOMPARE(w->modo(), TFrmModusr::Modo::Ficha);
        // Without a name, the account is named by its login.
        QCOMPARE(w->windowTitle(), QStringLiteral("Cuenta 421234X"));
        QVERIFY(!w->editnombre->isEnabled());
        QVERIFY(!w->chk_cash->isEnabled());
        QVERIFY(w->btnmetalico->isHidden());
        QVERIFY(w->DBMemo->isReadOnly());
        QCOMPARE(w->EditPass1->text(), QStringLiteral("4567"));
        QTest::mouseClick(w->BtnAceptar, Qt::LeftButton);
        visto = true;
    });
    pg.abajo(0)->trigger();
    QVERIFY(visto);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 2);

    // --- a second new account with the login of the first is refused, nothing written ---
    visto = false;
    cuandoModal("orv::TFrmModusr", [&](QDialog *d) {
        auto *w = static_cast<TFrmModusr *>(d);
        w->EDITCUENTA->setText(QStringLiteral("421234x"));
        QVERIFY(!w->BtnAceptarClick());
        QCOMPARE(boxes_.last().text, QStringLiteral("cuentaexiste"));
        w->EDITCUENTA->setText(QStringLiteral("   "));
        QVERIFY(!w->BtnAceptarClick());
        QCOMPARE(boxes_.last().text, QStringLiteral("MensajeCuenta"));
        QTest::mouseClick(w->BtnCancelar, Qt::LeftButton);
        visto = true;
    });
    pg.arriba(0)->trigger();
    QVERIFY(visto);
    QCOMPARE(pg.p->servicio().contar(false), 1);

    // --- e-mail of the selected account without an address; delete ---
    pg.abajo(3)->trigger();
    QCOMPARE(boxes_.last().text, QStringLiteral("No hay ninguna dirección de correo."));
    pg.arriba(2)->trigger();
    QVERIFY2(boxes_.last().text.startsWith(QStringLiteral("¿Eliminar la cuenta?")), qPrintable(boxes_.last().text));
    QCOMPARE(pg.p->servicio().contar(false), 0);
    QCOMPARE(pg.barra.first(), QStringLiteral("Cuentas: 0"));
}

void TstCuentasVentanas::derechosYCodigos()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B60', 'Bono 1 hora', 20000, 60)"));
    db.exec(QStringLiteral("UPDATE opciones SET op3_1 = 1, cmb_2_val = 4, op3_2 = 2, pass_ini2 = 'clave    ', ini_time_cod = 'B60'"));
    operador(db, QStringLiteral("ANA"), true);
    operador(db, QStringLiteral("PEPE"), false);
    Pagina pg(db);
    pg.p->servicio().setDigitos([](int n) { return QString(n, QLatin1Char('7')); });

    // without the right the refusal is shown and no window opens
    pg.oper = QStringLiteral("PEPE");
    pg.p->JvTabCuentasTabSelected(1);
    QVERIFY(pg.p->grid()->isColumnHidden(1));
    QVERIFY(pg.abajo(0)->isVisible() == false);
    pg.arriba(0)->trigger();
    QCOMPARE(boxes_.size(), 1);
    QVERIFY(boxes_.last().text.contains(QStringLiteral("PEPE")));

    // the creation window: F1 draws the login, F2 writes the code with its ticket
    pg.oper = QStringLiteral("ANA");
    bool visto = false;
    cuandoModal("orv::Tfrmcodigostiempo", [&](QDialog *d) {
        auto *w = static_cast<Tfrmcodigostiempo *>(d);
        // Idle: only F1 and Esc act, and every field is empty.
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->isVisibleTo(w))
                QVERIFY2(b->isEnabled() == (b == w->btnnuevo || b == w->BtnSalir), qPrintable(b->objectName()));
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(w->DBLookCombo->currentIndex(), -1);
        QTest::keyClick(w, Qt::Key_F1);
        QCOMPARE(w->EditNcuenta->text(), QStringLiteral("17777"));
        QCOMPARE(w->EditNpassword->text(), QStringLiteral("CLAVE"));   // trimmed, in upper case
        QCOMPARE(w->DBLookCombo->currentText(), QStringLiteral("Bono 1 hora"));
        // a quantity of letters or of 1000 hours writes nothing
        w->DBEditcan->setText(QStringLiteral("abc"));
        QVERIFY(!w->btncerrarClick());
        w->DBEditcan->setText(QStringLiteral("1000"));
        QVERIFY(!w->btncerrarClick());
        QCOMPARE(boxes_.last().text, QStringLiteral("El crédito de tiempo supera las 500 horas."));
        w->DBEditcan->setText(QStringLiteral("2"));
        QTest::keyClick(w, Qt::Key_F2);
        QCOMPARE(w->creados().size(), 1);
        QCOMPARE(w->focusWidget(), w->btnnuevo);   // ready for the next code, F1 or Enter
        // then three more at once
        QTest::keyClick(w, Qt::Key_F1);
        w->EditCantidad->setText(QStringLiteral("3"));
        QVERIFY(w->btncerrarClick());
        QCOMPARE(w->creados().size(), 3);
        QTest::mouseClick(w->BtnSalir, Qt::LeftButton);
        visto = true;
    });
    pg.arriba(0)->trigger();
    QVERIFY(visto);
    QCOMPARE(pg.p->servicio().contar(true), 4);
    QCOMPARE(pg.barra.at(1), QStringLiteral("Códigos: 4"));
    QCOMPARE(pg.p->servicio().leer(QStringLiteral("17777"))->d.BonoTiempo, 7200);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 2);

    // the code search: the list filtered while typing, left unfiltered afterwards on the row chosen
    visto = false;
    cuandoModal("orv::TFrmbusq", [&](QDialog *d) {
        auto *w = static_cast<TFrmbusq *>(d);
        w->cmb_2->setCurrentIndex(0);
        QTest::keyClicks(w->Editfiltro, QStringLiteral("1"));
        QCOMPARE(pg.p->filas(), 1);
        QTest::mouseClick(w->BtnOK, Qt::LeftButton);
        visto = true;
    });
    pg.abajo(9)->trigger();
    QVERIFY(visto);
    QCOMPARE(pg.p->filas(), 4);
    QCOMPARE(pg.p->loginActual(), QStringLiteral("17777"));

    // the purge: spent codes; one of them in session blocks it all
    db.exec(QStringLiteral("UPDATE cuentas SET bonotiempo = 0 WHERE login LIKE '1%' OR login LIKE '3%'"));
    const QString enUso = QStringLiteral("17777");
    pg.cuentas.AnadirCuentaEnUso(enUso);
    auto purgar = [&](bool esperaCerrar) {
        bool v = false;
        cuandoModal("orv::TFrmCodigoscaducidad", [&](QDialog *d) {
            auto *w = static_cast<TFrmCodigoscaducidad *>(d);
            QCOMPARE(w->CmbEliminar->currentIndex(), -1);
            QVERIFY(!w->BtnOKClick());   // no criterion: stays open
            w->Check2->setChecked(true);
            QCOMPARE(w->BtnOKClick(), esperaCerrar);
            v = true;
        });
        pg.abajo(10)->trigger();
        QVERIFY(v);
    };
    purgar(true);
    QCOMPARE(pg.p->servicio().contar(true), 4);
    QVERIFY(boxes_.last().text.contains(enUso));
    pg.cuentas.QuitarCuentaEnUso(enUso);
    const qsizetype antes = boxes_.size();
    purgar(true);
    // No criterion is refused with a message; the purge is asked first, in the code's own words
    // where the window's file is missing.
    QCOMPARE(boxes_.size(), antes + 2);
    QCOMPARE(boxes_.at(antes).text, QStringLiteral("Elija qué códigos se eliminan."));
    QVERIFY2(boxes_.at(antes + 1).text.startsWith(QStringLiteral("Se eliminarán los códigos sin crédito de tiempo.\n\n")),
             qPrintable(boxes_.at(antes + 1).text));
    QCOMPARE(pg.p->servicio().contar(true), 2);
    QCOMPARE(pg.barra.at(1), QStringLiteral("Códigos: 2"));
}

// The form rows' labels take their text from the windows' language files like every other control.
void TstCuentasVentanas::rotulosEnIngles()
{
    QDir(home_.path()).mkpath(QStringLiteral("language"));
    const QStringList ventanas{"FrmModusr", "FrmLabelUsr", "FrmCodigosTiempo_m", "Frmcodigostiempo"};
    for (const QString &v : ventanas)
        QVERIFY(QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/") + v + QStringLiteral(".sil"),
                            home_.filePath(QStringLiteral("language/") + v + QStringLiteral(".sil"))));
    auto texto = [](QWidget &w, const char *nombre) {
        auto *l = w.findChild<QLabel *>(QString::fromLatin1(nombre));
        return l ? l->text() : QStringLiteral("(missing)");
    };
    TFrmModusr::Entorno env;
    env.idioma = 2;
    TFrmModusr editor(env);
    QCOMPARE(texto(editor, "LabelFechaNac"), QStringLiteral("Date of birth:"));
    QCOMPARE(texto(editor, "LabelObservaciones"), QStringLiteral("Notes:"));
    auto *paginas = editor.findChild<QWidget *>(QStringLiteral("TabDatos"))->parentWidget()->parentWidget();
    QCOMPARE(qobject_cast<QTabWidget *>(paginas)->tabText(1), QStringLiteral("Additional data"));
    TFrmCodigosTiempo_m codigo(FichaCuenta{}, {}, true, true, 2);
    QCOMPARE(texto(codigo, "LabelUltima"), QStringLiteral("Last visit:"));
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    TFrmLabelUsr etiquetas(t.db(), 2);
    QCOMPARE(texto(etiquetas, "Label2"), QStringLiteral("To user:"));
    for (const QString &v : ventanas)
        QFile::remove(home_.filePath(QStringLiteral("language/") + v + QStringLiteral(".sil")));
}

// A new account's money line of 100000 × 900000000000000 would overflow: refused with a message
// naming the limit, the line window kept open, and nothing out of range reaches a ticket.
void TstCuentasVentanas::lineaDeDineroFueraDeRango()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    operador(db, QStringLiteral("ANA"), true);
    Pagina pg(db);
    bool visto = false, abierta = false;
    cuandoModal("orv::TFrmModusr", [&](QDialog *d) {
        auto *w = static_cast<TFrmModusr *>(d);
        w->EDITCUENTA->setText(QStringLiteral("GRANDE"));
        w->chk_cash->click();   // money credit: its "Metálico" button shows
        w->cmbTarifa->setCurrentIndex(1);
        cuandoModal("orv::TFrmLineaPendiente", [&](QDialog *pd) {
            auto *l = static_cast<TFrmLineaPendiente *>(pd);
            l->DBEditdes->setText(QStringLiteral("Recarga libre"));
            for (const char *precio : {"900000000000000", "9000000000000000000000"}) {
                l->DBEditcan->setText(QStringLiteral("100000"));
                l->DBEditpre->setText(QString::fromLatin1(precio));
                l->actualizarVista();
                boxes_.clear();
                QTest::mouseClick(l->btncerrar, Qt::LeftButton);
                abierta = pd->isVisible() && boxes_.size() == 1
                          && boxes_.last().text.startsWith(QStringLiteral("El importe supera el máximo permitido"));
                if (!abierta)
                    break;
            }
            QTest::mouseClick(l->btncancelar, Qt::LeftButton);
        });
        QTest::mouseClick(w->btnmetalico, Qt::LeftButton);
        QCOMPARE(w->LineasMetalico.size(), 0);
        QTest::mouseClick(w->BtnAceptar, Qt::LeftButton);
        visto = true;
    });
    pg.arriba(0)->trigger();
    QVERIFY(visto);
    QVERIFY2(abierta, boxes_.isEmpty() ? "no message" : qPrintable(boxes_.last().text));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 0);
    QVERIFY(pg.p->servicio().leer(QStringLiteral("GRANDE"))->d.Credito >= Money());
}

// Another program holds the database's write lock while the operator saves a new account: the
// console's thread (the one that meters the stations) is held only for the short wait, the
// operator reads that the database is busy and nothing was done, and the next OK saves it once.
void TstCuentasVentanas::nuevaCuentaConBaseBloqueada()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    operador(db, QStringLiteral("ANA"), true);
    // The waits the console's login gives its connection.
    ajustarEsperas(db, Program::Console);
    Pagina pg(db);
    auto otra = t.connect();
    otra->begin();
    otra->exec(QStringLiteral("UPDATE contador SET num_ticket = num_ticket"));
    if (t.engine() == DbEngine::PostgreSQL)
        otra->exec(QStringLiteral("LOCK TABLE cuentas IN EXCLUSIVE MODE"));

    // The main thread's rhythm meanwhile: a timer stands for the station timers.
    QElapsedTimer reloj;
    qint64 ultimo = 0, hueco = 0;
    QTimer latido;
    latido.setInterval(20);
    QObject::connect(&latido, &QTimer::timeout, [&] {
        hueco = std::max(hueco, reloj.elapsed() - ultimo);
        ultimo = reloj.elapsed();
    });
    int aceptados = 0;
    const auto nueva = [&] {
        cuandoModal("orv::TFrmModusr", [&](QDialog *d) {
            auto *w = static_cast<TFrmModusr *>(d);
            w->EDITCUENTA->setText(QStringLiteral("BLOQ1"));
            w->EditPass1->setText(QStringLiteral("b1"));
            w->Editpass2->setText(QStringLiteral("b1"));
            QTest::mouseClick(w->BtnAceptar, Qt::LeftButton);
            ++aceptados;
        });
        pg.arriba(0)->trigger();
    };
    // The new account under the lock (SQLite refuses already the login number the editor draws;
    // PostgreSQL the save).
    reloj.start();
    latido.start();
    nueva();
    latido.stop();
    QVERIFY2(hueco < 1000, qPrintable(QString::number(hueco)));
    QCOMPARE(boxes_.size(), 1);
    QVERIFY2(boxes_.at(0).text.startsWith(QStringLiteral("La base de datos está ocupada por otro programa")),
             qPrintable(boxes_.at(0).text));
    otra->rollback();
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE login = 'BLOQ1'")).toInt(), 0);
    // Done again once the lock is gone: saved once.
    boxes_.clear();
    aceptados = 0;
    nueva();
    QCOMPARE(aceptados, 1);
    QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.isEmpty() ? QString() : boxes_.at(0).text));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE login = 'BLOQ1'")).toInt(), 1);
}

QTEST_MAIN(TstCuentasVentanas)
#include "tst_cuentas_ventanas.moc"
