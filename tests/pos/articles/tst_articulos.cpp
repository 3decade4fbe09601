// Article maintenance on both engines: the duplicate checks, movements for every manual stock
// change, stock changed relative to the stored value (a sale meanwhile stays), bulk changes, the
// search with quotes and wildcards taken literally.
#include <QtTest>
#include "../sale/PosFixture.h"
#include "common/TestDb.h"
#include "pos/articles/ArticulosStore.h"
#include "pos/articles/ModeloArticulos.h"
#include "pos/sale/VentaTPV.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

class TstArticulos : public QObject {
    Q_OBJECT
private slots:
    void altaYDuplicados_data() { orvtest::addEngineRows(); }
    void altaYDuplicados();
    void stockRelativoYMovimientos_data() { orvtest::addEngineRows(); }
    void stockRelativoYMovimientos();
    void cambiosEnBloque_data() { orvtest::addEngineRows(); }
    void cambiosEnBloque();
    void busqueda_data() { orvtest::addEngineRows(); }
    void busqueda();
    void ordenYPaginas_data() { orvtest::addEngineRows(); }
    void ordenYPaginas();
    void anadidosConLaListaAbierta_data() { orvtest::addEngineRows(); }
    void anadidosConLaListaAbierta();
};

void TstArticulos::altaYDuplicados()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    ArticulosStore s(t.db(), QStringLiteral("ana"));
    ArticuloTPV a;
    a.codigo = QStringLiteral("A1");
    a.articulo = QStringLiteral("Nuevo");
    QCOMPARE(s.duplicado(a), ArticulosStore::Duplicado::Codigo);
    a.codigo = QStringLiteral("a'2");
    a.articulo = QStringLiteral("cafe o'hara");   // names compared ignoring case
    QCOMPARE(s.duplicado(a), ArticulosStore::Duplicado::Articulo);
    a.articulo = QStringLiteral("Té");
    a.barCode = QStringLiteral("84'01");
    QCOMPARE(s.duplicado(a), ArticulosStore::Duplicado::BarCode);
    a.barCode = QStringLiteral("  ");   // empty barcodes may repeat
    QCOMPARE(s.duplicado(a), ArticulosStore::Duplicado::Ninguno);
    a.stock = 7;
    a.precio = Money::fromDouble(1.10);
    const int id = s.anadir(a);
    QCOMPARE(Catalogo(t.db()).porId(id)->codigo, QStringLiteral("a'2"));
    QCOMPARE(t.db().scalar("SELECT stock_mov FROM movtpv WHERE id_art = ?", {id}).toDouble(), 7.0);
    QCOMPARE(t.db().scalar("SELECT operador FROM movtpv WHERE id_art = ?", {id}).toString(), QStringLiteral("ana"));
}

void TstArticulos::stockRelativoYMovimientos()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    ArticulosStore s(t.db(), QStringLiteral("ana"));
    // The dialog opened on article 3 (stock 5, a picture that is gone) ...
    ArticuloTPV a = *Catalogo(t.db()).porId(3);
    t.db().exec("UPDATE articulos SET img = ? WHERE id = 3", {"/no/such/picture.png"});
    a = *Catalogo(t.db()).porId(3);
    const double antes = a.stock;
    // ... a sale of 2 recorded meanwhile by another till ...
    TicketService tickets(t.db());
    VentaTPV v(tickets);
    v.abrir();
    v.anadir(VentaTPV::lineaDeArticulo(a, 2));
    v.cerrar();
    // ... and the operator sets 8 and changes the short name.
    a.stock = 8;
    a.des = QStringLiteral("Cafe'2");
    s.modificar(a, antes);
    const ArticuloTPV b = *Catalogo(t.db()).porId(3);
    QCOMPARE(b.stock, 6.0);   // 5 - 2 sold + 3 typed
    QCOMPARE(b.des, QStringLiteral("Cafe'2"));
    QCOMPARE(b.img, QStringLiteral("/no/such/picture.png"));   // kept though unreachable
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM movtpv WHERE id_art = 3").toInt(), 1);
    QCOMPARE(t.db().scalar("SELECT stock_mov FROM movtpv WHERE id_art = 3").toDouble(), 3.0);
    // No stock change: no movement.
    s.modificar(b, b.stock);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM movtpv WHERE id_art = 3").toInt(), 1);
}

void TstArticulos::cambiosEnBloque()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    ArticulosStore s(t.db(), QStringLiteral("ana"));
    using A = ArticulosStore::Ambito;
    QCOMPARE(s.cambiarStock(-2, A::Seleccion, {1, 2, 3}, 0), 3);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM movtpv WHERE stock_mov = -2").toInt(), 3);
    QCOMPARE(postest::stock(t.db(), 2), 18.0);
    QCOMPARE(s.cambiarStock(5, A::Familia, {}, 1), 2);   // articles 1 and 3
    QCOMPARE(postest::stock(t.db(), 1), 13.0);
    QCOMPARE(postest::stock(t.db(), 2), 18.0);
    QCOMPARE(s.cambiarStock(0, A::Todos, {}, 0), 0);
    QCOMPARE(s.cambiarIva(2, A::Familia, {}, 1), 2);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM articulos WHERE idtax = 2").toInt(), 3);
    QCOMPARE(s.cambiarFamilia(2, A::Todos, {}), 3);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM articulos WHERE id_fam = 2").toInt(), 3);
    s.anadirFamilia(QStringLiteral("Menú O'Neil"), {});
    QCOMPARE(s.familias().size(), 3);
    QCOMPARE(s.familias().at(1).familia, QStringLiteral("Comida"));
    s.borrarFamilia(1);
    QCOMPARE(s.familias().size(), 2);
    const int tax = s.anadirTasa(QStringLiteral("IVA 4"), 4);
    QCOMPARE(s.tasas().constLast().id, tax);   // highest rate first
}

void TstArticulos::busqueda()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    t.db().exec("INSERT INTO articulos (codigo, barcode, articulo, des) VALUES ('X_1', '', '100% zumo', 'Zumo')");
    ArticulosStore s(t.db(), {});
    const struct { int campo; bool contiene; const char *texto; int n; } casos[] = {
        {0, false, "a", 1},          // "A1" (case ignored)
        {0, false, "O'B", 1},
        {2, true, "o'h", 1},
        {2, true, "100%", 1},
        {2, true, "%", 1},           // only the article holding a "%"
        {0, false, "X_", 1},
        {0, false, "_", 0},          // "_" is no wildcard
        {1, false, "84", 2},
        {2, true, "", 4},
    };
    for (const auto &c : casos)
        QVERIFY2(s.buscar(c.campo, c.contiene, QString::fromUtf8(c.texto)).size() == c.n, c.texto);
}

// The articles window's list: each column's order up and down, ties and empty values, read a page
// at a time from either end, and the position of every article in it.
void TstArticulos::ordenYPaginas()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    // Prices with ties, an empty short name and an empty stock; family 1 holds every third.
    for (int i = 0; i < 40; ++i)
        t.db().exec("INSERT INTO articulos (codigo, barcode, articulo, des, precio, stock, id_fam) VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {QStringLiteral("K%1").arg(40 - i, 2, 10, QChar(u'0')), QString(), QStringLiteral("Art %1").arg(i),
                     i == 7 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("D%1").arg(i % 9)),
                     Dialect::moneyValue(Money::fromUnits(i % 5)),
                     i == 11 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(double(i % 4)), i % 3 == 0 ? 1 : 2});
    ArticulosStore s(t.db(), {});
    for (int fam : {0, 1}) {
        const int total = s.contar(fam);
        QCOMPARE(total, fam ? 16 : 43);
        for (int col = 0; col < 5; ++col) {
            const QList<ArticuloTPV> sube = s.pagina(fam, {col, false}, 0, -1);
            const QList<ArticuloTPV> baja = s.pagina(fam, {col, true}, 0, -1);
            QCOMPARE(sube.size(), total);
            QVERIFY(std::equal(sube.cbegin(), sube.cend(), baja.crbegin(), [](auto &a, auto &b) { return a.id == b.id; }));
            if (col == 3)
                for (int i = 1; i < total; ++i)
                    QVERIFY(sube.at(i - 1).precio < sube.at(i).precio
                            || (sube.at(i - 1).precio == sube.at(i).precio && sube.at(i - 1).id < sube.at(i).id));
            for (bool desc : {false, true}) {
                const QList<ArticuloTPV> &todo = desc ? baja : sube;
                // Pages of 7, the later ones read from the end: the same rows.
                QList<ArticuloTPV> paginas;
                for (int desde = 0; desde < total; desde += 7)
                    paginas += s.pagina(fam, {col, desc}, desde, 7, total);
                QCOMPARE(paginas.size(), total);
                for (int i = 0; i < total; ++i) {
                    QCOMPARE(paginas.at(i).id, todo.at(i).id);
                    QCOMPARE(s.posicion(fam, {col, desc}, todo.at(i).id), i);
                }
            }
        }
        const QList<ArticuloTPV> des = s.pagina(fam, {2, false}, 0, -1);
        if (!fam)
            QVERIFY(des.constFirst().des.isEmpty());   // the empty short name first going up
    }
    QCOMPARE(s.posicion(1, {0, false}, 2), -1);      // article 2 is of family 2
    QCOMPARE(s.posicion(0, {0, false}, 9999), -1);
    QCOMPARE(s.pagina(0, {0, false}, 0, 2).constFirst().codigo, QStringLiteral("A1"));
}

// Articles another program adds while the list is open (codes that sort among the others) never
// shift a page: every article of the list is still shown once, in order.
void TstArticulos::anadidosConLaListaAbierta()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    {
        Transaction tx(t.db());
        for (int i = 0; i < 1000; ++i)
            t.db().exec("INSERT INTO articulos (codigo, articulo, des, precio, stock, id_fam) VALUES (?, ?, ?, 0, 0, 1)",
                        {QStringLiteral("C%1").arg(i * 2, 4, 10, QChar(u'0')), QStringLiteral("Art %1").arg(i), QStringLiteral("D")});
        tx.commit();
    }
    ArticulosStore s(t.db(), {});
    ModeloArticulos m;
    m.abrir(&s, ArticulosStore::Filtro());
    QCOMPARE(m.rowCount(), 1000);
    const QList<ArticuloTPV> antes = s.pagina(ArticulosStore::Filtro(), {0, false}, 0, -1);
    QCOMPARE(m.fila(999)->id, antes.last().id);
    for (int i = 0; i < 3; ++i)   // C0001, C0003, C0005: between the first ones
        t.db().exec("INSERT INTO articulos (codigo, articulo, des, precio, stock, id_fam) VALUES (?, ?, 'D', 0, 0, 1)",
                    {QStringLiteral("C%1").arg(i * 2 + 1, 4, 10, QChar(u'0')), QStringLiteral("Nuevo %1").arg(i)});
    for (int row = 0; row < m.rowCount(); ++row)
        QCOMPARE(m.fila(row)->id, antes.at(row).id);
    m.abrir(&s, ArticulosStore::Filtro());
    QCOMPARE(m.rowCount(), 1003);
}

QTEST_GUILESS_MAIN(TstArticulos)
#include "tst_articulos.moc"
