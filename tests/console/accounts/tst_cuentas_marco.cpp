// The nine credit windows inside the console as main.cpp assembles it, each opened the way the
// operator opens it, with the frame they draw themselves: no system title bar, their caption on a
// coloured strip along the top, and a 23 x 22 bitmap close button. A mouse click on that button
// closes the window in the middle of an entry and nothing is written or added; the title or the
// window dragged with the left button held moves it with the pointer, except the prepaid code's
// time top-up, which stays put. On both engines.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include "common/CajaInesperada.h"
#include "common/ConsolaMontada.h"
#include "common/DialogosModales.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "console/accounts/ui/VentanasCodigos.h"
#include "console/accounts/ui/VentanasRecarga.h"
#include "shared/change/ui/TTrayBtn.h"
#include "platform/MessageBox.h"

using namespace orv;

namespace {

void prepararBase(orvtest::TestDb &b)
{
    Database &db = b.db();
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
    db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B30', 'Media hora', ?, 30)"),
            {Dialect::moneyValue(Money::fromUnits(1))});
    db.exec(QStringLiteral("INSERT INTO copias (codigo, descripcion, precio, num_copias) VALUES ('C20', 'Veinte copias', ?, 20)"),
            {Dialect::moneyValue(Money::fromUnits(2))});
    db.exec(QStringLiteral("INSERT INTO recargas (codigo, descripcion, precio) VALUES ('R10', 'Diez', ?)"),
            {Dialect::moneyValue(Money::fromUnits(10))});
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
    // New accounts and codes are made in their windows.
    db.exec(QStringLiteral("UPDATE opciones SET op2_8 = 0, op3_3 = 0"));
    db.exec(QStringLiteral("INSERT INTO cuentas (login, nombre, tipo, tarifa, bonotiempo, bonotiempo_act, credito, bonocopias, pass) "
                           "VALUES ('EVA', 'Eva', '2', 'Fija', 600, 1, ?, 7, 'X')"),
            {Dialect::moneyValue(Money::fromUnits(3))});
    db.exec(QStringLiteral("INSERT INTO cuentas (login, tipo, tarifa, bonotiempo, bonotiempo_act, bonocopias, pass) "
                           "VALUES ('75550001', '9', 'Fija', 900, 1, 4, '1234')"));
}

QString saldos(Database &db)
{
    QStringList s;
    for (const QString &login : {QStringLiteral("EVA"), QStringLiteral("75550001")})
        s << db.scalar(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = ?"), {login}).toString()
          << db.scalar(QStringLiteral("SELECT credito FROM cuentas WHERE login = ?"), {login}).toString()
          << db.scalar(QStringLiteral("SELECT bonocopias FROM cuentas WHERE login = ?"), {login}).toString();
    s << db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toString()
      << db.scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas")).toString()
      << db.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas")).toString();
    return s.join(u' ');
}

void tecla(QWidget *w, Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k);
}

// A pending credit opened with its button (its kind ticked first) and closed by its own close
// button: the owner's total shows no line more.
void sinLinea(QCheckBox *tipo, QPushButton *abrir, QLabel *total, QStringList &fallos)
{
    if (!tipo->isChecked())
        QTest::mouseClick(tipo, Qt::LeftButton, {}, QPoint(4, tipo->height() / 2));
    const QString antes = total->text();
    QTest::mouseClick(abrir, Qt::LeftButton);
    if (total->text() != antes)
        fallos << QStringLiteral("%1: '%2' became '%3'").arg(abrir->objectName(), antes, total->text());
}

// Presses the left button on w at `en`, moves the pointer by `d` in two steps and releases it:
// each step is given where the pointer is on the screen, as a real pointer goes on while the
// window under it moves.
void arrastrar(QWidget *w, QPoint en, QPoint d)
{
    const QPoint inicio = w->mapToGlobal(en);
    QTest::mousePress(w, Qt::LeftButton, {}, en);
    QTest::mouseMove(w, w->mapFromGlobal(inicio + d / 2));
    QTest::mouseMove(w, w->mapFromGlobal(inicio + d));
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(inicio + d));
}

// The frame of one credit window: drawn by the window itself, dragged, then closed by its button
// in the middle of an entry.
struct Marco {
    QStringList vistas;
    QStringList fallos;

    void probar(QDialog *d, bool arrastrable)
    {
        const QString n = d->objectName();
        vistas << n;
        auto fallo = [&](const QString &f) { fallos << n + QStringLiteral(": ") + f; };
        if (!(d->windowFlags() & Qt::FramelessWindowHint))
            fallo(QStringLiteral("has the system's frame"));
        auto *tira = d->findChild<QWidget *>(QStringLiteral("Shape_caption"));
        auto *titulo = d->findChild<QLabel *>(QStringLiteral("lbl_caption"));
        auto *cerrar = d->findChild<TTrayBtn *>(QStringLiteral("TrayBtn1"));
        if (!tira || !titulo || !cerrar)
            return fallo(QStringLiteral("no drawn title"));
        if (tira->mapTo(d, QPoint(0, 0)).y() != 0 || tira->width() < d->width() - 2)
            fallo(QStringLiteral("the strip is not along the top"));
        if (titulo->text().isEmpty() || titulo->text() != d->windowTitle())
            fallo(QStringLiteral("caption '%1', title '%2'").arg(titulo->text(), d->windowTitle()));
        if (cerrar->size() != QSize(23, 22) || cerrar->glyph().isNull() || !tira->isAncestorOf(cerrar))
            fallo(QStringLiteral("close button %1 x %2").arg(cerrar->width()).arg(cerrar->height()));

        // The title, then the window's own ground (its bottom-left corner, under every control).
        for (QWidget *donde : {static_cast<QWidget *>(titulo), static_cast<QWidget *>(d)}) {
            const QPoint antes = d->pos();
            const QPoint en = donde == d ? QPoint(3, d->height() - 3) : QPoint(4, titulo->height() / 2);
            arrastrar(donde, en, QPoint(37, 23));
            const QPoint esperada = arrastrable ? antes + QPoint(37, 23) : antes;
            if (!QTest::qWaitFor([&] { return d->pos() == esperada; }))
                fallo(QStringLiteral("dragged from %1,%2 by 37,23: now at %3,%4")
                          .arg(antes.x()).arg(antes.y()).arg(d->pos().x()).arg(d->pos().y()));
        }

        // An entry begun: a voucher chosen (after "Nuevo" in a direct top-up).
        if (auto *r = qobject_cast<TFrmRecarga *>(d)) {
            tecla(r, Qt::Key_F1);
            r->DBLookCombo->setFocus();
            QTest::keyClick(r->DBLookCombo, Qt::Key_Down);
            if (!r->btncerrar->isEnabled() || r->Editsaldores->text().isEmpty())
                fallo(QStringLiteral("no entry begun"));
        } else if (auto *l = qobject_cast<TFrmLineaPendiente *>(d)) {
            l->DBLookCombo->setFocus();
            QTest::keyClick(l->DBLookCombo, Qt::Key_Down);
            if (l->Editsaldores->text().isEmpty())
                fallo(QStringLiteral("no line entered"));
        }
        QTest::mouseClick(cerrar, Qt::LeftButton);
        if (d->isVisible())
            fallo(QStringLiteral("still open after its close button"));
        else if (d->result() != QDialog::Rejected)
            fallo(QStringLiteral("closed as accepted"));
    }
};

} // namespace

class TstCuentasMarco : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        orvtest::fallarConCajas();
    }
    void cleanupTestCase() { MessageBox::setHook({}); }
    void nueveVentanas_data() { orvtest::addEngineRows(); }
    void nueveVentanas();
};

void TstCuentasMarco::nueveVentanas()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    const QString antes = saldos(b.db());
    PaginaCuentas *p = c.w->paginaCuentas();
    auto accion = [p](const char *clave) {
        return p->popup()->findChild<QAction *>(QStringLiteral("Popup_") + QString::fromLatin1(clave));
    };

    Marco m;
    orvtest::DialogosModales modales;
    modales.respuesta = [&](QDialog &d) {
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        if (qobject_cast<TFrmRecarga *>(&d) || qobject_cast<TFrmLineaPendiente *>(&d)) {
            m.probar(&d, d.objectName() != u"FrmMovCodTiempo");
        } else if (auto *e = qobject_cast<TFrmModusr *>(&d)) {
            sinLinea(e->chk_time, e->btntiempo, e->Edittiempo, m.fallos);
            sinLinea(e->chk_cash, e->btnmetalico, e->Editcredito, m.fallos);
            sinLinea(e->Chk_Impresiones, e->BtnCopias, e->EditCopias, m.fallos);
        } else if (auto *k = qobject_cast<Tfrmcodigostiempo *>(&d)) {
            tecla(k, Qt::Key_F1);
            sinLinea(k->chk_impresiones, k->BtnCopias, k->EditCopias, m.fallos);
        }
    };

    QCOMPARE(p->loginActual(), QStringLiteral("EVA"));
    for (const char *a : {"modCreditoTiempo", "modCredito", "modCopias", "add"})
        accion(a)->trigger();
    QTest::mouseClick(p->tabs(), Qt::LeftButton, {}, p->tabs()->tabRect(1).center());
    QVERIFY(p->vistaCodigos());
    QCOMPARE(p->loginActual(), QStringLiteral("75550001"));
    for (const char *a : {"modCreditoTiempo", "modCopias", "add"})
        accion(a)->trigger();

    QCOMPARE(m.vistas, QStringList({QStringLiteral("FrmMovCueTiempo"), QStringLiteral("Frmmovcue"),
                                    QStringLiteral("FrmMovCueImpresiones"), QStringLiteral("FrmMovCueTiempo_a"),
                                    QStringLiteral("Frmmovcue_a"), QStringLiteral("FrmMovCueImpresiones_a"),
                                    QStringLiteral("FrmMovCodTiempo"), QStringLiteral("FrmMovCodImpresiones"),
                                    QStringLiteral("FrmMovCodImpresiones_a")}));
    QVERIFY2(m.fallos.isEmpty(), qPrintable(m.fallos.join(u'\n')));
    QCOMPARE(saldos(b.db()), antes);
}

QTEST_MAIN(TstCuentasMarco)
#include "tst_cuentas_marco.moc"
