// The console's rights checks over a table of operators, on SQLite and PostgreSQL: ADMIN, an
// operator with and without the right, a column without a value, a missing operator, the letter
// case of the name; the refusal box and its texts; rights read afresh at every check.
#include <QtTest>
#include "common/TestDb.h"
#include "common/CajaInesperada.h"
#include "shared/rights/Derechos.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

using namespace orv;

namespace {

// ADMIN holds no right at all: its checks must pass without reading a column. ANA holds some;
// CUEELI and CODELI are left without a value. O'BRIEN proves that the name is bound.
void insertOperators(Database &db)
{
    QStringList consoleRights = rightsColumns().mid(0, 30);
    QString cols = QStringLiteral("NOMBRE, PASS, ") + consoleRights.join(QStringLiteral(", "));
    QString marks = QStringLiteral("?, ?") + QStringLiteral(", ?").repeated(consoleRights.size());
    const QString insert = QStringLiteral("INSERT INTO operadores (%1) VALUES (%2)").arg(cols, marks);

    auto row = [&](const QString &name, const QStringList &granted, const QStringList &nulls) {
        QVariantList values{name, QStringLiteral("x")};
        for (const QString &c : consoleRights)
            values << (nulls.contains(c) ? QVariant(QMetaType::fromType<int>()) : QVariant(granted.contains(c) ? 1 : 0));
        db.exec(insert, values);
    };
    row(QStringLiteral("ADMIN"), {}, {});
    row(QStringLiteral("ANA"),
        {"ACCESOQV", "CUEADD", "CODADD", "CODCRETIME", "DESADM", "APAGATODOS", "CONFPUE"},
        {"CUEELI", "CODELI"});
    row(QStringLiteral("O'BRIEN"), {"CUEADD"}, {});
}

struct Case {
    const char *operatorName;
    RightsCheck check;
    int action;
    bool show;
    bool allowed;
    bool box;
};

const Case Cases[] = {
    // ADMIN exactly: allowed whatever its columns say.
    {"ADMIN", RightsCheck::Cuentas, 0, true, true, false},
    {"ADMIN", RightsCheck::Acciones, 0, true, true, false},
    {"ADMIN", RightsCheck::Grupos, 0, true, true, false},
    // "admin" finds the ADMIN row but is not the administrator: the columns decide.
    {"admin", RightsCheck::Cuentas, 0, true, false, true},
    {"admin", RightsCheck::Cuentas, 3, true, true, false},
    // With and without the right; the name found ignoring letter case.
    {"ANA", RightsCheck::Cuentas, 0, true, true, false},
    {"ana", RightsCheck::Cuentas, 0, true, true, false},
    {"ANA", RightsCheck::Cuentas, 1, true, false, true},
    {"ANA", RightsCheck::Cuentas, 1, false, false, false},
    {"ANA", RightsCheck::Cuentas, 2, true, false, true},    // no value: refused
    {"ANA", RightsCheck::Cuentas, 3, true, true, false},    // no column
    {"ANA", RightsCheck::Cuentas, 14, true, true, false},
    {"ANA", RightsCheck::Cuentas, -1, true, true, false},
    {"ANA", RightsCheck::Codigos, 0, true, true, false},
    {"ANA", RightsCheck::Codigos, 1, true, false, true},
    {"ANA", RightsCheck::Codigos, 2, false, false, false},
    {"ANA", RightsCheck::Codigos, 3, false, true, false},
    {"ANA", RightsCheck::Codigos, 9, true, true, false},
    {"ANA", RightsCheck::Acciones, 4, true, true, false},
    {"ANA", RightsCheck::Acciones, 5, true, false, true},
    {"ANA", RightsCheck::Acciones, 0, true, false, true},
    {"ANA", RightsCheck::Acciones, 7, true, true, false},
    {"ANA", RightsCheck::Acciones, 1, true, true, false},
    {"ANA", RightsCheck::Acciones, 2, true, true, false},
    {"ANA", RightsCheck::Acciones, 9, true, true, false},
    {"ANA", RightsCheck::Puestos, 0, true, true, false},
    {"ANA", RightsCheck::Grupos, 0, true, false, true},
    // The point of sale's numbers: a right without a value refuses, a number outside the table passes.
    {"ADMIN", RightsCheck::PuntoDeVenta, 10, true, true, false},
    {"ANA", RightsCheck::PuntoDeVenta, 10, true, false, true},
    {"ANA", RightsCheck::PuntoDeVenta, 0, true, false, true},
    {"ANA", RightsCheck::PuntoDeVenta, 7, true, true, false},
    {"PEPE", RightsCheck::PuntoDeVenta, 7, true, false, false},
    {"O'BRIEN", RightsCheck::Cuentas, 0, true, true, false},
    {"O'BRIEN", RightsCheck::Cuentas, 1, true, false, true},
    // No such operator: refused without a box, even where no column is read.
    {"PEPE", RightsCheck::Cuentas, 3, true, false, false},
    {"PEPE", RightsCheck::Acciones, 9, true, false, false},
    {"PEPE", RightsCheck::Grupos, 0, true, false, false},
    {"", RightsCheck::Puestos, 0, true, false, false},
    {"ANA' OR '1'='1", RightsCheck::Cuentas, 0, true, false, false},
};

QString describe(const Case &c)
{
    return QStringLiteral("%1 check %2 action %3 show %4")
        .arg(QString::fromUtf8(c.operatorName)).arg(int(c.check)).arg(c.action).arg(c.show);
}

} // namespace

class TstDerechos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnsAreConsoleRights();
    void checksOverOperators_data() { orvtest::addEngineRows(); }
    void checksOverOperators();
    void rightsReadAfresh_data() { orvtest::addEngineRows(); }
    void rightsReadAfresh();
    void refusalTextsTranslated();
    void databaseFailureThrows();

private:
    orvtest::CajasVistas<MessageBox::Request> boxes_;
};

void TstDerechos::init()
{
    boxes_.clear();
    MessageBox::setHook([this](const MessageBox::Request &r) {
        boxes_ << r;
        return MessageBox::Answer::Ok;
    });
}

void TstDerechos::cleanup()
{
    orvtest::sinCajasSinMirar(boxes_);
    MessageBox::setHook({});
}

void TstDerechos::columnsAreConsoleRights()
{
    // Every column a check reads is one of the 30 rights the console's Operadores dataset binds.
    const QStringList bound = rightsColumns().mid(0, 30);
    int columns = 0;
    for (RightsCheck check : {RightsCheck::Cuentas, RightsCheck::Codigos, RightsCheck::Acciones,
                              RightsCheck::Puestos, RightsCheck::Grupos}) {
        for (int action = -1; action <= 20; ++action) {
            const QString c = rightsColumn(check, action);
            if (c.isEmpty())
                continue;
            QVERIFY2(bound.contains(c), qPrintable(c));
            ++columns;
        }
    }
    QCOMPARE(rightsColumn(RightsCheck::Cuentas, 3), QString());
    QCOMPARE(rightsColumn(RightsCheck::Cuentas, 12), QStringLiteral("CUEMODFECHACAD"));
    QCOMPARE(rightsColumn(RightsCheck::Codigos, 8), QStringLiteral("CODGESSEG"));
    QCOMPARE(rightsColumn(RightsCheck::Acciones, 8), QStringLiteral("DESACTIVA"));
    QCOMPARE(rightsColumn(RightsCheck::Acciones, 9), QString());
}

void TstDerechos::checksOverOperators()
{
    ORV_TEST_DB(t);
    insertOperators(t.db());
    QString current;
    Derechos derechos(t.db(), [&] { return current; });

    for (const Case &c : Cases) {
        current = QString::fromUtf8(c.operatorName);
        boxes_.clear();
        bool allowed = false;
        switch (c.check) {
        case RightsCheck::Cuentas: allowed = derechos.comprobar_permiso_cuentas(c.show, c.action); break;
        case RightsCheck::Codigos: allowed = derechos.comprobar_permiso_codigos(c.show, c.action); break;
        case RightsCheck::Acciones: allowed = derechos.comprobar_permiso_acciones(c.action); break;
        case RightsCheck::Puestos: allowed = derechos.comprobar_permiso_puestos(); break;
        case RightsCheck::Grupos: allowed = derechos.comprobar_permiso_grupos(); break;
        case RightsCheck::PuntoDeVenta:
        case RightsCheck::Configuracion: allowed = derechos.comprobar(c.check, c.action, c.show); break;
        }
        QVERIFY2(allowed == c.allowed, qPrintable(describe(c)));
        QVERIFY2(boxes_.size() == (c.box ? 1 : 0), qPrintable(describe(c)));
        if (c.box) {
            QCOMPARE(boxes_[0].text, current + QStringLiteral(":\n\nNo tiene permiso para realizar esta operación."));
            QCOMPARE(boxes_[0].caption, QStringLiteral("Atención"));
            QCOMPARE(boxes_[0].icon, MessageBox::Icon::Warning);
            QCOMPARE(boxes_[0].buttons, MessageBox::Buttons::Ok);
        }
        // The widget-free decision says the same, without any box.
        const RightsDecision d = decidirPermiso(t.db(), current, c.check, c.action, c.show);
        QVERIFY2(d.allowed == c.allowed && d.showRefusal == c.box, qPrintable(describe(c)));
    }
}

void TstDerechos::rightsReadAfresh()
{
    ORV_TEST_DB(t);
    insertOperators(t.db());
    QString current = QStringLiteral("ANA");
    Derechos derechos(t.db(), [&] { return current; });

    // A right granted or taken in the configuration program counts at the next check.
    QVERIFY(!derechos.comprobar_permiso_cuentas(false, 1));
    t.db().exec(QStringLiteral("UPDATE operadores SET CUEMOD = ? WHERE NOMBRE = ?"), {1, QStringLiteral("ANA")});
    QVERIFY(derechos.comprobar_permiso_cuentas(false, 1));
    t.db().exec(QStringLiteral("UPDATE operadores SET CUEMOD = ? WHERE NOMBRE = ?"), {0, QStringLiteral("ANA")});
    QVERIFY(!derechos.comprobar_permiso_cuentas(false, 1));

    // An operator deleted after the login is refused everything silently, ADMIN included; the
    // operator change makes the next check ask for the new name.
    current = QStringLiteral("ADMIN");
    QVERIFY(derechos.comprobar_permiso_grupos());
    t.db().exec(QStringLiteral("DELETE FROM operadores WHERE NOMBRE = ?"), {QStringLiteral("ADMIN")});
    QVERIFY(!derechos.comprobar_permiso_grupos());
    QVERIFY(!derechos.comprobar_permiso_cuentas(true, 3));
    QVERIFY(boxes_.isEmpty());
    current = QStringLiteral("ANA");
    QVERIFY(derechos.comprobar_permiso_puestos());
}

void TstDerechos::refusalTextsTranslated()
{
    orvtest::TestDb t(DbEngine::SQLite);
    insertOperators(t.db());
    Translator tr;
    QVERIFY(tr.loadFile(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmMain.sil")));
    tr.setLanguage(2);
    Derechos derechos(t.db(), [] { return QStringLiteral("ANA"); }, &tr);
    QVERIFY(!derechos.comprobar_permiso_grupos());
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, QStringLiteral("ANA:\n\nYou are not allowed to do this."));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Attention"));
}

void TstDerechos::databaseFailureThrows()
{
    // A failed read is not taken for a refusal or a grant: it reaches the application's handler.
    orvtest::TestDb t(DbEngine::SQLite);
    t.db().exec(QStringLiteral("DROP TABLE operadores"));
    Derechos derechos(t.db(), [] { return QStringLiteral("ANA"); });
    QVERIFY_THROWS_EXCEPTION(DbError, derechos.comprobar_permiso_puestos());
    QVERIFY(boxes_.isEmpty());
}

QTEST_MAIN(TstDerechos)
#include "tst_derechos.moc"
