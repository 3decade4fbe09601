// The point of sale, the configuration and the listings programs under their own application
// object, as each main() makes it: a database error that no handler of the window catches, raised
// from a timer and from a key press, is told in the venue's language without the engine's text
// or the statement, by a box that does not hold the event loop, and the window goes on working.
#include "common/TestDb.h"
#include "config/ParametrosMontado.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "reports/ui/TFrmlistados.h"
#include "shared/db/ui/AplicacionPrograma.h"
#include "shared/login/ui/ProgramLogin.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {

class LoginListados : public ProgramLogin {
public:
    std::shared_ptr<Database> db;
    bool exec(bool) override { return true; }
    QString operatorName() const override { return AdminName; }
    std::shared_ptr<Database> database() const override { return db; }
};

// A handler of the window's that lets a real engine error escape.
class Fallo : public QObject {
public:
    explicit Fallo(Database &db) : db_(db) {}
    void provocar() { db_.scalar(QStringLiteral("SELECT texto FROM tabla_que_no_hay")); }
protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F12)
            provocar();
        return false;
    }
private:
    Database &db_;
};

} // namespace

class TstErrorSinCapturar : public QObject {
    Q_OBJECT
    QList<MessageBox::Request> cajas_;
private slots:
    void initTestCase()
    {
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        ProgramPaths::setHome({});
        ProgramLanguage::apply(QStringLiteral("Español"), 1);
    }

    void programaSigue_data()
    {
        QTest::addColumn<QString>("programa");
        for (const char *p : {"TPV", "Parametros", "Reports"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void programaSigue()
    {
        QFETCH(QString, programa);
        QVERIFY(qobject_cast<AplicacionPrograma *>(QCoreApplication::instance()));
        QTemporaryDir home;
        orvtest::prepararCarpetaParametros(home.path(), false);
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        OperadoresRepo(t.db()).guardar(true, AdminName, "", "", Derechos67(NumDerechos, true));
        t.db().exec(QStringLiteral("UPDATE opciones SET idioma = 1"));   // English

        std::unique_ptr<QWidget> ventana;
        orvtest::FakeLogin loginParametros;
        LoginListados loginListados;
        ConexionTPV conexion;
        if (programa == QLatin1String("TPV")) {
            auto db = std::shared_ptr<Database>(t.connect().release());
            conexion.login = [](bool) { return true; };
            conexion.operador = [] { return AdminName; };
            conexion.database = [db] { return db; };
            conexion.idioma = [](int) {};
            auto *frm = new TFrmTPV(conexion);
            ventana.reset(frm);
            QSignalSpy arranque(frm, &TFrmTPV::startFinished);
            frm->show();
            QVERIFY(arranque.wait(5000));
            QVERIFY(arranque.at(0).at(0).toBool());
        } else if (programa == QLatin1String("Parametros")) {
            loginParametros.db = t.connect();
            auto *frm = new TFrmConsola(loginParametros);
            ventana.reset(frm);
            frm->show();
            QVERIFY(frm->iniciar());
        } else {
            loginListados.db = std::shared_ptr<Database>(t.connect().release());
            auto *frm = new reports::TFrmlistados(loginListados);
            ventana.reset(frm);
            frm->show();
            QVERIFY(frm->TimerLoadTimer());
        }
        QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
        QCOMPARE(ProgramLanguage::number(), 2);
        cajas_.clear();

        const QString esperado = QStringLiteral("The database returned an error. The operation was not done. "
                                                "The details are in the program's log.");
        Fallo fallo(t.db());
        // From a timer: told without waiting for a click, and the timers go on.
        QTimer::singleShot(0, ventana.get(), [&fallo] { fallo.provocar(); });
        QTRY_COMPARE(cajas_.size(), 1);
        QCOMPARE(cajas_.at(0).text, esperado);
        QVERIFY(!cajas_.at(0).waits);
        QCOMPARE(cajas_.at(0).caption, QStringLiteral("Attention"));
        // From a key press in the window.
        ventana->installEventFilter(&fallo);
        ventana->activateWindow();
        QTest::keyClick(ventana.get(), Qt::Key_F12);
        QTRY_COMPARE(cajas_.size(), 2);
        QCOMPARE(cajas_.at(1).text, esperado);
        QVERIFY(!cajas_.at(1).waits);
        ventana->removeEventFilter(&fallo);
        // The program is still there and still answers.
        bool despues = false;
        QTimer::singleShot(0, ventana.get(), [&despues] { despues = true; });
        QTRY_VERIFY(despues);
        QVERIFY(ventana->isVisible());
        QCOMPARE(cajas_.size(), 2);
    }
};

int main(int argc, char **argv)
{
    AplicacionPrograma app(argc, argv);
    TstErrorSinCapturar t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_error_sin_capturar.moc"
