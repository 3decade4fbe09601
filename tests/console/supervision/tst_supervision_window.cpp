// The content lists offscreen through their controls: today's movements with their bars, one and
// all accounted, the order; the stations list of a group with its hidden column, a new station
// through the editor, deleting a station, groups created, renamed and deleted from the bars.
#include <QtTest>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "common/TestDb.h"
#include "common/CajaInesperada.h"
#include "common/DialogosModales.h"
#include "common/VentanaConsola.h"
#include "console/grid/RejillaPuestos.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/grid/ui/GridConsole.h"
#include "console/admin/ui/MacDialogo.h"
#include "console/app/PuestosSubsystems.h"
#include "console/stations/StationModel.h"
#include "console/supervision/ui/SupervisionListas.h"
#include "common/FakeClock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"

using namespace orv;

namespace {

const QDateTime Hoy(QDate(2026, 1, 5), QTime(10, 0));

struct Sala {
    orvtest::TestDb base{DbEngine::SQLite, orvtest::TestDb::Seeded};
    FakeClock clock{Hoy};
    QTemporaryDir logs;
    PuestosSubsystems subs{[this] { return &base.db(); }, &clock, logs.path()};
    orvtest::VentanaPaneles v;
    std::unique_ptr<GridConsole> grid;
    std::unique_ptr<SupervisionListas> listas;
    orvtest::CajasVistas<MessageBox::Request> boxes;
    MessageBox::Answer respuesta = MessageBox::Answer::Yes;
    orvtest::DialogosModales dialogos;

    Sala()
    {
        Database &db = base.db();
        db.exec("INSERT INTO Grupos (ID, Nombre) VALUES (1, 'Sala')");
        for (int n : {1, 2, 3})
            db.exec("INSERT INTO puestos (npuesto, ip, ip1, ip2, ip3, ip4, host, grupo, libre, estado) VALUES (?, ?, 10, 0, 0, ?, ?, ?, '1', 11)",
                    {n, QStringLiteral("10.0.0.%1").arg(n), n, QStringLiteral("PC%1").arg(n), n == 3 ? 0 : 1});
        const Dialect &d = db.dialect();
        for (int i = 0; i < 3; ++i)
            db.exec("INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, HORA, CONCEPTO, SALDO_ANT, SALDO_MOV, SALDO_FIN, CONTA) "
                    "VALUES (?, 1, ?, ?, 'Recarga', 0, 10000, 10000, 0)",
                    {QStringLiteral("C%1").arg(i), d.dateTimeValue(Hoy.addSecs(i)), d.timeOfDayValue(Hoy.time())});
        MessageBox::setHook([this](const MessageBox::Request &r) {
            boxes << r;
            return r.buttons == MessageBox::Buttons::YesNo ? respuesta : MessageBox::Answer::Ok;
        });
        GridConsole::Entorno env;
        env.database = [this] { return &base.db(); };
        grid = std::make_unique<GridConsole>(&v.win, subs, env);
        grid->setPermiso([](int) { return true; });
        SupervisionListas::Entorno le;
        le.database = [this] { return &base.db(); };
        le.clock = &clock;
        listas = std::make_unique<SupervisionListas>(&v.win, *grid, subs, le);
        QVERIFY(orvtest::ArrancarPuestos(subs, [this] { return &base.db(); }));
        v.win.show();
    }
    ~Sala()
    {
        MessageBox::setHook({});
        orvtest::sinCajasSinMirar(boxes);
    }
    QTreeWidget *lista() { return listas->lista(); }
    QPushButton *boton(const char *n) { return listas->panelAcciones()->findChild<QPushButton *>(QString::fromLatin1(n)); }
    void clic(const char *n)
    {
        QPushButton *b = boton(n);
        QVERIFY2(b, n);
        QVERIFY2(b->isEnabled() && b->isVisibleTo(listas->panelAcciones()), n);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QStringList captions()
    {
        QStringList r;
        for (int i = 0; i < lista()->topLevelItemCount(); ++i)
            r << lista()->topLevelItem(i)->text(0).trimmed();
        return r;
    }
    void nodoSupervision(int raiz) { grid->arbol(1)->setCurrentItem(grid->arbol(1)->topLevelItem(raiz)); }
    void nodoGrupos(int hijo)   // -1 root
    {
        QTreeWidgetItem *r = grid->arbol(0)->topLevelItem(0);
        grid->arbol(0)->setCurrentItem(hijo < 0 ? r : r->child(hijo));
    }
};

} // namespace

class TstSupervisionWindow : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
private slots:
    void initTestCase()
    {
        // A home of its own (config.ini is written there) with the language files.
        QVERIFY(home_.isValid());
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        const QDir src(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language"));
        for (const QString &f : src.entryList({QStringLiteral("*.sil")}, QDir::Files))
            QFile::copy(src.filePath(f), home_.path() + QStringLiteral("/language/") + f);
        ProgramPaths::setHome(home_.path());
    }
    void cleanupTestCase() { ProgramPaths::setHome({}); }
    void movimientos();
    void listaPuestos();
    void grupos();
    void ordenPorCabecera();
    void wolSala();
};

void TstSupervisionWindow::movimientos()
{
    Sala s;
    s.nodoSupervision(1);
    QVERIFY(s.listas->panelAcciones()->isVisible());
    // The station bars, empty here, give the list's bars the top of the action panel.
    QVERIFY(!s.grid->panelAcciones()->isVisible());
    QCOMPARE(s.lista()->topLevelItemCount(), 3);
    QCOMPARE(s.lista()->columnCount(), 7);
    QVERIFY(!s.boton("guardarsel")->isEnabled());   // nothing selected
    QVERIFY(s.boton("guardartodos")->isEnabled());
    s.lista()->setCurrentItem(s.lista()->topLevelItem(0));
    const QString primero = s.lista()->topLevelItem(0)->text(0);
    QCOMPARE(primero, QStringLiteral("C2"));   // newest first by default
    s.clic("guardarsel");
    QCOMPARE(s.lista()->topLevelItemCount(), 2);
    QCOMPARE(s.base.db().scalar("SELECT CONTA FROM movcuentas WHERE CUENTA = ?", {primero}).toInt(), 1);
    // Order: ascending lists the oldest first and is not offered again until the bars are rebuilt.
    s.clic("ordasc");
    QCOMPARE(s.captions(), (QStringList{"C0", "C1"}));
    QVERIFY(!s.boton("ordasc")->isEnabled());
    QVERIFY(s.boton("orddes")->isEnabled());
    s.clic("orddes");
    QCOMPARE(s.captions(), (QStringList{"C1", "C0"}));
    s.clic("guardartodos");
    QCOMPARE(s.lista()->topLevelItemCount(), 0);
    QCOMPARE(s.base.db().scalar("SELECT COUNT(*) FROM movcuentas WHERE CONTA = 0").toInt(), 0);
    // Back to the grid: the list bars go, the station bars come back.
    s.nodoSupervision(0);
    QVERIFY(!s.listas->panelAcciones()->isVisible());
    QVERIFY(s.grid->panelAcciones()->isVisible());

    // After the stations list (which hides its host column) every column of the movements and
    // tickets lists is still shown, and their widths are kept, not as 0.
    s.grid->showNavigationPage(0);
    QVERIFY(s.lista()->isColumnHidden(2));
    s.grid->showNavigationPage(1);
    for (int raiz : {1, 2}) {
        s.nodoSupervision(raiz);
        for (int c = 0; c < s.lista()->columnCount(); ++c)
            QVERIFY2(!s.lista()->isColumnHidden(c), qPrintable(QStringLiteral("list %1 column %2").arg(raiz).arg(c)));
    }
    s.grid->showNavigationPage(0);
    IniFile ini(ProgramPaths::configIni());
    for (const char *sec : {"JvContenidoListView1", "JvContenidoListView2"})
        QVERIFY2(!LeerAnchosColumnas(ini, QString::fromLatin1(sec), 7).anchos.contains(0), sec);

    // The tickets list's section holding only its first width (as the default desktop leaves
    // it): the columns without a stored width keep their 80.
    {
        IniFile w(ProgramPaths::configIni());
        w.eraseSection(QStringLiteral("JvContenidoListView2"));
        w.writeInt(QStringLiteral("JvContenidoListView2"), QStringLiteral("Width0"), 100);
    }
    s.grid->showNavigationPage(1);
    s.nodoSupervision(2);
    QCOMPARE(s.lista()->columnCount(), 6);
    QCOMPARE(s.lista()->columnWidth(0), 100);
    for (int c = 1; c < 5; ++c)   // the last one stretches to the edge
        QCOMPARE(s.lista()->columnWidth(c), 80);

    // A width stored for a shorter title (another language's) does not cut the title shown now.
    s.grid->showNavigationPage(0);
    IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("JvContenidoListView1"), QStringLiteral("Width4"), 40);
    s.grid->showNavigationPage(1);
    s.nodoSupervision(1);
    const QString saldo = s.lista()->headerItem()->text(4);
    QCOMPARE(saldo, QStringLiteral("Saldo anterior"));
    QVERIFY(s.lista()->columnWidth(4) >= s.lista()->header()->fontMetrics().horizontalAdvance(saldo) + 12);
}

void TstSupervisionWindow::listaPuestos()
{
    Sala s;
    s.grid->showNavigationPage(0);
    QCOMPARE(s.listas->tag(), 500);
    QCOMPARE(s.captions(), (QStringList{"1", "2", "3"}));
    QVERIFY(s.lista()->isColumnHidden(2));   // host column in IP mode
    QCOMPARE(s.lista()->topLevelItem(2)->text(4), QStringLiteral(" "));   // no group
    s.nodoGrupos(0);
    QCOMPARE(s.captions(), (QStringList{"1", "2"}));
    QVERIFY(!s.boton("mod0")->isVisibleTo(s.listas->panelAcciones()));
    QVERIFY(s.boton("mod1")->isVisibleTo(s.listas->panelAcciones()));

    // A new station in the selected group, through the editor.
    s.dialogos.respuesta = [](QDialog &d) {
        [&] {
            QCOMPARE(d.findChild<QSpinBox *>("Spin_npuesto")->value(), 4);
            QCOMPARE(d.findChild<QComboBox *>("cmb_grupo")->currentText(), QStringLiteral("Sala"));
            const QStringList ip{"10", "0", "0", "4"};
            for (int i = 0; i < 4; ++i)
                d.findChild<QLineEdit *>(QStringLiteral("DBEdit%1").arg(i + 2))->setText(ip[i]);
            QTest::mouseClick(d.findChild<QPushButton *>("btnAceptar"), Qt::LeftButton);
        }();
        return d.result();
    };
    s.clic("add0");
    QCOMPARE(s.captions(), (QStringList{"1", "2", "4"}));
    QCOMPARE(s.lista()->currentItem()->text(0).trimmed(), QStringLiteral("4"));
    QVERIFY(s.subs.puestos().BuscarPuesto(4));
    QCOMPARE(s.subs.puestos().BuscarPuesto(4)->Grupo, QStringLiteral("Sala"));

    // Deleting: refused while in session, asked otherwise.
    s.subs.puestos().BuscarPuesto(4)->Estado = StationState::Contador;
    s.clic("erase0");
    QCOMPARE(s.boxes.size(), 1);
    QVERIFY(s.subs.puestos().BuscarPuesto(4));
    s.subs.puestos().BuscarPuesto(4)->Estado = StationState::Libre;
    s.respuesta = MessageBox::Answer::No;
    s.clic("erase0");
    QCOMPARE(s.boxes.size(), 2);
    QVERIFY(s.boxes.last().text.endsWith(QStringLiteral(" 4")));
    QVERIFY(s.subs.puestos().BuscarPuesto(4));
    s.respuesta = MessageBox::Answer::Yes;
    s.lista()->setCurrentItem(s.lista()->topLevelItem(2));
    s.clic("erase0");
    QCOMPARE(s.captions(), (QStringList{"1", "2"}));
    QVERIFY(!s.subs.puestos().BuscarPuesto(4));
    QCOMPARE(s.base.db().scalar("SELECT COUNT(*) FROM puestos WHERE npuesto = 4").toInt(), 0);

    // Enter on a station opens the editor on it; a station in session is refused first.
    int abiertos = 0;
    s.dialogos.respuesta = [&abiertos](QDialog &d) {
        ++abiertos;
        [&] { QVERIFY(!d.findChild<QSpinBox *>("Spin_npuesto")->isEnabled()); }();
        return int(QDialog::Rejected);
    };
    s.lista()->setCurrentItem(s.lista()->topLevelItem(0));
    QTest::keyClick(s.lista(), Qt::Key_Return);
    QCOMPARE(abiertos, 1);
    s.subs.puestos().BuscarPuesto(1)->Estado = StationState::Prepago;
    const int avisos = int(s.boxes.size());
    QTest::keyClick(s.lista(), Qt::Key_Return);
    QCOMPARE(abiertos, 1);
    QCOMPARE(s.boxes.size(), avisos + 1);
    s.subs.puestos().BuscarPuesto(1)->Estado = StationState::Libre;

    // A double click on a station opens its editor; on the empty list, the new-station dialog.
    QStringList vistos;
    s.dialogos.respuesta = [&vistos](QDialog &d) {
        vistos << QString::fromLatin1(d.metaObject()->className())
                      + (d.findChild<QSpinBox *>("Spin_npuesto")->isEnabled() ? "+" : "=");
        return int(QDialog::Rejected);
    };
    QTreeWidgetItem *primero = s.lista()->topLevelItem(0);
    QTest::mouseDClick(s.lista()->viewport(), Qt::LeftButton, {}, s.lista()->visualItemRect(primero).center());
    const QRect ultimo = s.lista()->visualItemRect(s.lista()->topLevelItem(s.lista()->topLevelItemCount() - 1));
    QTest::mouseDClick(s.lista()->viewport(), Qt::LeftButton, {}, QPoint(ultimo.center().x(), ultimo.bottom() + 30));
    QCOMPARE(vistos, (QStringList{"orv::TFrmnpuestos=", "orv::TFrmnpuestos+"}));

    // Host mode: stored at once, the IP column hidden, the restart notice shown.
    s.clic("ordHost2");
    QCOMPARE(s.base.db().scalar("SELECT Host FROM opciones").toInt(), 1);
    QVERIFY(s.lista()->isColumnHidden(1));
    QVERIFY(!s.lista()->isColumnHidden(2));
    QVERIFY(!s.boton("ordHost2")->isEnabled());
    QVERIFY(s.boton("ordIP2")->isEnabled());

    // Column widths are kept in config.ini across refills; the hidden column stays hidden.
    s.lista()->setColumnWidth(3, 222);
    s.nodoGrupos(-1);
    QCOMPARE(s.lista()->columnWidth(3), 222);
    QVERIFY(s.lista()->isColumnHidden(1));
    QVERIFY(QFile::exists(ProgramPaths::configIni()));

    // The default desktop: the live widths go back to the defaults, and so does what is stored
    // when the list is next hidden.
    s.listas->RestablecerAnchos();
    QCOMPARE(s.lista()->columnWidth(3), 100);
    s.grid->showNavigationPage(1);
    IniFile guardado(ProgramPaths::configIni());
    QCOMPARE(LeerAnchosColumnas(guardado, QStringLiteral("JvContenidoListView0"), 5).anchos.value(3), 100);
}

void TstSupervisionWindow::grupos()
{
    Sala s;
    s.grid->showNavigationPage(0);
    s.dialogos.respuesta = [](QDialog &d) {
        d.findChild<QLineEdit *>("EditNombre")->setText(QStringLiteral("Juegos"));
        QTest::mouseClick(d.findChild<QPushButton *>("BtnOK"), Qt::LeftButton);
        return d.result();
    };
    s.clic("add1");
    QTreeWidgetItem *raiz = s.grid->arbol(0)->topLevelItem(0);
    QCOMPARE(raiz->childCount(), 2);
    QCOMPARE(s.grid->arbol(0)->currentItem()->text(0), QStringLiteral("Juegos"));
    QCOMPARE(s.lista()->topLevelItemCount(), 0);
    // Rename the group "Sala": its stations' records follow.
    s.nodoGrupos(0);
    s.dialogos.respuesta = [](QDialog &d) {
        d.findChild<QLineEdit *>("EditNombre")->setText(QStringLiteral("Bar"));
        QTest::mouseClick(d.findChild<QPushButton *>("BtnOK"), Qt::LeftButton);
        return d.result();
    };
    s.clic("mod1");
    QCOMPARE(raiz->child(0)->text(0), QStringLiteral("Bar"));
    QCOMPARE(s.subs.puestos().BuscarPuesto(1)->Grupo, QStringLiteral("Bar"));
    // Delete it: the stations stay, without a group; the root is shown.
    s.nodoGrupos(0);
    s.clic("erase1");
    QCOMPARE(s.boxes.last().text, QStringLiteral("¿Eliminar el grupo Bar"));
    QCOMPARE(s.boxes.last().buttons, MessageBox::Buttons::YesNo);
    QCOMPARE(raiz->childCount(), 1);
    QCOMPARE(s.captions(), (QStringList{"1", "2", "3"}));
    QCOMPARE(s.base.db().scalar("SELECT COUNT(*) FROM puestos WHERE grupo = 1").toInt(), 0);
    QCOMPARE(s.subs.puestos().BuscarPuesto(1)->Grupo, QString());

    // A double click on a group opens its dialog with its name; on the root, a new group's.
    QStringList nombres;
    s.dialogos.respuesta = [&nombres](QDialog &d) {
        nombres << d.findChild<QLineEdit *>("EditNombre")->text();
        return int(QDialog::Rejected);
    };
    QTreeWidget *t0 = s.grid->arbol(0);
    t0->expandAll();
    QTest::mouseDClick(t0->viewport(), Qt::LeftButton, {}, t0->visualItemRect(raiz->child(0)).center());
    QTest::mouseDClick(t0->viewport(), Qt::LeftButton, {}, t0->visualItemRect(raiz).center());
    QCOMPARE(nombres, (QStringList{"Juegos", QString()}));
}


void TstSupervisionWindow::wolSala()
{
    Sala s;
    // The system's neighbour table, probed on loopback only: it holds no address there, so every
    // station is reported without one (learning and storing one is the dialog's own test).
    for (int n : {1, 2, 3})
        s.base.db().exec("UPDATE puestos SET ip = ? WHERE npuesto = ?", {QStringLiteral("127.0.0.%1").arg(n), n});
    s.grid->showNavigationPage(0);
    // The stored mode follows the list's before the pass.
    s.base.db().exec("UPDATE opciones SET Host = 1");
    QStringList lineas;
    s.dialogos.respuesta = [&lineas](QDialog &d) {
        auto *w = qobject_cast<TFrmWolMac *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        QSignalSpy fin(&w->trabajo(), &TrabajoMac::terminado);
        QTest::mouseClick(w->findChild<QPushButton *>("BtnOK"), Qt::LeftButton);
        fin.wait(10000);
        QCoreApplication::processEvents();
        QTreeWidget *t = w->arbol();
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            lineas << t->topLevelItem(i)->text(0);
            for (int c = 0; c < t->topLevelItem(i)->childCount(); ++c)
                lineas << QStringLiteral("  ") + t->topLevelItem(i)->child(c)->text(0);
        }
        QTest::mouseClick(w->findChild<QPushButton *>("BtnCancel"), Qt::LeftButton);
        return d.result();
    };
    s.clic("HabWOL1");
    QCOMPARE(s.base.db().scalar("SELECT Host FROM opciones").toInt(), 0);
    QCOMPARE(lineas.size(), 8);   // start, three stations with their line, end
    QCOMPARE(s.base.db().scalar("SELECT COUNT(*) FROM puestos WHERE mac IS NOT NULL").toInt(), 0);
}

QTEST_MAIN(TstSupervisionWindow)
#include "tst_supervision_window.moc"

// A header click orders the live list by the content list's rules (station numbers by value, not
// as text), the header shows the mark, and a refill keeps the order.
void TstSupervisionWindow::ordenPorCabecera()
{
    Sala s;
    s.base.db().exec("INSERT INTO puestos (npuesto, ip, ip1, ip2, ip3, ip4, host, grupo, libre, estado) "
                     "VALUES (10, '10.0.0.10', 10, 0, 0, 10, 'PC10', 0, '1', 11)");
    s.grid->showNavigationPage(0);
    QCOMPARE(s.captions(), (QStringList{"1", "2", "3", "10"}));
    QHeaderView *h = s.lista()->header();
    auto clicCabecera = [&](int col) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
    };
    clicCabecera(0);
    QCOMPARE(s.captions(), (QStringList{"1", "2", "3", "10"}));
    QVERIFY(h->isSortIndicatorShown());
    QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
    clicCabecera(0);
    QCOMPARE(s.captions(), (QStringList{"10", "3", "2", "1"}));
    QCOMPARE(h->sortIndicatorSection(), 0);
    QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    s.nodoGrupos(-1);
    QCOMPARE(s.captions(), (QStringList{"10", "3", "2", "1"}));
}
