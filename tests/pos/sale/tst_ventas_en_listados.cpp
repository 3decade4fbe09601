// What the point of sale sells, as the article sales listings show it: a sale made in the sale
// window with the keys (a barcode scanned, a code typed, a button, a free line), and lines the
// shared ticket writer stored naming no article id, listed by the listings window on both engines
// and checked against the sum of the lines sold. Every article line counts once, whichever way it
// was entered; the statistics give one row per article.
#include <QtTest>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include "PosFixture.h"
#include "common/CajaInesperada.h"
#include "common/TestDb.h"
#include "platform/MessageBox.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "reports/Catalogue.h"
#include "reports/ui/RadioGroup.h"
#include "reports/ui/TFrmlistados.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/login/ui/ProgramLogin.h"
#include "shared/tickets/TicketService.h"

using namespace orv;
using namespace orv::reports;

namespace {

class LoginHecho : public ProgramLogin {
public:
    explicit LoginHecho(std::shared_ptr<Database> db) : db_(std::move(db)) {}
    bool exec(bool) override { return true; }
    QString operatorName() const override { return QStringLiteral("ADMIN"); }
    std::shared_ptr<Database> database() const override { return db_; }
private:
    std::shared_ptr<Database> db_;
};

// The sale, as the operator makes it: F1; the code panel: the Bocadillo's barcode scanned with a
// quantity of 2, the Cafe's barcode (it holds a quote), the Bocadillo by its code; the Agua's
// button; a free line of 4 copies at 0,10; F2 and the change dialog closed.
void vender(std::shared_ptr<Database> db)
{
    ConexionTPV c;
    c.login = [](bool) { return true; };
    c.operador = [] { return QStringLiteral("ADMIN"); };
    c.database = [db] { return db; };
    TFrmTPV frm(c);
    QSignalSpy listo(&frm, &TFrmTPV::startFinished);
    frm.show();
    QVERIFY(listo.wait(5000));
    const auto tecla = [&frm](Qt::Key k) {
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f && f->window() == &frm ? f : static_cast<QWidget *>(&frm), k);
    };
    const auto escribir = [](const QString &s) { QTest::keyClicks(QApplication::focusWidget(), s); };
    tecla(Qt::Key_F1);
    tecla(Qt::Key_F5);   // the code panel, the cursor in the code box
    const auto porCodigo = [&](const QString &codigo, const QString &cantidad) {
        escribir(codigo);
        tecla(Qt::Key_Return);   // the article found: the cursor in the quantity
        if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
            e->selectAll();
            escribir(cantidad);
        }
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);   // on "Añadir al ticket"
    };
    porCodigo(QStringLiteral("8400000000017"), QStringLiteral("2"));
    porCodigo(QStringLiteral("84'01"), QStringLiteral("1"));
    porCodigo(QStringLiteral("B2"), QStringLiteral("1"));
    // A free line: a code no article has, its description, quantity and price typed.
    escribir(QStringLiteral("FOTO"));
    tecla(Qt::Key_Return);
    frm.findChild<QLineEdit *>(QStringLiteral("DBEdit5"))->setFocus();
    escribir(QStringLiteral("Fotocopia"));
    tecla(Qt::Key_Return);
    escribir(QStringLiteral("4"));
    tecla(Qt::Key_Return);
    escribir(QStringLiteral("0.10"));
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return);
    tecla(Qt::Key_F5);   // the pictures, then the buttons
    tecla(Qt::Key_F5);
    QTest::mouseClick(frm.findChild<QPushButton *>(QStringLiteral("A1")), Qt::LeftButton);
    QCOMPARE(frm.venta()->lineas().size(), 5);
    postest::alAparecer([](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); });
    tecla(Qt::Key_F2);
    QVERIFY(!frm.venta()->abierta());
}

struct Fila {
    QString codigo;
    double cant;
    qint64 importe;
};

} // namespace

class TstVentasEnListados : public QObject {
    Q_OBJECT
    orvtest::CajasVistas<QString> cajas_;
private slots:
    void init()
    {
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r.text;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanup()
    {
        MessageBox::setHook({});
        orvtest::sinCajasSinMirar(cajas_);
    }

    void cadaLineaUnaVez_data() { orvtest::addEngineRows(); }
    void cadaLineaUnaVez()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        postest::catalogo(t.db());
        std::shared_ptr<Database> db(t.connect().release());
        vender(db);
        if (QTest::currentTestFailed())
            return;
        // Lines the shared writer stored without the article's id: one by its code (as the print
        // monitor writes a printer's article), one by its barcode.
        {
            TicketService s(t.db(), QStringLiteral("ADMIN"));
            LineaTicket porCodigo;
            porCodigo.codigo = QStringLiteral("A1");
            porCodigo.articulo = QStringLiteral("Agua");
            porCodigo.cant = 2;
            porCodigo.precio = Money::fromDouble(2.50);
            porCodigo.importe = Money::fromUnits(5);
            LineaTicket porBarras = porCodigo;
            porBarras.codigo = QStringLiteral("8400000000017");
            porBarras.articulo = QStringLiteral("Bocadillo");
            porBarras.cant = 1;
            porBarras.precio = porBarras.importe = Money::fromUnits(4);
            s.EmitirTicket(Money::fromUnits(9), 0, QString(), true, {porCodigo, porBarras});
        }

        // By hand: Bocadillo 2 x 4,00 + 1 x 4,00 + 1 x 4,00 = 16,00 (4 units); Cafe O'Hara 1,20;
        // Agua 2,50 + 2 x 2,50 = 7,50 (3 units). The copies (0,40) are no article's.
        LoginHecho login(db);
        TFrmlistados w(login);
        QSignalSpy empezado(&w, &TFrmlistados::started);
        w.show();
        QVERIFY(empezado.wait(5000));
        auto *combo = w.findChild<QComboBox *>(QStringLiteral("PTImageCombo"));
        combo->setCurrentIndex(combo->findData(KindVentasArticulos));
        auto *formato = w.findChild<QComboBox *>(QStringLiteral("Tab7CmbFormato"));
        auto *opciones = w.findChild<RadioGroup *>(QStringLiteral("Tab7Opciones"));
        auto *preview = w.findChild<QPushButton *>(QStringLiteral("BtnPreview"));
        const auto listar = [&](int formatoListado) {
            formato->setCurrentIndex(formatoListado);
            QTest::mouseClick(preview, Qt::LeftButton);
            QList<Fila> filas;
            if (!w.shown())
                return filas;
            const ListingRows &r = w.lastBuild()->rows;
            const bool estadistica = formatoListado == 1;
            for (int i = 0; i < int(r.rows.size()); ++i)
                filas.append({r.value(i, u"CODIGO").toString(),
                              r.value(i, estadistica ? u"SumaDeCANT" : u"CANT").toDouble(),
                              r.value(i, estadistica ? u"SumaDeIMPORTE" : u"IMPORTE").toLongLong()});
            return filas;
        };
        const auto suma = [](const QList<Fila> &filas, const QString &codigo = {}) {
            qint64 s = 0;
            for (const Fila &f : filas)
                if (codigo.isEmpty() || f.codigo == codigo)
                    s += f.importe;
            return s;
        };

        // Detailed: every line of an article once, under the article's code.
        const QList<Fila> detalle = listar(0);
        QCOMPARE(detalle.size(), 6);
        QCOMPARE(suma(detalle), qint64(160000 + 12000 + 75000));
        QCOMPARE(suma(detalle, QStringLiteral("B2")), qint64(160000));
        QCOMPARE(suma(detalle, QStringLiteral("O'Brien")), qint64(12000));
        QCOMPARE(suma(detalle, QStringLiteral("A1")), qint64(75000));

        // Statistics: one row per article, the largest quantity first.
        const QList<Fila> estadistica = listar(1);
        QCOMPARE(estadistica.size(), 3);
        QCOMPARE(estadistica.at(0).codigo, QStringLiteral("B2"));
        QCOMPARE(estadistica.at(0).cant, 4.0);
        QCOMPARE(estadistica.at(0).importe, qint64(160000));
        QCOMPARE(estadistica.at(1).codigo, QStringLiteral("A1"));
        QCOMPARE(estadistica.at(1).cant, 3.0);
        QCOMPARE(estadistica.at(2).importe, qint64(12000));

        // The family listing: "Bebidas" holds the Agua and the Cafe, sold by code and barcode.
        opciones->button(2)->click();
        auto *familia = w.findChild<QComboBox *>(QStringLiteral("Tab7CmbFam"));
        familia->setCurrentIndex(familia->findText(QStringLiteral("Bebidas")));
        const QList<Fila> bebidas = listar(1);
        QCOMPARE(bebidas.size(), 2);
        QCOMPARE(suma(bebidas), qint64(75000 + 12000));
        QCOMPARE(suma(listar(0)), qint64(75000 + 12000));
    }
};

QTEST_MAIN(TstVentasEnListados)
#include "tst_ventas_en_listados.moc"
