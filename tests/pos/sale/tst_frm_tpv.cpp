// The sale window as the program builds it, driven through its controls and keys: start with the
// login, a sale by code and by the buttons, the change dialog, the receipt printed to a file, a
// refused right.
#include <QClipboard>
#include <QtTest>
#include "common/CajaInesperada.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include "PosFixture.h"
#include "VentanaTPV.h"
#include "common/QtTexts.h"
#include "common/TestDb.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/change/ui/TTrayBtn.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

namespace {

using postest::Ventana;
using postest::abrir;

} // namespace

class TstFrmTPV : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { postest::prepararCasa(home_.path()); }
    void ventaPorCodigoYBotones_data() { orvtest::addEngineRows(); }
    void ventaPorCodigoYBotones();
    void preciosConMasDeDosDecimales_data() { orvtest::addEngineRows(); }
    void preciosConMasDeDosDecimales();
    void cantidadesConTodasSusCifras();
    void importeFueraDeRango();
    void descripcionComoSeGuarda_data() { orvtest::addEngineRows(); }
    void descripcionComoSeGuarda();
    void sinDerechoNoArranca();
    void salirConVentaAbierta();
    void textosDeQtSiguenElIdioma_data() { orvtest::addEngineRows(); }
    void textosDeQtSiguenElIdioma();
    void codigoSoloConTeclas();
    void ayudaYFlechas();
    void idiomaDeLaSalaEnTodaLaVenta_data() { orvtest::addEngineRows(); }
    void idiomaDeLaSalaEnTodaLaVenta();

private:
    QTemporaryDir home_;
};

void TstFrmTPV::ventaPorCodigoYBotones()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    const QString recibo = home_.filePath(QStringLiteral("recibo-%1.out").arg(int(engine)));
    t.db().exec("UPDATE opciones SET impresoratick_tpv = ?, texto_tick = ?, texto_final = ?",
                {recibo, "CIBER TEST", "GRACIAS"});
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    auto *grid = v.w<QTableWidget>("StringGrid");
    QVERIFY(!v.w<QToolButton>("BtnF2")->isEnabled());

    // F1, then 3 "*" and the article button A1 of all articles (by DES: Agua, Bocata, Cafe).
    v.tecla(Qt::Key_F1);
    QVERIFY(v.w<QToolButton>("BtnF2")->isEnabled());
    QCOMPARE(v.w<QLabel>("Labelfactor")->text(), QStringLiteral("1,00 X"));
    v.tecla(Qt::Key_3);
    v.tecla(Qt::Key_Asterisk, Qt::KeypadModifier);
    v.w<QPushButton>("A2")->click();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("BOCADILLO"));

    // The code panel: a barcode, Enter, quantity 2, F10.
    v.w<QToolButton>("Btn_Codebar")->click();
    auto *edit1 = v.w<QLineEdit>("Edit1");
    edit1->setFocus();
    QTest::keyClicks(edit1, QStringLiteral("8400000000017"));
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(v.w<QLineEdit>("DBEdit5")->text(), QStringLiteral("Bocadillo"));
    auto *cant = v.w<QLineEdit>("DBEdit4");
    cant->setText(QStringLiteral("2"));
    v.tecla(Qt::Key_F10);
    QCOMPARE(grid->rowCount(), 2);
    // A free line without description is refused with a message.
    QTest::keyClicks(edit1, QStringLiteral("NADA"));
    QTest::keyClick(edit1, Qt::Key_Return);
    v.tecla(Qt::Key_F10);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(v.mensajes.size(), 1);
    v.w<QLineEdit>("DBEdit5")->setText(QStringLiteral("Fotocopia"));
    v.w<QLineEdit>("DBEdit4")->setText(QStringLiteral("abc"));
    v.tecla(Qt::Key_F10);
    QCOMPARE(grid->rowCount(), 2);   // letters in the quantity: refused
    QCOMPARE(v.mensajes.size(), 2);
    v.w<QLineEdit>("DBEdit4")->setText(QStringLiteral("4"));
    v.w<QLineEdit>("DBEdit6")->setText(QStringLiteral("0.10"));
    v.tecla(Qt::Key_F10);
    QCOMPARE(grid->rowCount(), 3);
    QVERIFY(v.w<QLabel>("LabelBottom")->text().startsWith(QStringLiteral("Total ticket : ")));

    // F2: the change dialog shows the total; its print button prints the receipt.
    QTimer::singleShot(50, [&v] {
        auto *dlg = v.frm->cambio();
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->display()->lines().value(0), QStringLiteral("Total Ticket:"));
        for (auto *b : dlg->findChildren<QPushButton *>())
            if (b->objectName() == QLatin1String("BtnImprimir"))
                b->click();
        dlg->reject();
    });
    v.tecla(Qt::Key_F2);
    QVERIFY(!v.w<QToolButton>("BtnF2")->isEnabled());
    QCOMPARE(grid->rowCount(), 3);   // the lines stay on screen
    TicketService s(t.db());
    const auto ticket = s.BuscarTicket(QStringLiteral("1"));
    QVERIFY(ticket);
    QCOMPARE(ticket->importe, Money::fromDouble(3 * 4.00 + 2 * 4.00 + 0.40));
    QCOMPARE(s.LineasTicket(ticket->idTick).size(), 3);
    QCOMPARE(postest::stock(t.db(), 2), 15.0);
    QVERIFY(v.w<QLabel>("LabelTop2")->text().startsWith(QStringLiteral("Ticket : 1   ")));
    QFile f(recibo);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(v.mensajes.join('\n')));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("CIBER TEST\n"));
    QVERIFY(bytes.contains("Fotocopia"));
    QVERIFY(bytes.contains("GRACIAS"));
    QCOMPARE(t.db().scalar("SELECT entregado FROM udart_tpv").toLongLong(), 0);   // zeroed on close

    // ORV_SCREENSHOT=<file>: the window as the operator sees it after the sale.
    if (qEnvironmentVariableIsSet("ORV_SCREENSHOT") && engine == DbEngine::SQLite)
        v.frm->grab().save(qEnvironmentVariable("ORV_SCREENSHOT"));
    // Esc ends the program when no sale is open. (Without a window manager the offscreen platform
    // may leave the keyboard focus on the closed change dialog: the window is made active first,
    // as the desktop does when a dialog closes.)
    QApplication::setActiveWindow(v.frm.get());
    v.tecla(Qt::Key_Escape);
    QVERIFY(!v.frm->isVisible());
}

// The code panel with the keyboard alone: code, Enter, quantity, Enter, Enter adds; F9 opens the
// search with the typing in its filter, Enter takes the article; a free line asks for its price.
void TstFrmTPV::codigoSoloConTeclas()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    auto *grid = v.w<QTableWidget>("StringGrid");
    auto *edit1 = v.w<QLineEdit>("Edit1");
    auto *boton = v.w<QPushButton>("Btn_linea");
    v.tecla(Qt::Key_F1);
    v.tecla(Qt::Key_F5);   // buttons -> code panel
    QCOMPARE(QApplication::focusWidget(), edit1);
    const auto escribir = [&v](const QString &s) {
        for (const QChar ch : s)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    };
    escribir(QStringLiteral("B2"));
    v.tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), v.w<QLineEdit>("DBEdit4"));
    escribir(QStringLiteral("3"));
    v.tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(boton));
    v.tecla(Qt::Key_Return);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("BOCADILLO"));
    QCOMPARE(QApplication::focusWidget(), edit1);
    QVERIFY(edit1->text().isEmpty());

    // F9: the search opens typing in its filter; Down moves along the list, Enter takes the row.
    QString enFoco;
    postest::alAparecer([&](QWidget *d) {
        auto *filtro = d->findChild<QLineEdit *>(QStringLiteral("Editfiltro"));
        d->activateWindow();
        QApplication::setActiveWindow(d);
        enFoco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QTest::keyClick(filtro, Qt::Key_Down);   // from Agua to Bocadillo (by code)
        QTest::keyClick(filtro, Qt::Key_Return);
    });
    v.tecla(Qt::Key_F9);
    QApplication::setActiveWindow(v.frm.get());   // as the desktop does when the dialog closes
    QCOMPARE(enFoco, QStringLiteral("Editfiltro"));
    QCOMPARE(edit1->text(), QStringLiteral("B2"));
    QCOMPARE(QApplication::focusWidget(), v.w<QLineEdit>("DBEdit4"));
    v.tecla(Qt::Key_Return);
    v.tecla(Qt::Key_Return);
    QCOMPARE(grid->rowCount(), 2);

    // A free line: the description, Enter, quantity, Enter stops at the empty price.
    escribir(QStringLiteral("ZZ"));
    v.tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edit1);   // unknown code: the free line is typed by hand
    v.w<QLineEdit>("DBEdit5")->setFocus();
    escribir(QStringLiteral("Fotocopia"));
    v.tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), v.w<QLineEdit>("DBEdit4"));
    v.tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), v.w<QLineEdit>("DBEdit6"));
    escribir(QStringLiteral("0,10"));
    v.tecla(Qt::Key_Return);
    v.tecla(Qt::Key_Return);
    QCOMPARE(grid->rowCount(), 3);
    QVERIFY(v.mensajes.isEmpty());
    v.tecla(Qt::Key_F3);
}

// The help button says plainly that no help is installed; the picture panel's arrows show a
// picture while they can be used and none while they cannot.
void TstFrmTPV::ayudaYFlechas()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    for (int i = 0; i < 30; ++i)
        t.db().exec("INSERT INTO articulos (codigo, barcode, articulo, des, precio, idtax, stock, id_fam, img) "
                    "VALUES (?, '', ?, ?, 100, 1, 1, 1, '')",
                    {QStringLiteral("Z%1").arg(i), QStringLiteral("Art %1").arg(i), QStringLiteral("Art %1").arg(i)});
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    QTest::mouseClick(v.w<TTrayBtn>("TrayBtn1"), Qt::LeftButton);
    QCOMPARE(v.mensajes, QStringList{QStringLiteral("No hay ayuda instalada: falta help/qv_2008_help.chm en la carpeta de los programas.")});
    v.w<QToolButton>("Btn_Imagenes")->click();
    auto *arriba = v.w<QToolButton>("IA_UP");
    auto *abajo = v.w<QToolButton>("IA_DOWN");
    QVERIFY(!arriba->isEnabled() && arriba->icon().isNull());
    QVERIFY(abajo->isEnabled() && !abajo->icon().isNull());
    abajo->click();
    QVERIFY(arriba->isEnabled() && !arriba->icon().isNull());
    QVERIFY(!abajo->isEnabled() && abajo->icon().isNull());
    if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
        v.frm->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/tpv-imagenes.png"));
    // The arrow keys page the panel shown: left back, right on.
    v.tecla(Qt::Key_Left);
    QVERIFY(abajo->isEnabled());
    v.tecla(Qt::Key_Right);
    QVERIFY(!abajo->isEnabled());

    // The on-screen keypad: "2 /" chooses the first family (Bebidas), "1 Enter" its first article.
    v.w<QToolButton>("Btn_buttons")->click();
    v.tecla(Qt::Key_F1);
    for (const char *tecla : {"T2", "T_barra", "T1", "T_Intro"})
        v.w<QPushButton>(tecla)->click();
    auto *grid = v.w<QTableWidget>("StringGrid");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("AGUA"));
    QCOMPARE(v.w<QPushButton>("F2")->text(), QStringLiteral("2/\nBebidas"));
}

// The free line's description takes what a ticket line keeps, and no control character: what
// the operator typed is what is stored and printed.
void TstFrmTPV::descripcionComoSeGuarda()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    v.tecla(Qt::Key_F1);
    v.w<QToolButton>("Btn_Codebar")->click();
    auto *edit1 = v.w<QLineEdit>("Edit1");
    edit1->setFocus();
    QTest::keyClicks(edit1, QStringLiteral("NADA"));
    QTest::keyClick(edit1, Qt::Key_Return);
    auto *des = v.w<QLineEdit>("DBEdit5");
    des->clear();
    des->setFocus();
    // A printer code inserted (as a paste inserts) is refused whole.
    des->insert(QStringLiteral("Foto") + QChar(0x1B) + QStringLiteral("p") + QChar(0) + QStringLiteral("copia"));
    QCOMPARE(des->text(), QString());
    QTest::keyClicks(des, QStringLiteral("Encuadernacionesplastificadas"));
    QCOMPARE(des->text(), QStringLiteral("Encuadernacionesplas"));
    v.w<QLineEdit>("DBEdit4")->setText(QStringLiteral("1"));
    v.w<QLineEdit>("DBEdit6")->setText(QStringLiteral("0.10"));
    v.tecla(Qt::Key_F10);
    QCOMPARE(v.w<QTableWidget>("StringGrid")->rowCount(), 1);
    QCOMPARE(v.w<QTableWidget>("StringGrid")->item(0, 0)->text().toUpper(), QStringLiteral("ENCUADERNACIONESPLAS"));
    v.cerrarCambioAlAparecer();
    v.tecla(Qt::Key_F2);
    TicketService s(t.db());
    const auto ticket = s.BuscarTicket(QStringLiteral("1"));
    QVERIFY2(ticket, qPrintable(v.mensajes.join('\n')));
    const auto lineas = s.LineasTicket(ticket->idTick);
    QCOMPARE(lineas.size(), 1);
    QCOMPARE(lineas.at(0).articulo.toUpper(), QStringLiteral("ENCUADERNACIONESPLAS"));
}




// Prices of three and four decimals keep them from the article to the ticket line on every path:
// a button, the code box by code and by barcode, and the F9 search (with a keypad factor of three
// decimals kept in the quantity box).
void TstFrmTPV::preciosConMasDeDosDecimales()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    // After Agua, Bocata and Cafe by short name: buttons A4 and A5.
    t.db().exec("INSERT INTO articulos (codigo, barcode, articulo, des, precio, idtax, stock, id_fam, img) "
                "VALUES ('D3', '8400000000024', 'Dulce', 'Dulce', ?, 1, 1000, 1, ''), "
                "('E4', '8400000000031', 'Empanada', 'Empanada', ?, 1, 1000, 2, '')",
                {Dialect::moneyValue(Money::fromRaw(350)), Dialect::moneyValue(Money::fromRaw(12345))});
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    auto *edit1 = v.w<QLineEdit>("Edit1");
    auto *cant = v.w<QLineEdit>("DBEdit4");
    auto porCodigo = [&](const QString &codigo, const QString &cantidad) {
        edit1->clear();
        edit1->setFocus();
        QTest::keyClicks(edit1, codigo);
        QTest::keyClick(edit1, Qt::Key_Return);
        cant->selectAll();
        QTest::keyClicks(cant, cantidad);
        v.tecla(Qt::Key_F10);
    };
    v.tecla(Qt::Key_F1);
    // Button: 100 * Dulce; 3 * Empanada.
    for (const char *k : {"1", "0", "0"})
        v.tecla(Qt::Key(Qt::Key_0 + (k[0] - '0')));
    v.tecla(Qt::Key_Asterisk, Qt::KeypadModifier);
    v.w<QPushButton>("A4")->click();
    v.tecla(Qt::Key_3);
    v.tecla(Qt::Key_Asterisk, Qt::KeypadModifier);
    v.w<QPushButton>("A5")->click();
    // The code box: by code and by barcode.
    v.w<QToolButton>("Btn_Codebar")->click();
    porCodigo(QStringLiteral("D3"), QStringLiteral("100"));
    QCOMPARE(v.w<QLineEdit>("DBEdit6")->text(), QString());   // emptied after the line
    porCodigo(QStringLiteral("8400000000031"), QStringLiteral("3"));
    // F9: the search dialog, filtered to Dulce and accepted.
    postest::alAparecer([](QWidget *d) {
        postest::hijo<QLineEdit>(d, "Editfiltro")->setText(QStringLiteral("D3"));
        postest::hijo<QPushButton>(d, "BtnOK")->click();
    });
    // With a keypad factor of 0.125 the quantity box gets all its digits, as the factor shows.
    v.tecla(Qt::Key_F5);   // the pictures, then the buttons, where the keypad sets the factor
    v.tecla(Qt::Key_F5);
    for (const char *k : {"T0", "T_punto", "T1", "T2", "T5", "T_por"})
        QTest::mouseClick(v.w<QPushButton>(k), Qt::LeftButton);
    v.tecla(Qt::Key_F5);   // back to the code box
    v.tecla(Qt::Key_F9);
    QCOMPARE(v.w<QLineEdit>("DBEdit6")->text(), QLocale().toString(0.035, 'f', 3));
    QCOMPARE(cant->text(), QLocale().toString(0.125, 'f', 3));
    cant->setText(QStringLiteral("100"));
    v.tecla(Qt::Key_F10);
    QCOMPARE(v.w<QTableWidget>("StringGrid")->rowCount(), 5);
    v.cerrarCambioAlAparecer();
    v.tecla(Qt::Key_F2);

    TicketService s(t.db());
    const auto ticket = s.BuscarTicket(QStringLiteral("1"));
    QVERIFY(ticket);
    const QList<LineaLeida> lineas = s.LineasTicket(ticket->idTick);
    QCOMPARE(lineas.size(), 5);
    const struct { const char *via; qint64 precio, importe; } esperado[] = {
        {"button", 350, 35000}, {"button", 12345, 37035}, {"code", 350, 35000}, {"barcode", 12345, 37035}, {"F9", 350, 35000},
    };
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(lineas.at(i).precio.raw() == esperado[i].precio, esperado[i].via);
        QVERIFY2(lineas.at(i).importe.raw() == esperado[i].importe,
                 qPrintable(QStringLiteral("%1: %2 x %3 = %4").arg(QString::fromLatin1(esperado[i].via)).arg(lineas.at(i).cant)
                                .arg(lineas.at(i).precio.toString(4, QLocale::c()), lineas.at(i).importe.toString(4, QLocale::c()))));
    }
    QCOMPARE(ticket->importe, Money::fromRaw(3 * 35000 + 2 * 37035));
    QCOMPARE(lineas.at(3).idArt, 5);   // the barcode's article, for the stock
    QCOMPARE(postest::stock(t.db(), 4), 1000.0 - 300);
}

// The line grid shows each quantity as stored: a keypad factor of 0.125 taken by F9, a plain button
// press and a factor of 2.5, with no digit lost or padded.
void TstFrmTPV::cantidadesConTodasSusCifras()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    auto *grid = v.w<QTableWidget>("StringGrid");
    const auto factor = [&v](std::initializer_list<Qt::Key> teclas) {
        for (Qt::Key k : teclas)
            v.tecla(k);
        v.tecla(Qt::Key_Asterisk, Qt::KeypadModifier);
    };
    v.tecla(Qt::Key_F1);
    factor({Qt::Key_0, Qt::Key_Period, Qt::Key_1, Qt::Key_2, Qt::Key_5});
    v.tecla(Qt::Key_F5);   // the code panel
    postest::alAparecer([](QWidget *d) {
        postest::hijo<QLineEdit>(d, "Editfiltro")->setText(QStringLiteral("A1"));
        postest::hijo<QPushButton>(d, "BtnOK")->click();
    });
    v.tecla(Qt::Key_F9);
    QApplication::setActiveWindow(v.frm.get());
    QCOMPARE(v.w<QLineEdit>("DBEdit4")->text(), QLocale().toString(0.125, 'f', 3));
    v.tecla(Qt::Key_F10);
    QCOMPARE(grid->rowCount(), 1);
    v.tecla(Qt::Key_F5);   // the pictures, then the buttons
    v.tecla(Qt::Key_F5);
    v.w<QPushButton>("A1")->click();
    factor({Qt::Key_2, Qt::Key_Period, Qt::Key_5});
    v.w<QPushButton>("A1")->click();
    QCOMPARE(grid->rowCount(), 3);
    const QLocale l;
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("0") + l.decimalPoint() + QStringLiteral("125"));
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("1"));
    QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("2") + l.decimalPoint() + QStringLiteral("5"));
    v.tecla(Qt::Key_F3);
}


// A price or line beyond what a typed amount may be is refused with a message naming the limit,
// and nothing reaches the sale.
void TstFrmTPV::importeFueraDeRango()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    v.tecla(Qt::Key_F1);
    v.w<QToolButton>("Btn_Codebar")->click();
    const struct { const char *cant, *precio; } casos[] = {
        {"1", "900000000000000"},            // the price alone
        {"100000", "900000000000000"},       // quantity times price past the limit
        {"100000", "101"},                   // a line beyond the limit from two sane fields
    };
    for (const auto &c : casos) {
        v.mensajes.clear();
        v.w<QLineEdit>("DBEdit5")->setText(QStringLiteral("Fotocopia"));
        v.w<QLineEdit>("DBEdit4")->setText(QString::fromLatin1(c.cant));
        v.w<QLineEdit>("DBEdit6")->setText(QString::fromLatin1(c.precio));
        v.tecla(Qt::Key_F10);
        QCOMPARE(v.w<QTableWidget>("StringGrid")->rowCount(), 0);
        QCOMPARE(v.mensajes.size(), 1);
        QVERIFY2(v.mensajes.at(0).contains(Money::typedLimit().toString(2, QLocale())), qPrintable(v.mensajes.at(0)));
    }
    v.tecla(Qt::Key_F3);
}

void TstFrmTPV::sinDerechoNoArranca()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    t.db().exec("UPDATE operadores SET accesotpv = 0 WHERE nombre = 'ana'");
    Ventana v(abrir(t), QStringLiteral("ANA"));   // the row is found ignoring case
    QVERIFY(!v.arrancar());
    QCOMPARE(v.mensajes.size(), 1);
    QVERIFY(v.mensajes.at(0).startsWith(QStringLiteral("ANA:\n\n")));
}

void TstFrmTPV::salirConVentaAbierta()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    Ventana v(abrir(t));
    QVERIFY(v.arrancar());
    v.tecla(Qt::Key_F1);
    v.tecla(Qt::Key_Escape);
    QVERIFY(v.frm->isVisible());
    QVERIFY(!v.frm->close());
    v.tecla(Qt::Key_F3);
    QVERIFY(v.frm->close());
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM ticket").toInt(), 0);
}


// Qt's own buttons, the dates and the money follow the venue's language: the one config.ini
// remembers while the window is made, the options' one once logged in (whatever LANG says).
void TstFrmTPV::textosDeQtSiguenElIdioma()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    QLocale::setDefault(QLocale::c());
    IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
    t.db().exec("UPDATE opciones SET idioma = 1");
    {
        Ventana v(abrir(t));
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::spanish());
        QVERIFY(v.arrancar());
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::english());
        QCOMPARE(v.frm->locale().currencySymbol(), QStringLiteral("€"));
        QCOMPARE(IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language")), 2);
    }
    t.db().exec("UPDATE opciones SET idioma = 0");
    {
        Ventana v(abrir(t));
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::english());
        QVERIFY(v.arrancar());
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::spanish());
        QCOMPARE(v.frm->locale().name(), QStringLiteral("es_ES"));
    }
}

// The venue's language, chosen in the options, differs from the one config.ini started with: the
// parts that keep a locale of their own (the sale, the change dialog, the ticket browser) follow
// the switch like the window does.
void TstFrmTPV::idiomaDeLaSalaEnTodaLaVenta()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    const struct { int ini, opcion; const char *factor, *importe, *titulo; } casos[] = {
        {1, 1, "1.50 X", "€6.00", "AMOUNT"},
        {2, 0, "1,50 X", "6,00\u00A0€", "IMPORTE"},
    };
    for (const auto &c : casos) {
        IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), c.ini);
        t.db().exec("UPDATE opciones SET idioma = ?", {c.opcion});
        Ventana v(abrir(t));
        QVERIFY(v.arrancar());
        QCOMPARE(v.idiomaLogin, c.opcion + 1);   // the operator's login asked later speaks it too
        // 1.5 typed on the keypad with its decimal key, then "*" and the Bocadillo button.
        v.tecla(Qt::Key_F1);
        v.w<QPushButton>("T1")->click();
        v.w<QPushButton>("T_punto")->click();
        v.w<QPushButton>("T5")->click();
        v.w<QPushButton>("T_por")->click();
        QCOMPARE(v.w<QLabel>("Labelfactor")->text(), QString::fromUtf8(c.factor));
        v.w<QPushButton>("A2")->click();
        QCOMPARE(v.w<QLabel>("LabelBottom")->text(), QStringLiteral("Total ticket : ") + QString::fromUtf8(c.importe));
        QStringList pantalla;
        QTimer::singleShot(50, [&] {
            if (auto *dlg = v.frm->cambio()) {
                pantalla = dlg->display()->lines();
                dlg->reject();
            }
        });
        v.tecla(Qt::Key_F2);
        QVERIFY2(pantalla.join(u'|').contains(QString::fromUtf8(c.importe)), qPrintable(pantalla.join(u'|')));
        QApplication::setActiveWindow(v.frm.get());
        v.tecla(Qt::Key_F6);
        auto *modelo = v.w<QTableView>("DBGrid")->model();
        QVERIFY(modelo->rowCount() > 0);
        QCOMPARE(modelo->data(modelo->index(modelo->rowCount() - 1, 3)).toString(), QString::fromUtf8(c.importe));
        QCOMPARE(modelo->headerData(3, Qt::Horizontal).toString(), QString::fromLatin1(c.titulo));
    }
}

QTEST_MAIN(TstFrmTPV)
#include "tst_frm_tpv.moc"
