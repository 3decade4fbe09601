// Vouchers, top-ups, copy vouchers and taxes on both engines: the checks in order as a table,
// the shared code space of vouchers and top-ups, values stored as typed, and nothing half-posted.
#include <QtTest>
#include "common/TestDb.h"
#include "config/vouchers/Bonos.h"
#include "shared/db/Database.h"
#include "shared/money/Formatos.h"
#include "shared/options/Options.h"

using namespace orv;

// ListaBonos is used as a QTest data column, so it needs a metatype for addColumn and QFETCH.
Q_DECLARE_METATYPE(orv::ListaBonos)

class TstBonos : public QObject {
    Q_OBJECT
private slots:
    void formato()
    {
        // FormatoHMS takes seconds: 90 * 60 = 5400 s gives "1:30:00", with the hours left
        // unpadded.
        QCOMPARE(FormatoHMS(90 * 60), QStringLiteral("1:30:00"));
        QCOMPARE(FormatoHMS(150 * 60), QStringLiteral("2:30:00"));
        QCOMPARE(FormatoHMS(0), QStringLiteral("0:00:00"));
        // MinutosDe turns hours and minutes into minutes: 2 h 30 min is 150.
        QCOMPARE(MinutosDe(2, 30), 150);
    }

    void checks_data()
    {
        QTest::addColumn<orv::DbEngine>("engine");
        QTest::addColumn<orv::ListaBonos>("lista");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<int>("minutos");
        QTest::addColumn<qint64>("precio");
        QTest::addColumn<QString>("key");
        // Rows are built here rather than with addEngineRows because of the extra columns. The
        // first column is still named "engine", which ORV_TEST_DB_CONTENT fetches.
        for (auto [tag, e] : {std::pair{"sqlite", DbEngine::SQLite}, std::pair{"postgres", DbEngine::PostgreSQL}}) {
            auto row = [&](const char *n) -> QTestData & { return QTest::addRow("%s %s", tag, n) << e; };
            row("no code") << ListaBonos::Tiempo << "" << "d" << 10 << qint64(0) << "IntroducirCodigo";
            // A description of only a space counts as no description.
            row("no description") << ListaBonos::Tiempo << "X" << " " << 10 << qint64(0) << "IntroducirDes";
            row("no time") << ListaBonos::Tiempo << "X" << "d" << 0 << qint64(0) << "TiempoMayor";
            // "b1" clashes with the fixture "B1", so codes are compared without regard to case.
            row("code taken, other case") << ListaBonos::Tiempo << "b1" << "d" << 10 << qint64(0) << "CodigoExiste";
            row("description taken") << ListaBonos::Tiempo << "B9" << "UNA HORA" << 10 << qint64(0) << "DescripcionExist";
            // A top-up's code is refused for a voucher, which shows that vouchers and top-ups
            // share one code space.
            row("code of a top-up") << ListaBonos::Tiempo << "r1" << "d" << 10 << qint64(0) << "CodigoExiste";
            row("negative price") << ListaBonos::Tiempo << "B9" << "d" << 10 << qint64(-1) << "PrecioNegativo";
            // The quotes in code and description must come back unchanged, as the lookup loop
            // below checks.
            row("voucher ok") << ListaBonos::Tiempo << "B'9" << "Dos h'oras" << 150 << qint64(50000) << "";
            row("top-up no code") << ListaBonos::Recargas << "" << "d" << 0 << qint64(0) << "Codigo";
            row("top-up no description") << ListaBonos::Recargas << "R9" << "" << 0 << qint64(0) << "Descripcion";
            row("top-up code taken") << ListaBonos::Recargas << "R1" << "x" << 0 << qint64(0) << "cod_introducido";
            row("top-up description taken") << ListaBonos::Recargas << "R9" << "cinco" << 0 << qint64(0) << "des_introducido";
            row("top-up code of a voucher") << ListaBonos::Recargas << "B1" << "x" << 0 << qint64(0) << "cod_introducido";
            row("top-up ok") << ListaBonos::Recargas << "R9" << "Diez" << 0 << qint64(100000) << "";
            // Copy vouchers have their own code space, so "B1", taken by a voucher, is accepted
            // here.
            row("copies: voucher code allowed") << ListaBonos::Copias << "B1" << "Diez copias" << 0 << qint64(10000) << "";
            row("copies code taken") << ListaBonos::Copias << "c1" << "x" << 0 << qint64(0) << "CodigoExiste";
        }
    }
    void checks()
    {
        QFETCH(ListaBonos, lista);
        QFETCH(QString, codigo);
        QFETCH(QString, desc);
        QFETCH(int, minutos);
        QFETCH(qint64, precio);
        QFETCH(QString, key);
        // Each row gets its own fresh database, so the three fixture entries below never collide
        // between rows.
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        BonosEditor ed(t.db());
        // The fixtures the rows clash with: B1, R1 and C1. An empty Comprobacion means the save
        // was accepted.
        QVERIFY(!ed.guardar(ListaBonos::Tiempo, true, {"B1", "Una hora", Money::fromUnits(2), 60, 0}));
        QVERIFY(!ed.guardar(ListaBonos::Recargas, true, {"R1", "Cinco", Money::fromUnits(5), 0, 0}));
        QVERIFY(!ed.guardar(ListaBonos::Copias, true, {"C1", "Una copia", Money::fromRaw(1000), 0, 1}));
        const int before = ed.lista(lista).size();
        const Comprobacion r = ed.guardar(lista, true, {codigo, desc, Money::fromRaw(precio), minutos, 0});
        // A rejection gives its message key; acceptance gives an empty key.
        QCOMPARE(r ? r->key : QString(), key);
        // A rejected save must leave the list as it was, and an accepted one adds exactly one row.
        QCOMPARE(ed.lista(lista).size(), before + (key.isEmpty() ? 1 : 0));
        if (key.isEmpty()) {
            bool found = false;
            for (const BonoRow &b : ed.lista(lista))
                if (b.codigo == codigo) {
                    found = true;
                    QCOMPARE(b.descripcion, desc);
                    QCOMPARE(b.precio, Money::fromRaw(precio));
                    // Only time vouchers carry minutes; the other lists pass 0.
                    if (lista == ListaBonos::Tiempo)
                        QCOMPARE(b.minutos, minutos);
                }
            QVERIFY(found);
        }
    }

    void modifyDeleteAndTaxes_data() { orvtest::addEngineRows(); }
    void modifyDeleteAndTaxes()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        BonosEditor ed(t.db());
        QVERIFY(!ed.guardar(ListaBonos::Tiempo, true, {"B1", "Una hora", Money::fromUnits(2), 60, 0}));
        // A change keeps code and description and may repeat them.
        QVERIFY(!ed.guardar(ListaBonos::Tiempo, false, {"B1", "Una hora", Money::fromUnits(3), 90, 0}));
        QCOMPARE(ed.lista(ListaBonos::Tiempo).at(0).minutos, 90);
        QCOMPARE(ed.lista(ListaBonos::Tiempo).at(0).precio, Money::fromUnits(3));
        ed.borrar(ListaBonos::Tiempo, "B1");
        QVERIFY(ed.lista(ListaBonos::Tiempo).isEmpty());

        // Tax checks in turn: an empty name gives "Nombre", a negative value gives "valor", and a
        // zero rate is accepted.
        QCOMPARE(ed.guardarTasa(true, {0, "", 21})->key, QStringLiteral("Nombre"));
        QCOMPARE(ed.guardarTasa(true, {0, "IVA", -1})->key, QStringLiteral("valor"));
        QVERIFY(!ed.guardarTasa(true, {0, "Exento", 0}));
        QVERIFY(!ed.guardarTasa(true, {0, "L'IVA", 21}));
        // The duplicate check ignores case: "l'iva" matches the stored "L'IVA".
        QCOMPARE(ed.guardarTasa(true, {0, "l'iva", 10})->key, QStringLiteral("existe"));
        const QList<TasaRow> tasas = ed.tasas();
        // The list is ordered by value, so L'IVA (21) comes before Exento (0).
        QCOMPARE(tasas.at(0).nombre, QStringLiteral("L'IVA"));   // highest value first
        // Lowered to 10, it still sorts first, since 10 > 0.
        QVERIFY(!ed.guardarTasa(false, {tasas.at(0).id, "L'IVA", 10}));
        QCOMPARE(ed.tasas().at(0).valor, 10.0);
        ed.setIvaGeneral(tasas.at(0).id);
        QCOMPARE(loadOptions(t.db()).iva_gen, tasas.at(0).id);
        // -1 leaves no general tax chosen, and it is stored as given.
        ed.setIvaGeneral(-1);
        QCOMPARE(loadOptions(t.db()).iva_gen, -1);
        // Index 1 is Exento, so only L'IVA remains.
        ed.borrarTasa(tasas.at(1).id);
        QCOMPARE(ed.tasas().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstBonos)
#include "tst_bonos.moc"
