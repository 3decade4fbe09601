// Sales through the sale logic on both engines, as a table of cases: by code, by barcode, with the
// factor from the keypad, free lines, the last line deleted, a stored ticket modified while the
// console adds a session to it, and a sale the database refuses.
#include <QtTest>
#include "PosFixture.h"
#include "common/TestDb.h"
#include "pos/sale/Catalogo.h"
#include "pos/sale/VentaTPV.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

namespace {

// Groups one database's ticket service (operator "ana"), catalogue and sale logic. Members are
// built in declaration order, so `tickets` exists before `venta` receives it; moving `venta` above
// `tickets` would hand it an unbuilt service.
struct Entorno {
    Database &db;
    TicketService tickets;
    Catalogo catalogo;
    VentaTPV venta;
    Entorno(Database &d) : db(d), tickets(d, QStringLiteral("ana")), catalogo(d), venta(tickets, QLocale::c()) {}

    // What the code panel does: the article of the code box, the typed quantity and price.
    VentaTPV::Rechazo codigo(const QString &texto, double cant, std::optional<Money> precio = {}, QString desc = {})
    {
        // An unknown code leaves the line's article fields at their defaults, which is how a free
        // line is made. For example, "ZZ9" is recorded with idArt and idTax 0.
        LineaTPV l;
        if (const auto a = catalogo.porCodigoOBarras(texto)) {
            l.id = a->id;
            l.idTax = a->idTax;
            l.articulo = a->articulo;
            l.precio = a->precio;
        }
        // A typed price replaces the catalogue price even when the article was found.
        if (precio)
            l.precio = *precio;
        if (!desc.isEmpty())
            l.articulo = desc;
        // The code is kept as typed, even when it is empty or has not matched any article.
        l.codigo = texto;
        l.cant = cant;
        // The amount is computed only after the price override. In the first case, A1 at quantity
        // 2 gives 5.00.
        l.importe = VentaTPV::importe(l.precio, cant);
        return venta.anadir(l);
    }
};

// Expected outcome of one case. The stocks are those of articles 1 to 3 after the sale; the
// untouched seed values are 10, 20 and 5. idArt and idTax are compared index by index, so each
// needs one entry per expected line.
struct Esperado {
    int lineas;                // lintick rows of the recorded ticket
    double importe;            // ticket.IMPORTE
    double stock1, stock2, stock3;
    QList<int> idArt, idTax;   // per line, in order
};

using Caso = std::function<int(Entorno &)>;   // runs the sale, returns the ticket id (0: nothing)

// Keeps only the ticket id from the close; 0 means nothing was written.
int cerrar(Entorno &e)
{
    const VentaTPV::Cierre c = e.venta.cerrar();
    return c.idTick;
}

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry the case function and the expected struct.
Q_DECLARE_METATYPE(Caso)
Q_DECLARE_METATYPE(Esperado)

class TstVenta : public QObject {
    Q_OBJECT
private slots:
    void venta_data();
    void venta();
    void modificarConSesionDeConsola_data() { orvtest::addEngineRows(); }
    void modificarConSesionDeConsola();
    void errorNoDejaNada_data() { orvtest::addEngineRows(); }
    void errorNoDejaNada();
    void teclado();
    void entradaNoValida();
};

// Every case runs once per engine, with rows named like "sqlite: code, quantity 2".
void TstVenta::venta_data()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<Esperado>("esperado");
    // Each entry holds a name, a sale to run and its expected ticket. The keypad case, for
    // example, is 3 × 4.00 + 2.50 = 14.50, with stock 2 going from 20 to 17 and stock 1 from 10 to
    // 9.
    const QList<std::tuple<const char *, Caso, Esperado>> casos = {
        {"code, quantity 2", [](Entorno &e) { e.venta.abrir(); e.codigo("A1", 2); return cerrar(e); },
         {1, 5.00, 8, 20, 5, {1}, {1}}},
        {"barcode keeps the article's tax type", [](Entorno &e) { e.venta.abrir(); e.codigo("8400000000017", 1); return cerrar(e); },
         {1, 4.00, 10, 19, 5, {2}, {2}}},
        {"quoted code and barcode as typed",
         [](Entorno &e) { e.venta.abrir(); e.codigo("O'Brien", 1); e.codigo("84'01", 2); return cerrar(e); },
         {2, 3.60, 10, 20, 2, {3, 3}, {1, 1}}},
        {"factor from the keypad on a button's article",
         [](Entorno &e) {
             e.venta.abrir();
             // Digit 3 then Por sets the factor applied to the next article only.
             e.venta.tecla(VentaTPV::Tecla::Digito, 3);
             e.venta.tecla(VentaTPV::Tecla::Por);
             e.venta.anadirArticulo(*e.catalogo.porId(2));
             e.venta.anadirArticulo(*e.catalogo.porId(1));   // the factor is back to 1
             return cerrar(e);
         },
         {2, 14.50, 9, 17, 5, {2, 1}, {2, 1}}},
        {"free line: unknown code, and an empty code never takes an article without barcode",
         [](Entorno &e) {
             e.venta.abrir();
             // Neither code names an article, so the typed description and price make the lines: 2
             // × 1.50 + 0.75 = 3.75, and no stock moves.
             e.codigo("ZZ9", 2, Money::fromDouble(1.5), "Fotocopias");
             e.codigo("", 1, Money::fromDouble(0.75), "Varios");
             return cerrar(e);
         },
         {2, 3.75, 10, 20, 5, {0, 0}, {0, 0}}},
        {"the last line deleted",
         [](Entorno &e) {
             e.venta.abrir();
             e.codigo("A1", 1);
             e.codigo("B2", 1);
             // Supr removes the last line (B2), so only A1's 2.50 is written and stock 2 stays at
             // 20.
             e.venta.tecla(VentaTPV::Tecla::Supr);
             return cerrar(e);
         },
         {1, 2.50, 9, 20, 5, {1}, {1}}},
        {"negative factor: a return puts the stock back",
         [](Entorno &e) {
             e.venta.abrir();
             // Menos turns the next article's quantity negative: article 1 is written at -2.50 and
             // stock 1 rises from 10 to 11.
             e.venta.tecla(VentaTPV::Tecla::Menos);
             e.venta.anadirArticulo(*e.catalogo.porId(1));
             return cerrar(e);
         },
         {1, -2.50, 11, 20, 5, {1}, {1}}},
        {"no line: nothing written", [](Entorno &e) { e.venta.abrir(); return cerrar(e); }, {0, 0, 10, 20, 5, {}, {}}},
    };
    for (DbEngine eng : {DbEngine::SQLite, DbEngine::PostgreSQL})
        for (const auto &[name, caso, esp] : casos)
            QTest::addRow("%s: %s", eng == DbEngine::SQLite ? "sqlite" : "postgres", name) << eng << caso << esp;
}

// Runs one case on a freshly seeded database; whatever the case, the sale must be closed
// afterwards.
void TstVenta::venta()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    QFETCH(Caso, caso);
    QFETCH(Esperado, esperado);
    postest::catalogo(t.db());
    Entorno e(t.db());
    const int id = caso(e);
    QVERIFY(!e.venta.abierta());
    // An empty sale draws no number: no ticket row is written and the counter stays at 0.
    if (esperado.lineas == 0) {
        QCOMPARE(id, 0);
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM ticket").toInt(), 0);
        QCOMPARE(t.db().scalar("SELECT num_ticket FROM contador").toInt(), 0);
        return;
    }
    QVERIFY(id > 0);
    const auto ticket = e.tickets.LeerTicket(id);
    QVERIFY(ticket);
    // The first ticket drawn takes number "1" and advances the counter to 1.
    QCOMPARE(ticket->numero, QStringLiteral("1"));
    QCOMPARE(t.db().scalar("SELECT num_ticket FROM contador").toInt(), 1);
    QCOMPARE(ticket->importe, Money::fromDouble(esperado.importe));
    QCOMPARE(ticket->operador, QStringLiteral("ana"));
    QCOMPARE(ticket->npuesto, 0);
    QCOMPARE(ticket->conta, 1);
    const QList<LineaLeida> ls = e.tickets.LineasTicket(id);
    QCOMPARE(ls.size(), esperado.lineas);
    // The line amounts must add up to the ticket's stored total.
    Money suma;
    for (int i = 0; i < ls.size(); ++i) {
        QCOMPARE(ls.at(i).idArt, esperado.idArt.at(i));
        QCOMPARE(ls.at(i).idTax, esperado.idTax.at(i));
        suma += ls.at(i).importe;
    }
    QCOMPARE(suma, ticket->importe);
    QCOMPARE(postest::stock(t.db(), 1), esperado.stock1);
    QCOMPARE(postest::stock(t.db(), 2), esperado.stock2);
    QCOMPARE(postest::stock(t.db(), 3), esperado.stock3);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM movtpv").toInt(), 0);   // sales write no movements
}

// Worked numbers: the sale A1×2 = 5.00, the console adds 1.25 and the new B2 line adds 4.00, so
// 10.25 is stored while only 4.00 is asked.
void TstVenta::modificarConSesionDeConsola()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    Entorno e(t.db());
    e.venta.abrir();
    e.codigo("A1", 2);
    const int id = cerrar(e);
    QVERIFY(id > 0);

    // Reopened from the browser; the loaded lines cannot be deleted.
    QList<LineaTPV> cargadas;
    // Stored lines are rebuilt with an empty code, as the browser would load them.
    for (const LineaLeida &l : e.tickets.LineasTicket(id))
        cargadas << LineaTPV{l.idArt, {}, l.articulo, l.cant, l.importe, l.precio, l.idTax};
    e.venta.modificar(id, cargadas);
    // Loaded lines cannot be deleted, so Supr removes nothing.
    QVERIFY(!e.venta.tecla(VentaTPV::Tecla::Supr).suprimida);
    // Closing without a new line writes nothing.
    QCOMPARE(e.venta.cerrar().tipo, VentaTPV::Cierre::Tipo::Nada);
    // The sale is reopened because the empty close above ended the first modification.
    e.venta.modificar(id, cargadas);
    e.codigo("A1", 1);
    // Supr removes the new A1 line, which therefore never reaches the database or the stock.
    QVERIFY(e.venta.tecla(VentaTPV::Tecla::Supr).suprimida);
    QVERIFY(!e.venta.tecla(VentaTPV::Tecla::Supr).suprimida);   // only the new line
    e.codigo("B2", 1);
    // Meanwhile the console closes a session onto the same ticket, through its own connection.
    auto consola = t.connect();
    TicketService(*consola).SumarSesion(id, 4, Money::fromDouble(1.25), ModoContador);

    const VentaTPV::Cierre c = e.venta.cerrar();
    QCOMPARE(c.tipo, VentaTPV::Cierre::Tipo::Modificacion);
    QCOMPARE(c.idTick, id);
    const Money esperado = Money::fromDouble(5.00 + 1.25 + 4.00);
    QCOMPARE(e.tickets.LeerTicket(id)->importe, esperado);
    QCOMPARE(c.importeTicket, esperado);   // the ticket as stored
    QCOMPARE(c.total, Money::fromDouble(4.00));   // asked: what the new line adds, no more
    // The original A1 line plus the new B2 line; the deleted A1 line left no trace.
    QCOMPARE(e.tickets.LineasTicket(id).size(), 2);
    QCOMPARE(postest::stock(t.db(), 2), 19.0);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM ticket").toInt(), 1);
}

// A failing close is all or nothing: no ticket, no lines and no stock change, and the sale stays
// open with its lines so it can be retried.
void TstVenta::errorNoDejaNada()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    Entorno e(t.db());
    e.venta.abrir();
    e.codigo("A1", 1);
    e.codigo("B2", 1);
    t.db().exec("DELETE FROM contador");   // no number can be drawn
    QVERIFY_THROWS_EXCEPTION(DbError, e.venta.cerrar());
    QVERIFY(e.venta.abierta());
    QCOMPARE(e.venta.lineas().size(), 2);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM ticket").toInt(), 0);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM lintick").toInt(), 0);
    QCOMPARE(postest::stock(t.db(), 1), 10.0);
    // The counter back: the same sale is recorded whole.
    t.db().exec("INSERT INTO contador (num_ticket) VALUES (7)");
    const VentaTPV::Cierre c = e.venta.cerrar();
    QCOMPARE(c.numero, 8);
    QCOMPARE(e.tickets.LineasTicket(c.idTick).size(), 2);
    QCOMPARE(postest::stock(t.db(), 1), 9.0);
}

void TstVenta::teclado()
{
    Database *none = nullptr;
    Q_UNUSED(none);
    // The keypad needs no database: a ticket service is never reached here.
    auto db = Database::open([] { ConnectionParams p; p.file = QStringLiteral(":memory:"); p.createFile = true; return p; }());
    TicketService s(*db);
    VentaTPV v(s, QLocale(QLocale::Spanish, QLocale::Spain));
    // Closed: digits still fill the buffer, the factor keys do nothing.
    v.tecla(VentaTPV::Tecla::Digito, 1);
    v.tecla(VentaTPV::Tecla::Por);
    QCOMPARE(v.factor(), 1.0);
    // Opening the sale empties the buffer filled while it was closed.
    v.abrir();
    QCOMPARE(v.buffer(), QString());
    for (int d : {1, 2})
        v.tecla(VentaTPV::Tecla::Digito, d);
    // Intro reads the buffer "12" as an article and clears the buffer.
    QCOMPARE(v.tecla(VentaTPV::Tecla::Intro).articulo, 12);
    QCOMPARE(v.buffer(), QString());
    v.tecla(VentaTPV::Tecla::Digito, 2);
    v.tecla(VentaTPV::Tecla::Punto);
    v.tecla(VentaTPV::Tecla::Punto);   // one separator only
    v.tecla(VentaTPV::Tecla::Digito, 5);
    QCOMPARE(v.buffer(), QStringLiteral("2,5"));
    v.tecla(VentaTPV::Tecla::Por);
    QCOMPARE(v.factor(), 2.5);
    QCOMPARE(v.factorTexto(), QStringLiteral("2,50 X"));
    v.tecla(VentaTPV::Tecla::Digito, 4);
    v.tecla(VentaTPV::Tecla::Menos);
    v.tecla(VentaTPV::Tecla::Menos);   // twice: no sign, factor as it was
    QCOMPARE(v.buffer(), QStringLiteral("4"));
    QCOMPARE(v.factor(), 2.5);
    v.tecla(VentaTPV::Tecla::Menos);
    // With "-4" in the buffer, Barra names no family and the factor becomes -2.5.
    QCOMPARE(v.tecla(VentaTPV::Tecla::Barra).familia, 0);   // "-4" names no button
    QCOMPARE(v.factor(), -2.5);
    // C resets the factor to 1.
    v.tecla(VentaTPV::Tecla::C);
    QCOMPARE(v.factor(), 1.0);
    // A huge factor is refused, an unreadable buffer leaves the factor.
    for (int i = 0; i < 9; ++i)
        v.tecla(VentaTPV::Tecla::Digito, 9);
    // 999999999 is refused as a factor, so the factor stays at 1.
    v.tecla(VentaTPV::Tecla::Por);
    QCOMPARE(v.factor(), 1.0);
    // The code panel keeps digits for the code box.
    v.setPanel(PanelTPV::Codigo);
    // In the code panel, digits do not go to the keypad buffer.
    v.tecla(VentaTPV::Tecla::Digito, 7);
    QCOMPARE(v.buffer(), QString());
}

// Quantities in the C locale accept either a dot or a comma. Empty text, words, an overflow such
// as 1e400 and nan are all refused.
void TstVenta::entradaNoValida()
{
    auto db = Database::open([] { ConnectionParams p; p.file = QStringLiteral(":memory:"); p.createFile = true; return p; }());
    TicketService s(*db);
    VentaTPV v(s, QLocale::c());
    const struct { const char *texto; bool ok; double valor; } cantidades[] = {
        {"2", true, 2}, {"2.5", true, 2.5}, {"2,5", true, 2.5}, {"-1", true, -1}, {"abc", false, 0}, {"", false, 0},
        {"1e400", false, 0}, {"nan", false, 0},
    };
    for (const auto &c : cantidades) {
        const auto r = v.leerCantidad(QString::fromLatin1(c.texto));
        QVERIFY2(bool(r) == c.ok, c.texto);
        if (r)
            QCOMPARE(*r, c.valor);
    }
    // A price too large to hold is reported as out of range rather than as unreadable.
    QCOMPARE(v.leerPrecio(QStringLiteral("99999999999")).error, Money::InputError::OutOfRange);
    v.abrir();
    LineaTPV l;
    l.articulo = QStringLiteral("X");
    // A quantity of 1e7 is refused on its own, whatever the amount.
    l.cant = 1e7;
    l.precio = Money::fromUnits(1);
    l.importe = VentaTPV::importe(l.precio, l.cant);
    QCOMPARE(v.anadir(l), VentaTPV::Rechazo::Cantidad);
    // 1000 × 9,000,000 = 9,000,000,000 passes the quantity check but is refused for its amount.
    l.cant = 1000;
    l.precio = Money::fromUnits(9000000);
    l.importe = VentaTPV::importe(l.precio, l.cant);
    QCOMPARE(v.anadir(l), VentaTPV::Rechazo::Importe);
    // With a blank description and the same oversized amount, the description refusal wins, so the
    // description is checked before the amount.
    l.articulo = QStringLiteral("  ");
    QCOMPARE(v.anadir(l), VentaTPV::Rechazo::SinDescripcion);
    // None of the refused lines was added.
    QVERIFY(v.lineas().isEmpty());
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstVenta)
#include "tst_venta.moc"
