// The close journal's worker: requests done in the order they were made, the ones waiting when
// it wakes done together, a journal it cannot write reported, and everything drained at the end.
// The entries' ids keep the order they were made in whatever the clock does, and a station's mark
// tells which of them the database took.
// A SQLite connection that leaves its disk work to it neither syncs nor copies its log into the
// file, and copies it again when it takes that work back.
#include "console/stations/EscritorCierres.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace orv;

namespace {

CierreSesion cierre(const QString &id, int npuesto)
{
    CierreSesion c;
    c.id = id;
    c.npuesto = npuesto;
    c.anterior = 1;
    c.coste = Money::fromUnits(2);
    return c;
}

// Holds the worker before its next batch until opened.
struct Compuerta {
    std::mutex m;
    std::condition_variable cv;
    bool abierta = false;
    std::atomic<int> lotes{0};
    void operator()()
    {
        ++lotes;
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return abierta; });
    }
    void abrir()
    {
        {
            std::lock_guard<std::mutex> l(m);
            abierta = true;
        }
        cv.notify_all();
    }
};

QStringList enDisco(const QString &carpeta)
{
    return QDir(carpeta).entryList({QStringLiteral("*.cierre*")}, QDir::Files, QDir::Name);
}

} // namespace

class TstEscritorCierres : public QObject {
    Q_OBJECT
private slots:
    void inOrderAndInOneBatch();
    void aJournalItCannotWriteIsReported();
    void drainedWhenItGoes();
    void aConnectionLeavesItsDiskWork();
    void idsKeepTheirOrder();
};

void TstEscritorCierres::inOrderAndInOneBatch()
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("cierres"));
    Compuerta compuerta;
    std::atomic<int> avisos{0};
    std::atomic<bool> avisoEnOtroHilo{false};
    const auto principal = std::this_thread::get_id();
    EscritorCierres e(carpeta, [&] {
        ++avisos;
        avisoEnOtroHilo = std::this_thread::get_id() != principal;
    });
    e.setPunto([&](const char *) { compuerta(); });

    // A first write holds the worker; the requests made meanwhile wait, in their order.
    e.guardar(cierre(QStringLiteral("A"), 5));
    QTRY_COMPARE(compuerta.lotes.load(), 1);
    QVERIFY(e.ocupado());
    QVERIFY(!e.esperar(50));
    e.quitar(QStringLiteral("A"));
    e.guardar(cierre(QStringLiteral("B"), 5));
    e.guardar(cierre(QStringLiteral("C"), 6));
    e.quitar(QStringLiteral("C"));
    QVERIFY(e.tomar().empty());
    compuerta.abrir();
    QVERIFY(e.esperar(10000));
    QVERIFY(!e.ocupado());

    const std::vector<EscritorCierres::Resultado> r = e.tomar();
    QCOMPARE(r.size(), std::size_t(5));
    const QStringList esperado{QStringLiteral("+A"), QStringLiteral("-A"), QStringLiteral("+B"), QStringLiteral("+C"),
                               QStringLiteral("-C")};
    for (std::size_t i = 0; i < r.size(); ++i) {
        QCOMPARE((r[i].guardar ? QStringLiteral("+") : QStringLiteral("-")) + r[i].id, esperado.at(int(i)));
        QVERIFY2(r[i].ok, qPrintable(r[i].error));
    }
    // Two batches: the first write alone, then the four that waited for it.
    QCOMPARE(compuerta.lotes.load(), 2);
    // The notice follows the results.
    QTRY_COMPARE(avisos.load(), 2);
    QVERIFY(avisoEnOtroHilo.load());
    QVERIFY(e.tomar().empty());
    // Only B is left, whole, and nothing half written.
    QCOMPARE(enDisco(carpeta), QStringList{QStringLiteral("B.cierre")});
    DiarioCierres diario(carpeta);
    const QList<CierreSesion> kept = diario.cargar();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().npuesto, 5);
    QCOMPARE(kept.first().coste, Money::fromUnits(2));
}

void TstEscritorCierres::aJournalItCannotWriteIsReported()
{
    // A folder that cannot be made (its parent is a file): as a read-only disk, also for root.
    QTemporaryDir dir;
    QFile archivo(dir.filePath(QStringLiteral("archivo")));
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    const QString carpeta = archivo.fileName() + QStringLiteral("/cierres");
    EscritorCierres e(carpeta, {});
    e.guardar(cierre(QStringLiteral("A"), 1));
    e.quitar(QStringLiteral("A"));
    e.guardar(cierre(QStringLiteral("B"), 2));
    QVERIFY(e.esperar(10000));
    const std::vector<EscritorCierres::Resultado> r = e.tomar();
    QCOMPARE(r.size(), std::size_t(3));
    QVERIFY(!r[0].ok);
    QVERIFY2(r[0].error.contains(carpeta), qPrintable(r[0].error));
    QVERIFY(!r[2].ok);
    QCOMPARE(r[2].id, QStringLiteral("B"));
}

void TstEscritorCierres::drainedWhenItGoes()
{
    // What was asked before the owner goes is on disk when it has gone, even from a slow disk.
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("cierres"));
    {
        EscritorCierres e(carpeta, {});
        e.setPunto([](const char *) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
        e.guardar(cierre(QStringLiteral("A"), 1));
        e.guardar(cierre(QStringLiteral("B"), 2));
        e.quitar(QStringLiteral("A"));
    }
    QCOMPARE(enDisco(carpeta), QStringList{QStringLiteral("B.cierre")});
}

void TstEscritorCierres::aConnectionLeavesItsDiskWork()
{
    QTemporaryDir dir;
    ConnectionParams p;
    p.engine = DbEngine::SQLite;
    p.file = dir.filePath(QStringLiteral("venue.db"));
    p.createFile = true;
    const std::unique_ptr<Database> db = Database::open(p);
    db->exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    // Frames the log holds, once every one of them is copied into the file.
    const auto framesDelLog = [&] {
        Query q = db->query(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        q.exec();
        return q.next() ? q.value(1).toInt() : -1;
    };
    const auto commits = [&](int n) {
        for (int i = 0; i < n; ++i)
            db->exec(QStringLiteral("INSERT INTO t VALUES (?)"), {i});
    };
    {
        Compuerta compuerta;
        EscritorCierres e(dir.filePath(QStringLiteral("cierres")), {});
        e.setPunto([&](const char *) { compuerta(); });
        QVERIFY(e.setBase(p.file));
        db->setSincroniaAparte(e.avisoCommit());
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 1);
        // With the worker held, the connection's own checkpoint after 1000 frames would start the
        // log over.
        commits(1200);
        QTRY_COMPARE(compuerta.lotes.load(), 1);
        QVERIFY(framesDelLog() >= 1200);
        compuerta.abrir();
        // One worker syncs one file.
        QVERIFY(!e.setBase(dir.filePath(QStringLiteral("otra.db"))));
    }
    db->setSincroniaAparte({});
    // The connection copies its log again by itself.
    commits(1200);
    QVERIFY(framesDelLog() < 1000);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2400);
}

void TstEscritorCierres::idsKeepTheirOrder()
{
    const std::int64_t ahora = QDateTime::currentMSecsSinceEpoch();
    const QString a = IdDiario::nuevo(ahora);
    const QString b = IdDiario::nuevo(ahora);
    QCOMPARE(a.size(), 12);
    QVERIFY(a < b);
    // The clock set back an hour, or an id found on disk from a clock that ran ahead: later ids
    // still come after.
    const QString c = IdDiario::nuevo(ahora - 3600 * 1000);
    QVERIFY(b < c);
    const QString adelantada = IdDiario::nuevo(ahora + 24 * 3600 * 1000);
    IdDiario::noAntesDe(adelantada);
    QVERIFY(adelantada < IdDiario::nuevo(ahora));

    // A station's mark: entries up to it are taken, later ones not; a mark that is no id (never
    // written, or any other text) takes nothing.
    QVERIFY(IdDiario::tomada(a, b));
    QVERIFY(IdDiario::tomada(b, b));
    QVERIFY(!IdDiario::tomada(c, b));
    QVERIFY(IdDiario::tomada(a, b.toLower()));
    for (const QString &marca : {QString(), QStringLiteral("WINXP"), QStringLiteral("0000000A-000"), b + QLatin1Char('0')})
        QVERIFY2(!IdDiario::tomada(a, marca), qPrintable(marca));

    // A station's row kept in the journal reads back as it was written.
    QTemporaryDir dir;
    DiarioCierres diario(dir.filePath(QStringLiteral("cierres")));
    FilaPendiente f;
    f.id = IdDiario::nuevo(ahora);
    f.npuesto = 3;
    f.valores = {QStringLiteral("0"), QStringLiteral("ANA"), 125000LL, true, QString(), 3LL};
    QVERIFY(diario.guardar(f));
    const QList<FilaPendiente> leidas = diario.cargarFilas();
    QCOMPARE(leidas.size(), 1);
    QCOMPARE(leidas.first().id, f.id);
    QCOMPARE(leidas.first().npuesto, 3);
    QCOMPARE(leidas.first().valores, f.valores);
    QVERIFY(diario.cargar().isEmpty());
    QVERIFY(diario.quitar(f.id));
    QVERIFY(diario.cargarFilas().isEmpty());
}

QTEST_GUILESS_MAIN(TstEscritorCierres)
#include "tst_escritor_cierres.moc"
