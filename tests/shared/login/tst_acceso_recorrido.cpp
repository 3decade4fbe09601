// The login windows as each of the four programs shows them, in Spanish and in English: the
// connection page in both modes, the server browser reached from its list, the operator page, the
// refusal of an operator without the program's right and the change of operator. Nothing may be cut; in English nothing
// may be Spanish (the dialog's own texts are English in both). ORV_SCREENSHOT_DIR keeps pictures.
#include <QtTest>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "common/Recortes.h"
#include "platform/ui/TitulosVentana.h"
#include "shared/login/AccesoFixtures.h"
#include "shared/login/ui/UAcceso.h"
#include "shared/login/ui/UFrmSQLServers.h"

using namespace orv;

class TstAccesoRecorrido : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    std::unique_ptr<orvtest::TestDb> venue_;
private slots:
    void initTestCase();
    void cleanupTestCase() { venue_.reset(); }
    void ventanas_data();
    void ventanas();
};

void TstAccesoRecorrido::initTestCase()
{
    QVERIFY(home_.isValid());
    orv::TitulosVentana::instalar();   // as every program's main does
    qputenv("ORVENDA_HOME", home_.path().toUtf8());
    QDir().mkpath(home_.path() + QStringLiteral("/database"));
    QDir().mkpath(home_.path() + QStringLiteral("/language"));
    const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
    for (const char *f : {"FrmAcceso.sil", "FrmSQLServers.sil"})
        QFile::copy(src + QString::fromLatin1(f), home_.path() + QStringLiteral("/language/") + QString::fromLatin1(f));
    venue_ = orvtest::makeDb(DbEngine::SQLite, {{QStringLiteral("NADIE"), QStringLiteral("1"), {}}});
}

void TstAccesoRecorrido::ventanas_data()
{
    QTest::addColumn<int>("derecho");
    QTest::addColumn<int>("idioma");
    const char *programas[] = {"console", "config", "pos", "listings"};
    for (int d = 0; d < 4; ++d)
        for (int i : {1, 2})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QString::fromLatin1(programas[d]), i == 1 ? "es" : "en")))
                << d << i;
}

void TstAccesoRecorrido::ventanas()
{
    QFETCH(int, derecho);
    QFETCH(int, idioma);
    QFile::remove(home_.path() + QStringLiteral("/database/config.ini"));
    // The name each program shows after its windows' titles, as it names itself.
    const QString programas[] = {QStringLiteral("Orvenda 2008"), QStringLiteral("Orvenda 2008"), QStringLiteral("TPV"),
                                 idioma == 1 ? QStringLiteral("Listados e informes") : QStringLiteral("Listings and reports")};
    QGuiApplication::setApplicationDisplayName(programas[qBound(0, derecho, 3)]);
    const QString sufijo = QStringLiteral("%1-%2").arg(derecho).arg(idioma == 1 ? "es" : "en");
    QStringList problemas;
    const auto revisar = [&](QWidget *w, const QString &nombre) {
        QVERIFY2(w && w->isVisible(), qPrintable(nombre));
        orvtest::guardarCaptura(w, QStringLiteral("acceso-%1-%2").arg(nombre, sufijo));
        for (const QString &l : orvtest::textosRecortados(w))
            problemas << nombre + QStringLiteral(": ") + l;
        if (idioma == 2)
            for (const QString &l : orvtest::textosQueParecenEspanol(w, {QStringLiteral("NADIE")}))
                problemas << nombre + QStringLiteral(" (Spanish): ") + l;
    };
    // Looks at the modal window `abrir` shows, then cancels it.
    const auto modal = [&](const QString &nombre, const std::function<void()> &abrir) {
        bool visto = false;
        QTimer t;
        t.setInterval(30);
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || visto || qobject_cast<TFrmAcceso *>(m))
                return;
            if (auto *b = qobject_cast<TFrmSQLServers *>(m); b && !b->loaded())
                return;   // looked at once its list is filled
            visto = true;
            revisar(m, nombre);
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
        });
        t.start();
        abrir();
        t.stop();
        if (!visto)
            problemas << nombre + QStringLiteral(": not opened");
    };

    TFrmAcceso dlg(AccessRight(derecho), idioma);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    revisar(&dlg, QStringLiteral("archivo"));

    // Engine mode with server authentication, then the browser from the servers' list.
    auto *tipo = dlg.findChild<QComboBox *>(QStringLiteral("cboConnectiontype"));
    auto *auth = dlg.findChild<QComboBox *>(QStringLiteral("cmb_authentication"));
    auto *servidores = dlg.findChild<QComboBox *>(QStringLiteral("cboServers"));
    QVERIFY(tipo && auth && servidores);
    tipo->setFocus();
    QTest::keyClick(tipo, Qt::Key_Down);
    QCOMPARE(tipo->currentIndex(), 1);
    auth->setFocus();
    QTest::keyClick(auth, Qt::Key_Down);
    QCOMPARE(auth->currentIndex(), 1);
    revisar(&dlg, QStringLiteral("servidor"));
    modal(QStringLiteral("buscarservidores"), [&] {
        const int browse = servidores->findText(QStringLiteral("<Browse for more...>"));
        QVERIFY(browse >= 0);
        servidores->showPopup();
        QAbstractItemView *v = servidores->view();
        QVERIFY(QTest::qWaitFor([v] { return v->isVisible(); }, 2000));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(browse, 0)).center());
    });

    // File mode again: connect to the venue's file, then the operator page and its refusal.
    tipo->setFocus();
    QTest::keyClick(tipo, Qt::Key_Up);
    auto *archivos = dlg.findChild<QComboBox *>(QStringLiteral("cboDatabases"));
    archivos->setEditText(venue_->params().file);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("pass"))->isVisible(), true);
    revisar(&dlg, QStringLiteral("operador"));
    dlg.findChild<QLineEdit *>(QStringLiteral("pass"))->setText(QStringLiteral("1"));
    modal(QStringLiteral("sinpermiso"),
          [&] { QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton); });

    // The change of operator shows the operator page alone.
    dlg.hide();
    dlg.setSoloOperador(true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    revisar(&dlg, QStringLiteral("cambiooperador"));

    QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstAccesoRecorrido)
#include "tst_acceso_recorrido.moc"
