// The article windows through their controls: a new article with its duplicate checks, a stock
// change from the dialog, a bulk stock change on the selection; and from the sale window, the
// family buttons follow the families as they are after the articles window closes.
#include <QtTest>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include "../sale/PosFixture.h"
#include "common/TestDb.h"
#include "platform/MessageBox.h"
#include "pos/articles/ui/TFrmItems.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "shared/db/Database.h"

using namespace orv;

using postest::alAparecer;
using postest::hijo;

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
    void cleanup() { MessageBox::setHook({}); }
    void altaModificacionYStock();
    void botonesTrasMantenimiento();

private:
    QStringList mensajes_;
};

void TstFrmItems::altaModificacionYStock()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    ArticulosStore store(t.db(), QStringLiteral("ana"));
    TFrmItems w(store, [](int) { return true; }, [](const QString &) { return true; });
    w.show();
    auto *grid = hijo<QTableWidget>(&w, "DBGrid_articulos");
    QCOMPARE(grid->rowCount(), 3);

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
    QCOMPARE(grid->rowCount(), 4);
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

    // Bulk: -2 on two selected rows.
    grid->clearSelection();
    grid->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->selectRow(1);
    grid->selectRow(2);
    alAparecer([](QWidget *d) {
        QCOMPARE(d->objectName(), QStringLiteral("FrmStockArt"));
        hijo<QRadioButton>(d, "Radio0")->click();
        hijo<QDoubleSpinBox>(d, "Spin")->setValue(-2);
        for (auto *b : d->findChildren<QPushButton *>())
            if (b->text().contains(QLatin1String("OK"), Qt::CaseInsensitive))
                b->click();
    });
    w.BtnEditarStocksClick();
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM movtpv WHERE stock_mov = -2").toInt(), 3);
}

void TstFrmItems::botonesTrasMantenimiento()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    std::shared_ptr<Database> db(t.connect().release());
    ConexionTPV c;
    c.login = [](bool) { return true; };
    c.operador = [] { return QStringLiteral("ADMIN"); };
    c.database = [db] { return db; };
    TFrmTPV frm(c);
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

QTEST_MAIN(TstFrmItems)
#include "tst_frm_items.moc"
