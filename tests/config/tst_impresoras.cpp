// The monitored printers on both engines: the dialog's checks in order, a printer monitored once,
// the article and ticket flag changed, a name with a quote stored as typed.
#include <QtTest>
#include "common/TestDb.h"
#include "config/options/Impresoras.h"
#include "shared/db/Database.h"

using namespace orv;

class TstImpresoras : public QObject {
    Q_OBJECT
private slots:
    // Each engine row from orvtest::addEngineRows runs the slot below once, on its own seeded
    // database.
    void checksAndSaves_data() { orvtest::addEngineRows(); }
    void checksAndSaves()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        t.db().exec("INSERT INTO articulos (CODIGO, ARTICULO, PRECIO) VALUES ('IMP', 'Copia B/N', 1000)");
        t.db().exec("INSERT INTO articulos (CODIGO, ARTICULO, PRECIO) VALUES ('COL', 'Copia color', 5000)");
        ImpresorasEditor ed(t.db());
        QCOMPARE(ed.articulos().size(), 2);
        // The checks run in a fixed order. An empty name is refused as NombreImpresora before the
        // article is looked at, and an empty article is refused as noarticulo. An empty result
        // means the printer was saved.
        QCOMPARE(ed.guardar(true, {0, "", "IMP", false})->key, QStringLiteral("NombreImpresora"));
        QCOMPARE(ed.guardar(true, {0, "Laser", "", false})->key, QStringLiteral("noarticulo"));
        QVERIFY(!ed.guardar(true, {0, "Laser d'entrada", "IMP", false}));
        // The name already stored is refused even with another article and flag, so only the name
        // decides the duplicate.
        QCOMPARE(ed.guardar(true, {0, "Laser d'entrada", "COL", true})->key, QStringLiteral("ImpresoraExiste"));
        QCOMPARE(ed.lista().size(), 1);
        ImpresoraRow row = ed.lista().first();
        QCOMPARE(row.nom, QStringLiteral("Laser d'entrada"));
        row.codArt = "COL";
        row.genTick = true;
        // A save with false edits the listed row through its id, so its own name does not count as
        // existing.
        QVERIFY(!ed.guardar(false, row));
        QCOMPARE(ed.lista().first().codArt, QStringLiteral("COL"));
        QVERIFY(ed.lista().first().genTick);
        ed.borrar(row.id);
        QVERIFY(ed.lista().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstImpresoras)
#include "tst_impresoras.moc"
