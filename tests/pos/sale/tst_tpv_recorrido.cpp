// Every window of the point of sale opened as the operator opens it (tool bars, keys, the
// buttons of the windows on the way), in Spanish and in English: nothing cut, and in English
// nothing left in Spanish. With ORV_SCREENSHOT_DIR set, each window's picture is saved there.
#include <QtTest>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include "PosFixture.h"
#include "common/Recortes.h"
#include "common/CajaInesperada.h"
#include "platform/ui/MarcoFoco.h"
#include "platform/ui/TitulosVentana.h"
#include "common/TestDb.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "pos/settings/ConfTPV.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/db/Database.h"

using namespace orv;

namespace {

struct Recorrido {
    QString idioma;
    QStringList datos;        // what the fixture wrote: names of articles, families, taxes
    QStringList problemas;
    QHash<QString, QString> *espanol = nullptr;   // window/control -> its text in Spanish

    void revisar(QWidget *w, const QString &nombre)
    {
        QApplication::processEvents();
        const QString n = QStringLiteral("tpv-") + nombre + u'-' + idioma;
        orvtest::guardarCaptura(w, n);
        for (const QString &l : orvtest::textosRecortados(w))
            problemas << n + QStringLiteral(": ") + l;
        for (const QString &l : orvtest::focoInvisible(w))
            problemas << n + QStringLiteral(": ") + l;
        if (idioma == QLatin1String("en"))
            for (const QString &l : orvtest::textosQueParecenEspanol(w, datos))
                problemas << n + QStringLiteral(": ") + l;
        // A named label or button the English window shows exactly as the Spanish one did was
        // left untranslated, even when nothing in its letters tells.
        static const QStringList iguales = {QStringLiteral("Enter"),
                                            QStringLiteral("Total Ticket:"), QStringLiteral("[F6] Tickets"),
                                            QStringLiteral("Stock")};
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (c->objectName().isEmpty() || !c->isVisibleTo(w) || c->window() != w)
                continue;
            QString t;
            if (auto *l = qobject_cast<QLabel *>(c))
                t = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(c))
                t = b->text();
            t.remove(u'&');
            if (!t.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}")))
                || std::any_of(datos.cbegin(), datos.cend(), [&t](const QString &d) { return t.contains(d); }))
                continue;
            const QString clave = nombre + u'/' + c->objectName();
            if (idioma == QLatin1String("es"))
                espanol->insert(clave, t);
            else if (espanol->value(clave) == t && !iguales.contains(t))
                problemas << n + QStringLiteral(": untranslated: ") + c->objectName() + QStringLiteral(" '") + t + u'\'';
        }
        // Tool tips too: the pointer shows them.
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (c->objectName().isEmpty() || c->toolTip().isEmpty() || !c->isVisibleTo(w) || c->window() != w)
                continue;
            const QString clave = nombre + u'/' + c->objectName() + QStringLiteral("#tip");
            if (idioma == QLatin1String("es"))
                espanol->insert(clave, c->toolTip());
            else if (espanol->value(clave) == c->toolTip())
                problemas << n + QStringLiteral(": untranslated tip: ") + c->objectName() + QStringLiteral(" '") + c->toolTip() + u'\'';
        }
    }

    // `abrir` opens a modal window the operator's way and returns once it is closed; the window
    // is looked at, `dentro` runs in it (it may open the next window), then it is cancelled.
    void modal(const QString &nombre, const std::function<void()> &abrir, std::function<void(QWidget *)> dentro = {})
    {
        bool visto = false;
        postest::alAparecer([this, nombre, dentro, &visto](QWidget *d) {
            visto = true;
            revisar(d, nombre);
            if (dentro)
                dentro(d);
            if (auto *dlg = qobject_cast<QDialog *>(d))
                dlg->reject();
            else
                d->close();
        });
        abrir();
        if (!visto)
            problemas << nombre + QStringLiteral(": did not open");
    }
};

template <class T> T *hijo(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("no %s", name);
    return c;
}

} // namespace

class TstTpvRecorrido : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("TPV"));   // as the program names itself
        QGuiApplication::setApplicationDisplayName(QStringLiteral("TPV"));
        orv::TitulosVentana::instalar();   // as the program's main does
        orv::MarcoFoco::instalar();
        ProgramPaths::setHome(home_.path());
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        const QDir src(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language"));
        for (const QString &f : src.entryList({QStringLiteral("*.sil")}, QDir::Files))
            QFile::copy(src.filePath(f), home_.filePath(QStringLiteral("language/") + f));
        MessageBox::setHook([this](const MessageBox::Request &r) {
            mensajes_ << r.text;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanup() { orvtest::sinCajasSinMirar(mensajes_); }
    void cleanupTestCase() { MessageBox::setHook({}); }
    void ventanas_data();
    void ventanas();

private:
    QTemporaryDir home_;
    orvtest::CajasVistas<QString> mensajes_;
    QHash<QString, QString> espanol_;   // filled by the Spanish row, read by the English one
};

void TstTpvRecorrido::ventanas_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::newRow("es") << QStringLiteral("es");
    QTest::newRow("en") << QStringLiteral("en");
}

void TstTpvRecorrido::ventanas()
{
    QFETCH(QString, idioma);
    const int n = idioma == QLatin1String("en") ? 2 : 1;
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    t.db().exec("UPDATE opciones SET idioma = ?", {n - 1});
    conftpv::anadirTurno(t.db(), {QStringLiteral("Mañana"), QTime(8, 0), QTime(15, 0)});
    IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), n);
    mensajes_.clear();

    std::shared_ptr<Database> db(t.connect().release());
    ConexionTPV c;
    c.login = [](bool) { return true; };
    c.operador = [] { return QStringLiteral("ADMIN"); };
    c.database = [db] { return db; };
    TFrmTPV frm(c);
    QSignalSpy spy(&frm, &TFrmTPV::startFinished);
    frm.show();
    QVERIFY(spy.wait(5000));
    QVERIFY(spy.at(0).at(0).toBool());
    QVERIFY(QTest::qWaitForWindowExposed(&frm));

    Recorrido r;
    r.idioma = idioma;
    r.espanol = &espanol_;
    r.datos = {QStringLiteral("Agua"), QStringLiteral("Bocadillo"), QStringLiteral("Bocata"), QStringLiteral("Cafe"),
               QStringLiteral("Bebidas"), QStringLiteral("Comida"), QStringLiteral("IVA 21"), QStringLiteral("IVA 10"),
               QStringLiteral("Mañana"), QStringLiteral("ADMIN")};
    const auto tecla = [&frm](Qt::Key k) {
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f && f->window() == &frm ? f : static_cast<QWidget *>(&frm), k);
    };
    const auto pulsar = [&frm](const char *name) { hijo<QToolButton>(&frm, name)->click(); };

    // The sale window: the buttons panel, the pictures panel, then a sale by the code panel.
    r.revisar(&frm, QStringLiteral("venta-botones"));
    pulsar("Btn_Imagenes");
    r.revisar(&frm, QStringLiteral("venta-imagenes"));
    pulsar("Btn_buttons");
    tecla(Qt::Key_F1);
    hijo<QPushButton>(&frm, "A2")->click();
    pulsar("Btn_Codebar");
    r.revisar(&frm, QStringLiteral("venta-codigo"));
    r.modal(QStringLiteral("buscar-f9"), [&] { tecla(Qt::Key_F9); });
    // F2: the change dialog as the sale opens it.
    r.modal(QStringLiteral("cambio"), [&] { tecla(Qt::Key_F2); });
    QApplication::setActiveWindow(&frm);
    r.revisar(&frm, QStringLiteral("venta-cerrada"));
    // F6: the ticket browser.
    tecla(Qt::Key_F6);
    r.revisar(&frm, QStringLiteral("venta-tickets"));
    pulsar("Btn_buttons");

    // The articles window and what it opens.
    r.modal(QStringLiteral("articulos"), [&] { pulsar("Btn_Items"); }, [&r](QWidget *d) {
        const auto boton = [d](const char *name) { return [d, name] { hijo<QPushButton>(d, name)->click(); }; };
        // The record box reads "1 of 3" with the forward navigators right after it, no gap.
        auto *cuenta = hijo<QLabel>(d, "Panel_records");
        auto *adelante = hijo<QWidget>(d, "DBForward");
        const int finTexto = cuenta->x() + cuenta->contentsRect().left() + cuenta->fontMetrics().horizontalAdvance(cuenta->text());
        if (adelante->x() - finTexto > 12)
            r.problemas << QStringLiteral("articulos: %1 px between '%2' and the forward navigators").arg(adelante->x() - finTexto).arg(cuenta->text());
        r.modal(QStringLiteral("articulo-nuevo"), boton("BtnAdd"));
        r.modal(QStringLiteral("articulo-modificar"), boton("BtnMod"));
        r.modal(QStringLiteral("articulo-buscar"), boton("BtnSearch"));
        r.modal(QStringLiteral("familias"), boton("BtnFamilias"), [&r](QWidget *f) {
            r.modal(QStringLiteral("familia-nueva"), [f] { hijo<QPushButton>(f, "BtnAdd")->click(); });
        });
        r.modal(QStringLiteral("cambiar-impuesto"), boton("BtnEditarTasas"));
        r.modal(QStringLiteral("cambiar-familia"), boton("BtnEditarFamilias"));
        r.modal(QStringLiteral("variar-stock"), boton("BtnEditarStocks"));
        r.modal(QStringLiteral("etiquetas"), boton("BtnLabels"));
    });

    // The settings, page by page, with the tax and shift dialogs.
    r.modal(QStringLiteral("opciones"), [&] { pulsar("Btn_opciones"); }, [&r](QWidget *d) {
        auto *lista = hijo<QListWidget>(d, "TreeView1");
        const char *const paginas[] = {"generales", "impresora", "textos", "tasas", "visor", "turnos"};
        for (int i = 0; i < lista->count(); ++i) {
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(i)).center());
            QCOMPARE(lista->currentRow(), i);
            r.revisar(d, QStringLiteral("opciones-") + QString::fromLatin1(paginas[i]));
            if (i == 3)
                r.modal(QStringLiteral("tasa"), [d] { hijo<QPushButton>(d, "Btn9_1")->click(); });
            if (i == 5)
                r.modal(QStringLiteral("turno"), [d] { hijo<QPushButton>(d, "Btn11_1")->click(); });
        }
    });

    QVERIFY2(mensajes_.isEmpty(), qPrintable(mensajes_.join(u'\n')));
    for (const QString &p : r.problemas)
        qWarning().noquote() << p;
    QVERIFY2(r.problemas.isEmpty(), qPrintable(QStringLiteral("%1 problems (listed above)").arg(r.problemas.size())));
}

QTEST_MAIN(TstTpvRecorrido)
#include "tst_tpv_recorrido.moc"
