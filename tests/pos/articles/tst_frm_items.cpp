// The article windows through their controls: a new article with its duplicate checks, a stock
// change from the dialog, a bulk stock change on the selection; and from the sale window, the
// family buttons follow the families as they are after the articles window closes.
#include <QtTest>
#include <QApplication>
#include <QTableWidget>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QTableView>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include "../sale/PosFixture.h"
#include "common/TestDb.h"
#include "common/CajaInesperada.h"
#include "common/DialogosModales.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "pos/labels/ui/TFrmBarCode.h"
#include "pos/articles/ui/TFrmItems.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "shared/db/Database.h"

using namespace orv;

using postest::alAparecer;
using postest::hijo;

// The sale window's start as the program's, logged in as ADMIN on that database.
ConexionTPV conexion(std::shared_ptr<Database> db)
{
    ConexionTPV c;
    c.login = [](bool) { return true; };
    c.operador = [] { return QStringLiteral("ADMIN"); };
    c.database = [db] { return db; };
    return c;
}

class TstFrmItems : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        mensajes_.clear();
        MessageBox::setHook([this](const MessageBox::Request &r) {
            mensajes_ << r.text;
            return MessageBox::Answer::Yes;
        });
    }
    void cleanup()
    {
        orvtest::sinCajasSinMirar(mensajes_);
        MessageBox::setHook({});
    }
    void altaModificacionYStock();
    void textosComoSeGuardan();
    void botonesTrasMantenimiento();
    void ordenYRegistro();
    void paginasTrasBorrar_data() { orvtest::addEngineRows(); }
    void paginasTrasBorrar();
    void busqueda();
    void imagenes_data() { orvtest::addEngineRows(); }
    void imagenes();
    void ventanasConSuPropioIdioma();

private:
    orvtest::CajasVistas<QString> mensajes_;
};

void TstFrmItems::altaModificacionYStock()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    ArticulosStore store(t.db(), QStringLiteral("ana"));
    TFrmItems w(store, [](int) { return true; }, [](const QString &) { return true; });
    w.show();
    auto *grid = hijo<QTableView>(&w, "DBGrid_articulos");
    QCOMPARE(grid->model()->rowCount(), 3);

    // A new article whose code exists: refused, the dialog stays; a new code goes in.
    alAparecer([this](QWidget *d) {
        hijo<QLineEdit>(d, "EditCodigo")->setText(QStringLiteral("A1"));
        hijo<QLineEdit>(d, "EditArticulo")->setText(QStringLiteral("Zumo"));
        hijo<QLineEdit>(d, "EditDes")->setText(QStringLiteral("Zumo"));
        hijo<QLineEdit>(d, "DBPrecio")->setText(QStringLiteral("1.75"));
        hijo<QLineEdit>(d, "DBStock")->setText(QStringLiteral("12"));
        hijo<QPushButton>(d, "BtnOK")->click();
        QVERIFY(d->isVisible());
        QCOMPARE(mensajes_.size(), 1);
        hijo<QLineEdit>(d, "EditCodigo")->setText(QStringLiteral("Z'1"));
        hijo<QPushButton>(d, "BtnOK")->click();
    });
    w.BtnAddClick();
    QCOMPARE(grid->model()->rowCount(), 4);
    const int id = t.db().scalar("SELECT id FROM articulos WHERE codigo = ?", {"Z'1"}).toInt();
    QVERIFY(id > 0);
    QCOMPARE(Catalogo(t.db()).porId(id)->precio, Money::fromDouble(1.75));
    QCOMPARE(t.db().scalar("SELECT stock_mov FROM movtpv WHERE id_art = ?", {id}).toDouble(), 12.0);

    // Modify the first row (A1, stock 10) to 8: one movement of -2.
    grid->selectRow(0);
    alAparecer([](QWidget *d) {
        QVERIFY(!hijo<QLineEdit>(d, "EditCodigo")->isEnabled());
        hijo<QLineEdit>(d, "DBStock")->setText(QStringLiteral("8"));
        hijo<QPushButton>(d, "BtnOK")->click();
    });
    w.BtnModClick();
    QCOMPARE(postest::stock(t.db(), 1), 8.0);
    QCOMPARE(t.db().scalar("SELECT stock_mov FROM movtpv WHERE id_art = 1").toDouble(), -2.0);

    // Bulk: -0.125 typed (with "." for the separator) on two selected rows, every decimal kept.
    grid->clearSelection();
    grid->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->selectRow(1);
    grid->selectRow(2);
    const double antes = t.db().scalar("SELECT SUM(stock) FROM articulos").toDouble();
    QString mostrado;
    alAparecer([&mostrado](QWidget *d) {
        QCOMPARE(d->objectName(), QStringLiteral("FrmStockArt"));
        hijo<QRadioButton>(d, "Radio0")->click();
        auto *spin = hijo<QDoubleSpinBox>(d, "Spin");
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("-0.125"));
        mostrado = spin->text();
        for (auto *b : d->findChildren<QPushButton *>())
            if (b->text().contains(QLatin1String("OK"), Qt::CaseInsensitive))
                b->click();
    });
    w.BtnEditarStocksClick();
    QCOMPARE(mostrado, QStringLiteral("-0") + QLocale().decimalPoint() + QStringLiteral("125"));
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM movtpv WHERE stock_mov = -0.125").toInt(), 2);
    QCOMPARE(t.db().scalar("SELECT SUM(stock) FROM articulos").toDouble(), antes - 0.25);
}

// An article's texts are stored as the operator typed them, whole, never cut after the fact (an
// existing name longer than its edit shows stays whole when the stock changes), and no printer
// code gets into them.
void TstFrmItems::textosComoSeGuardan()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    const QString largo = QStringLiteral("Agua mineral sin gas");   // 20: what the column keeps
    t.db().exec("UPDATE articulos SET articulo = ? WHERE id = 1", {largo});
    ArticulosStore store(t.db(), QStringLiteral("ana"));
    TFrmItems w(store, [](int) { return true; }, [](const QString &) { return true; });
    w.show();
    auto *grid = hijo<QTableView>(&w, "DBGrid_articulos");
    int fila = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == QLatin1String("A1"))
            fila = r;
    QVERIFY(fila >= 0);
    grid->selectRow(fila);
    alAparecer([](QWidget *d) {
        auto *des = hijo<QLineEdit>(d, "EditDes");
        des->setFocus();
        des->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("Ag") + QChar(0x1B) + QStringLiteral("p") + QChar(0) + QStringLiteral("ua"));
        QTest::keyClick(des, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!des->text().contains(QChar(0x1B)));
        hijo<QLineEdit>(d, "DBStock")->setText(QStringLiteral("9"));
        hijo<QPushButton>(d, "BtnOK")->click();
    });
    w.BtnModClick();
    QCOMPARE(postest::stock(t.db(), 1), 9.0);
    QCOMPARE(t.db().scalar("SELECT articulo FROM articulos WHERE id = 1").toString(), largo);
    QVERIFY(!t.db().scalar("SELECT des FROM articulos WHERE id = 1").toString().contains(QChar(0x1B)));
}

void TstFrmItems::botonesTrasMantenimiento()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    std::shared_ptr<Database> db(t.connect().release());
    TFrmTPV frm(conexion(db));
    QSignalSpy spy(&frm, &TFrmTPV::startFinished);
    frm.show();
    QVERIFY(spy.wait(5000));
    auto *f2 = frm.findChild<QPushButton *>(QStringLiteral("F2"));
    QVERIFY(f2->text().contains(QLatin1String("Bebidas")));
    // While the articles window is open, a family is added before "Bebidas".
    alAparecer([&](QWidget *d) {
        QCOMPARE(d->objectName(), QStringLiteral("FrmItems"));
        t.db().exec("INSERT INTO familias (familia, img) VALUES ('Aperitivos', '')");
        static_cast<QDialog *>(d)->accept();
    });
    frm.findChild<QToolButton *>(QStringLiteral("Btn_Items"))->click();
    QVERIFY(f2->text().contains(QLatin1String("Aperitivos")));
    // Its button shows its articles (none), not another family's.
    t.db().exec("UPDATE articulos SET id_fam = (SELECT id_fam FROM familias WHERE familia = 'Aperitivos') WHERE id = 2");
    f2->click();
    QVERIFY(frm.findChild<QPushButton *>(QStringLiteral("A1"))->text().contains(QLatin1String("Bocata")));
    QVERIFY(frm.findChild<QPushButton *>(QStringLiteral("A2"))->text().isEmpty());
}

// A click on a column title sorts the grid by that column (up, then down), staying on the current
// article; the record box follows the current row and Enter in it moves there (within the list).
void TstFrmItems::ordenYRegistro()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    ArticulosStore store(t.db(), QStringLiteral("ana"));
    TFrmItems w(store, [](int) { return true; }, [](const QString &) { return true; });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *grid = hijo<QTableView>(&w, "DBGrid_articulos");
    auto *registro = hijo<QLineEdit>(&w, "Edit_records");
    auto *cuenta = hijo<QLabel>(&w, "Panel_records");
    auto celda = [&](int row, int col) { return grid->model()->index(row, col).data().toString(); };
    QCOMPARE(registro->text(), QStringLiteral("1"));
    QCOMPARE(cuenta->text(), QStringLiteral("de 3"));
    QCOMPARE(celda(0, 0), QStringLiteral("A1"));

    grid->selectRow(2);   // O'Brien, 1.20
    QCOMPARE(registro->text(), QStringLiteral("3"));
    QHeaderView *h = grid->horizontalHeader();
    auto clicTitulo = [&](int col) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 10, h->height() / 2));
    };
    clicTitulo(3);
    QCOMPARE(celda(0, 1), QStringLiteral("Cafe O'Hara"));
    QCOMPARE(celda(2, 1), QStringLiteral("Bocadillo"));
    QCOMPARE(registro->text(), QStringLiteral("1"));
    clicTitulo(3);
    QCOMPARE(celda(0, 1), QStringLiteral("Bocadillo"));
    QCOMPARE(registro->text(), QStringLiteral("3"));
    QCOMPARE(grid->currentIndex().row(), 2);

    const struct { const char *typed; int row; } casos[] = {{"2", 1}, {"99", 2}, {"0", 0}};
    for (const auto &c : casos) {
        registro->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(registro, Qt::Key_Return);
        QCOMPARE(grid->currentIndex().row(), c.row);
        QCOMPARE(registro->text(), QString::number(c.row + 1));
    }
    hijo<QToolButton>(&w, "BtnLast")->click();
    QCOMPARE(registro->text(), QStringLiteral("3"));
    hijo<QToolButton>(&w, "BtnPrior")->click();
    QCOMPARE(registro->text(), QStringLiteral("2"));
    // The order holds under the family filter.
    hijo<QComboBox>(&w, "cmbFamilia")->setCurrentIndex(1);   // Bebidas: Agua 2.50, Cafe 1.20
    QCOMPARE(cuenta->text(), QStringLiteral("de 2"));
    QCOMPARE(celda(0, 1), QStringLiteral("Agua"));
}

// 1200 articles listed by price, going down, some without one: another program deletes an article
// of the first page while the window shows it; scrolling on, and after the operator jumps to a far
// record, every other article still shows, once, in order.
void TstFrmItems::paginasTrasBorrar()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    t.db().exec("DELETE FROM articulos");
    {
        Transaction tx(t.db());
        for (int i = 1; i <= 1200; ++i)
            t.db().exec("INSERT INTO articulos (codigo, articulo, des, precio, idtax, stock, id_fam) VALUES (?, ?, '', ?, 1, 0, 1)",
                        {QStringLiteral("C%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("Art %1").arg(i),
                         i % 7 == 0 ? QVariant() : Dialect::moneyValue(Money::fromUnits(i % 40))});
        tx.commit();
    }
    ArticulosStore store(t.db(), QStringLiteral("ana"));
    auto otra = t.connect();
    for (const bool saltar : {false, true}) {
        TFrmItems w(store, [](int) { return true; }, [](const QString &) { return true; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *grid = hijo<QTableView>(&w, "DBGrid_articulos");
        QHeaderView *h = grid->horizontalHeader();
        for (int i = 0; i < 2; ++i)   // price, then price going down
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 10, h->height() / 2));
        auto codigo = [&](int row) { return grid->model()->index(row, 0).data().toString(); };
        QStringList antes;
        {
            Query q = t.db().query("SELECT codigo FROM articulos ORDER BY precio DESC NULLS LAST, id DESC");
            q.exec();
            while (q.next())
                antes << q.value(0).toString();
        }
        const int filas = int(antes.size());
        QCOMPARE(grid->model()->rowCount(), filas);
        QCOMPARE(codigo(199), antes.at(199));   // the first page read
        const QString borrado = antes.takeAt(50);
        otra->exec("DELETE FROM articulos WHERE codigo = ?", {borrado});
        if (saltar) {
            // Record 1000, typed: its page is read away from the pages read before.
            auto *registro = hijo<QLineEdit>(&w, "Edit_records");
            registro->setFocus();
            registro->selectAll();
            QTest::keyClicks(registro, QStringLiteral("1000"));
            QTest::keyClick(registro, Qt::Key_Return);
            QCOMPARE(grid->currentIndex().row(), 999);
        }
        QStringList vistos;
        for (int r = 0; r < filas; ++r)
            if (const QString c = codigo(r); !c.isEmpty())
                vistos << c;
        // The deleted one may stay on the page already shown; every other shows once, in order.
        QVERIFY(vistos.count(borrado) <= 1);
        vistos.removeOne(borrado);
        QCOMPARE(vistos, antes);
    }
}

// The search dialog: the database filters and sorts by the chosen field; OK gives the selected row.
void TstFrmItems::busqueda()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    ArticulosStore store(t.db(), QStringLiteral("ana"));
    Translator tr(QStringLiteral("FrmItems"));
    TFrmbusqart d(store, tr);
    d.show();
    auto *grid = hijo<QTableView>(&d, "DBGrid1");
    auto celda = [&](int row, int col) { return grid->model()->index(row, col).data().toString(); };
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(celda(0, 0), QStringLiteral("A1"));
    QTest::keyClicks(hijo<QLineEdit>(&d, "Editfiltro"), QStringLiteral("o'"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(celda(0, 1), QStringLiteral("84'01"));
    hijo<QComboBox>(&d, "cmb_1")->setCurrentIndex(2);   // name
    hijo<QComboBox>(&d, "cmb_2")->setCurrentIndex(1);   // contains
    hijo<QLineEdit>(&d, "Editfiltro")->setText(QStringLiteral("a"));
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(celda(0, 2), QStringLiteral("Agua"));      // by name
    QCOMPARE(celda(2, 2), QStringLiteral("Cafe O'Hara"));
    grid->selectRow(1);
    QCOMPARE(d.elegido()->codigo, QStringLiteral("B2"));
}

// Family pictures from the family dialog to the sale window's picture buttons: a chosen file that
// is no picture is refused with a message, a good one stored by path and shown; stored paths to a
// missing file or to no picture show no picture.
void TstFrmItems::imagenes()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    QTemporaryDir dir;
    const QString buena = dir.filePath(QStringLiteral("postre.png"));
    QImage rojo(64, 32, QImage::Format_RGB32);
    rojo.fill(Qt::red);
    QVERIFY(rojo.save(buena));
    const QString mala = dir.filePath(QStringLiteral("nota.png"));
    {
        QFile f(mala);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no es una imagen");
    }
    ArticulosStore store(t.db(), QStringLiteral("ana"));
    TFrmItems w(store, [](int) { return true; }, [](const QString &) { return true; });
    w.show();
    // The file the operator picks in the picture dialog.
    auto elegir = [](const QString &file) { alAparecer([file](QWidget *f) { orvtest::elegirFichero(f, file); }); };
    t.db().exec("UPDATE familias SET img = ? WHERE familia = 'Bebidas'", {dir.filePath(QStringLiteral("ya-no.png"))});
    bool hecho = false;
    alAparecer([&](QWidget *fams) {
        QCOMPARE(fams->objectName(), QStringLiteral("FrmFamilias"));
        alAparecer([&](QWidget *d) {
            QCOMPARE(d->objectName(), QStringLiteral("Frmnfamilia"));
            hijo<QLineEdit>(d, "Editdes")->setText(QStringLiteral("Postres"));
            elegir(mala);
            hijo<QPushButton>(d, "BtnImgAdd")->click();
            QCOMPARE(mensajes_.size(), 1);
            QVERIFY(mensajes_.at(0).contains(QLatin1String("nota.png")));
            QVERIFY(hijo<QLabel>(d, "Img")->pixmap().isNull());
            elegir(buena);
            hijo<QPushButton>(d, "BtnImgChange")->click();
            QVERIFY(!hijo<QLabel>(d, "Img")->pixmap().isNull());
            hijo<QPushButton>(d, "BtnOK")->click();
        });
        hijo<QPushButton>(fams, "BtnAdd")->click();
        // A family whose stored file is gone: no picture, and its path stays unless changed.
        auto *lista = hijo<QTableWidget>(fams, "DBGrid1");
        QCOMPARE(lista->horizontalHeaderItem(0)->text(), QStringLiteral("Familia"));
        lista->setCurrentCell(0, 0);
        QCOMPARE(lista->currentItem()->text(), QStringLiteral("Bebidas"));
        bool modificada = false;
        alAparecer([&](QWidget *d) {
            modificada = true;
            QVERIFY(hijo<QLabel>(d, "Img")->pixmap().isNull());
            hijo<QPushButton>(d, "BtnOK")->click();
        });
        // Ctrl+M modifies, as the button does.
        fams->activateWindow();
        QApplication::setActiveWindow(fams);
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(modificada);
        hijo<QPushButton>(fams, "BtnClose")->click();
        hecho = true;
    });
    w.BtnFamiliasClick();
    QVERIFY(hecho);
    QCOMPARE(t.db().scalar("SELECT img FROM familias WHERE familia = 'Postres'").toString(), buena);
    QCOMPARE(t.db().scalar("SELECT img FROM familias WHERE familia = 'Bebidas'").toString(), dir.filePath(QStringLiteral("ya-no.png")));
    t.db().exec("UPDATE familias SET img = ? WHERE familia = 'Comida'", {mala});
    t.db().exec("UPDATE articulos SET img = ? WHERE id = 1", {buena});   // Agua, the first article button

    // The sale window as the program builds it, on its picture panel.
    std::shared_ptr<Database> db(t.connect().release());
    TFrmTPV frm(conexion(db));
    QSignalSpy spy(&frm, &TFrmTPV::startFinished);
    frm.show();
    QVERIFY(spy.wait(5000));
    frm.findChild<QToolButton *>(QStringLiteral("Btn_Imagenes"))->click();
    auto boton = [&](const char *name) { return frm.findChild<QToolButton *>(QString::fromLatin1(name)); };
    QCOMPARE(boton("IF4")->text(), QStringLiteral("Postres"));
    const QImage pintada = boton("IF4")->icon().pixmap(boton("IF4")->iconSize()).toImage();
    QVERIFY(!pintada.isNull());
    QCOMPARE(QColor(pintada.pixel(pintada.width() / 2, pintada.height() / 2)), QColor(Qt::red));
    QVERIFY(boton("IF2")->icon().isNull());   // Bebidas: the file is gone
    QVERIFY(boton("IF3")->icon().isNull());   // Comida: not a picture
    QVERIFY(!boton("IA1")->icon().isNull());  // Agua
    QVERIFY(boton("IA2")->icon().isNull());
}

// The article dialogs, the bulk dialogs and the labels window each read their own language file,
// in the language of the window that opens them.
void TstFrmItems::ventanasConSuPropioIdioma()
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("language"));
    const QString fuente = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
    for (const QString &f : QDir(fuente).entryList({QStringLiteral("*.sil")}))
        QFile::copy(fuente + f, home.filePath(QStringLiteral("language/") + f));
    ProgramPaths::setHome(home.path());
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    ArticulosStore store(t.db(), QStringLiteral("ana"));
    Translator tr(QStringLiteral("FrmItems"));
    tr.setLanguage(2);
    {
        Tfrmnart d(store, tr, nullptr, true, true);
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
            d.show();
            d.grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/frmnart-en.png"));
        }
        QCOMPARE(d.windowTitle(), QStringLiteral("Article"));
        QCOMPARE(hijo<QLabel>(&d, "LblCodigo")->text(), QStringLiteral("Reference"));
        QCOMPARE(hijo<QLabel>(&d, "LblImagen")->text(), QStringLiteral("Picture"));
        QCOMPARE(hijo<QPushButton>(&d, "BtnImgChange")->text(), QStringLiteral("Change"));
        // Its own messages too.
        hijo<QPushButton>(&d, "BtnOK")->click();
        QCOMPARE(mensajes_.value(0), QStringLiteral("Enter the reference."));
    }
    {
        TFrmbusqart d(store, tr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Find an article"));
        QCOMPARE(hijo<QComboBox>(&d, "cmb_2")->itemText(1), QStringLiteral("Contains"));
    }
    {
        TFrmnfamilia d(tr, FamiliaTPV{});
        QCOMPARE(d.windowTitle(), QStringLiteral("Family"));
        QCOMPARE(hijo<QLabel>(&d, "LblDes")->text(), QStringLiteral("Description:"));
    }
    {
        TFrmItems w(store, [](int) { return true; }, [](const QString &) { return true; });
        w.setLanguage(2);
        w.show();
        QString titulo, radio;
        alAparecer([&](QWidget *d) {
            if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
                d->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/frmstockart-en.png"));
            titulo = d->windowTitle();
            radio = hijo<QRadioButton>(d, "Radio1")->text();
            qobject_cast<QDialog *>(d)->reject();
        });
        w.BtnEditarStocksClick();
        QCOMPARE(titulo, QStringLiteral("Change the stock"));
        QCOMPARE(radio, QStringLiteral("All articles"));
        QCOMPARE(hijo<QLabel>(&w, "Panel_records")->text(), QStringLiteral("of 3"));
    }
    {
        TFrmBarCode b(t.db(), 0, 2);
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
            b.show();
            b.grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/frmbarcode-en.png"));
        }
        QCOMPARE(b.windowTitle(), QStringLiteral("[ Labels ]"));
        QCOMPARE(hijo<QPushButton>(&b, "BtnDesign")->text(), QStringLiteral("&Design labels"));
    }
    ProgramPaths::setHome({});
}

QTEST_MAIN(TstFrmItems)
#include "tst_frm_items.moc"
