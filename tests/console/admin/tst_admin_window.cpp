// The station editor, the group dialog and the MAC-learning dialog offscreen, through their
// controls: what the editor shows for a new and an existing station, typing that moves on, a
// refusal that keeps the dialog open on the box at fault, a save, group names, and learning one
// station's MAC into the open editor over a fake neighbour table.
#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include "common/TestDb.h"
#include "common/CajaInesperada.h"
#include "console/admin/Administracion.h"
#include "console/admin/ui/MacDialogo.h"
#include "console/admin/ui/TFrmNGrupo.h"
#include "console/admin/ui/TFrmNPuestos.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"

using namespace orv;

namespace {
// Answers MAC lookups from the macs map alone: an address not in it gives an empty string, and a
// host name never resolves to an address.
class FakeResolutor : public ResolutorMac {
public:
    QMap<QString, QString> macs;
    QString direccionDeHost(const QString &) override { return {}; }
    QString macDeDireccion(const QString &ip) override { return macs.value(ip); }
};

// Finds a control by object name and stops the whole run with qFatal when it is missing, so a
// renamed control fails plainly instead of dereferencing null later in the test.
template <class T> T *hijo(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
} // namespace

class TstAdminWindow : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // Every message box the code under test asks for during a test, in order, so a test can count
    // them and check their icon and text.
    orvtest::CajasVistas<MessageBox::Request> boxes_;
private slots:
    void initTestCase()
    {
        // A home of its own (config.ini is written there) with the language files.
        QVERIFY(home_.isValid());
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        // Takes the *.sil language files from the source tree named by ORV_SOURCE_DIR, so the
        // editors can load their texts from the temporary home.
        const QDir src(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language"));
        for (const QString &f : src.entryList({QStringLiteral("*.sil")}, QDir::Files))
            QFile::copy(src.filePath(f), home_.path() + QStringLiteral("/language/") + f);
        ProgramPaths::setHome(home_.path());
        // Each box is recorded and answered Ok at once, so no modal box blocks the offscreen run
        // and the dialog sees it as dismissed.
        MessageBox::setHook([this](const MessageBox::Request &r) {
            boxes_ << r;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanupTestCase()
    {
        // Clears the hook and the home so nothing set here reaches code that runs after this test
        // case.
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }
    // After each test the recorded boxes are handed to sinCajasSinMirar.
    void cleanup() { orvtest::sinCajasSinMirar(boxes_); }
    // Emptied before each test so boxes_.size() counts only the boxes of the running test.
    void init() { boxes_.clear(); }

    void editorNuevo();
    void direccionTecleada_data();
    void direccionTecleada();
    void editorModificarYMac();
    void grupo();
};

void TstAdminWindow::editorNuevo()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    t.db().exec("INSERT INTO Grupos (Nombre) VALUES ('Sala A'), ('Sala B')");
    const int b = t.db().scalar("SELECT ID FROM Grupos WHERE Nombre = 'Sala B'").toInt();
    // With station 6 the only one stored, the new-station editor proposes 7, as checked below.
    t.db().exec("INSERT INTO puestos (npuesto, ip, ip1, ip2, ip3, ip4, libre, grupo) VALUES (6, '10.0.0.6', 10, 0, 0, 6, '1', 0)");
    AdministracionPuestos admin(t.db(), nullptr);
    TFrmnpuestos d(admin, 1, false, nullptr);
    // Group b is passed, and the group combo comes up on "Sala B".
    d.prepararNuevo(b);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(hijo<QSpinBox>(&d, "Spin_npuesto")->value(), 7);
    QVERIFY(hijo<QSpinBox>(&d, "Spin_npuesto")->isEnabled());
    QVERIFY(!hijo<QPushButton>(&d, "BtnWol")->isEnabled());
    QVERIFY(hijo<QWidget>(&d, "panelip")->isVisible());
    QVERIFY(!hijo<QLineEdit>(&d, "DBEdit7")->isVisible());
    QCOMPARE(hijo<QLabel>(&d, "Labeliphost")->text(), QStringLiteral("Dirección IP:"));
    auto *grupo = hijo<QComboBox>(&d, "cmb_grupo");
    // Three entries with the two groups inserted above.
    QCOMPARE(grupo->count(), 3);
    QCOMPARE(grupo->currentText(), QStringLiteral("Sala B"));
    QCOMPARE(hijo<QComboBox>(&d, "ComboBoxNivel")->count(), 5);
    QCOMPARE(hijo<QComboBox>(&d, "cmb_tipo")->currentIndex(), 0);

    // Digits only; three characters move to the next box, the fourth box to the MAC.
    auto *ip1 = hijo<QLineEdit>(&d, "DBEdit2");
    ip1->setFocus();
    // The letter is dropped, so "1a92" leaves "192", and the third digit moves the focus on to
    // DBEdit3.
    QTest::keyClicks(ip1, QStringLiteral("1a92"));
    QCOMPARE(ip1->text(), QStringLiteral("192"));
    // Typing goes to whatever box holds the focus, so each automatic move is tested by where the
    // next keys land.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("168"));
    QCOMPARE(hijo<QLineEdit>(&d, "DBEdit3")->text(), QStringLiteral("168"));
    // "256" is accepted key by key into DBEdit4 and only refused on save; the address so far is
    // 192.168.256.100.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("256"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
    QCOMPARE(QApplication::focusWidget(), hijo<QLineEdit>(&d, "DBEdit8"));
    // Lowercase MAC digits are shown in uppercase, and two characters fill a MAC box and move the
    // focus to DBEdit9.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QCOMPARE(hijo<QLineEdit>(&d, "DBEdit8")->text(), QStringLiteral("AB"));
    QCOMPARE(QApplication::focusWidget(), hijo<QLineEdit>(&d, "DBEdit9"));

    // 256 is refused with the error icon; the dialog stays open on the first address box.
    QTest::mouseClick(hijo<QPushButton>(&d, "btnAceptar"), Qt::LeftButton);
    // First save: the one error box for 256 and nothing written.
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].icon, MessageBox::Icon::Error);
    QVERIFY(boxes_[0].text.contains(QStringLiteral("255")));
    QVERIFY(d.isVisible());
    QCOMPARE(QApplication::focusWidget(), ip1);
    // Still only station 6, so a refused save writes no row.
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM puestos").toInt(), 1);

    hijo<QLineEdit>(&d, "DBEdit4")->setText(QStringLiteral("1"));
    // A MAC whose first box is filled must be whole.
    QTest::mouseClick(hijo<QPushButton>(&d, "btnAceptar"), Qt::LeftButton);
    // Second save: a box for the MAC that has only its first pair, "AB", with the focus back on
    // that pair.
    QCOMPARE(boxes_.size(), 2);
    QCOMPARE(QApplication::focusWidget(), hijo<QLineEdit>(&d, "DBEdit8"));
    // With the first MAC box empty the MAC counts as absent and is saved empty.
    hijo<QLineEdit>(&d, "DBEdit8")->clear();
    // Index 1 of cmb_tipo saves libre as false; the existing station with libre '0' shows index 1
    // in editorModificarYMac.
    hijo<QComboBox>(&d, "cmb_tipo")->setCurrentIndex(1);
    hijo<QComboBox>(&d, "ComboBoxNivel")->setCurrentIndex(2);
    QTest::mouseClick(hijo<QPushButton>(&d, "btnAceptar"), Qt::LeftButton);
    // No new box, so the third save went through and the dialog closed as accepted.
    QCOMPARE(boxes_.size(), 2);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    const std::optional<FilaPuesto> f = admin.LeerPuesto(7);
    QVERIFY(f);
    QCOMPARE(f->ip, QStringLiteral("192.168.1.100"));
    QVERIFY(!f->libre);
    QCOMPARE(f->nivel, 2);
    QCOMPARE(f->grupo, b);
    QVERIFY(f->mac.isEmpty());
}

void TstAdminWindow::direccionTecleada_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("guardada");
    QTest::newRow("with its dots") << "192.168.1.101" << "192.168.1.101";
    QTest::newRow("short numbers") << "10.0.0.9" << "10.0.0.9";
    // With no dots each group of three digits moves to the next box, and the leading zeros of
    // "001" are not stored.
    QTest::newRow("no dots, three digits each") << "192168001101" << "192.168.1.101";
    QTest::newRow("a dot after three digits") << "192.168.001.7" << "192.168.1.7";
}

// An address typed key by key into the first box, as the operator types it.
void TstAdminWindow::direccionTecleada()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, guardada);
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    AdministracionPuestos admin(t.db(), nullptr);
    TFrmnpuestos d(admin, 1, false, nullptr);
    d.prepararNuevo(0);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    hijo<QLineEdit>(&d, "DBEdit2")->setFocus();
    // Each character is sent to the focused widget as the operator would type it; setText would
    // skip the moving between boxes and the handling of dots.
    for (const QChar ch : tecleado)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::mouseClick(hijo<QPushButton>(&d, "btnAceptar"), Qt::LeftButton);
    QCOMPARE(boxes_.size(), 0);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // With no group and an empty station list, the new station is saved as number 1.
    QCOMPARE(admin.LeerPuesto(1)->ip, guardada);
}

void TstAdminWindow::editorModificarYMac()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    t.db().exec("INSERT INTO Grupos (Nombre) VALUES ('Sala A')");
    // Station 3 with a full MAC, libre '0', group 1 and level 4, which the controls below must
    // show.
    t.db().exec("INSERT INTO puestos (npuesto, ip, ip1, ip2, ip3, ip4, host, mac, libre, grupo, NivelSeguridad) "
                "VALUES (3, '127.0.0.3', 127, 0, 0, 3, 'PC3', '0A-0B-0C-0D-0E-0F', '0', 1, 4)");
    AdministracionPuestos admin(t.db(), nullptr);
    TFrmnpuestos d(admin, 1, false, nullptr);
    d.prepararModificar(*admin.LeerPuesto(3));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // An existing station keeps its number: the spin box is disabled.
    QVERIFY(!hijo<QSpinBox>(&d, "Spin_npuesto")->isEnabled());
    QCOMPARE(hijo<QSpinBox>(&d, "Spin_npuesto")->value(), 3);
    // DBEdit5 holds the fourth part of the address and DBEdit13 the last MAC pair.
    QCOMPARE(hijo<QLineEdit>(&d, "DBEdit5")->text(), QStringLiteral("3"));
    QCOMPARE(hijo<QLineEdit>(&d, "DBEdit13")->text(), QStringLiteral("0F"));
    QCOMPARE(hijo<QComboBox>(&d, "cmb_tipo")->currentIndex(), 1);
    QCOMPARE(hijo<QComboBox>(&d, "cmb_grupo")->currentText(), QStringLiteral("Sala A"));
    QCOMPARE(hijo<QComboBox>(&d, "ComboBoxNivel")->currentIndex(), 4);
    QVERIFY(hijo<QPushButton>(&d, "BtnWol")->isEnabled());

    // BtnWol opens the learning of this station; the MAC found fills the editor's boxes.
    auto r = std::make_shared<FakeResolutor>();
    r->macs[QStringLiteral("127.0.0.3")] = QStringLiteral("52-54-00-12-34-56");
    std::unique_ptr<TFrmWolMac> wol;
    // BtnWol calls this with the station's number; the learning dialog is built for that station
    // only, and each MAC it learns is passed to the editor's setMac.
    d.setAprenderMac([&](int n) {
        wol = std::make_unique<TFrmWolMac>(t.params(), r, QList<int>{n}, false, true, 1, &d);
        QObject::connect(wol.get(), &TFrmWolMac::macAprendida, &d, [&d](int, const QString &mac) { d.setMac(mac); });
    });
    QTest::mouseClick(hijo<QPushButton>(&d, "BtnWol"), Qt::LeftButton);
    QVERIFY(wol);
    QVERIFY(wol->findChild<QLabel *>(QStringLiteral("lbl_one")));
    // The spy is attached before BtnOK is pressed so that the job's terminado signal cannot be
    // missed.
    QSignalSpy fin(&wol->trabajo(), &TrabajoMac::terminado);
    QTest::mouseClick(hijo<QPushButton>(wol.get(), "BtnOK"), Qt::LeftButton);
    QVERIFY(fin.wait(10000));
    // QTRY_COMPARE retries until the first MAC box shows "52"; DBEdit13 then shows "56".
    QTRY_COMPARE(hijo<QLineEdit>(&d, "DBEdit8")->text(), QStringLiteral("52"));
    QCOMPARE(hijo<QLineEdit>(&d, "DBEdit13")->text(), QStringLiteral("56"));
    auto *tree = hijo<QTreeWidget>(wol.get(), "TreeView");
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 1);
    QVERIFY(tree->topLevelItem(1)->child(0)->text(0).endsWith(QStringLiteral(" 3...")));
    // Stored at once, even if the editor is cancelled afterwards.
    QTest::mouseClick(hijo<QPushButton>(wol.get(), "BtnCancel"), Qt::LeftButton);
    QTest::mouseClick(hijo<QPushButton>(&d, "BtnCancelar"), Qt::LeftButton);
    QCOMPARE(admin.LeerPuesto(3)->mac, QStringLiteral("52-54-00-12-34-56"));
}

void TstAdminWindow::grupo()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    AdministracionPuestos admin(t.db(), nullptr);
    // CrearGrupo returns the new group's ID, used below to open the dialog on an existing group.
    const int a = admin.CrearGrupo(QStringLiteral("Sala A"));
    admin.CrearGrupo(QStringLiteral("Sala B"));
    {
        // ID 0 and an empty name: the dialog for a new group.
        TFrmNGrupo d(admin, 1, 0, QString(), nullptr);
        d.show();
        auto *edit = hijo<QLineEdit>(&d, "EditNombre");
        QCOMPARE(edit->maxLength(), 49);
        // An empty name is refused with a box.
        QTest::mouseClick(hijo<QPushButton>(&d, "BtnOK"), Qt::LeftButton);
        QCOMPARE(boxes_.size(), 1);   // NoGrupo
        // "sala b" is refused as a duplicate of "Sala B" even though the case differs, and the
        // dialog stays open.
        QTest::keyClicks(edit, QStringLiteral("sala b"));
        QTest::mouseClick(hijo<QPushButton>(&d, "BtnOK"), Qt::LeftButton);
        QCOMPARE(boxes_.size(), 2);   // GrupoDup
        QVERIFY(d.isVisible());
        edit->setText(QStringLiteral("Bar"));
        QTest::mouseClick(hijo<QPushButton>(&d, "BtnOK"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.nombre(), QStringLiteral("Bar"));
    }
    {
        // Its own name: closes without a change.
        TFrmNGrupo d(admin, 1, a, QStringLiteral("Sala A"), nullptr);
        d.show();
        QCOMPARE(hijo<QLineEdit>(&d, "EditNombre")->text(), QStringLiteral("Sala A"));
        QTest::mouseClick(hijo<QPushButton>(&d, "BtnOK"), Qt::LeftButton);
        // Saving the group under its own name closes the dialog as rejected and shows no box.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(boxes_.size(), 2);
    }
}

QTEST_MAIN(TstAdminWindow)
#include "tst_admin_window.moc"
