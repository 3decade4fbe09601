// A tour of the configuration program as a user walks it, in Spanish and then in English after
// switching with the program's own language control: the main window, every page and inner page
// of the options window reached through its links and its tree, the small dialogs their buttons
// open, the language editor, the icon chooser and the operators window with its schemes. Each
// window is checked for cut texts and, in English, for Spanish left behind; its picture is saved
// when ORV_SCREENSHOT_DIR is set.
#include <QtTest>
#include <QApplication>
#include <QCommandLinkButton>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QAbstractButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include "common/Recortes.h"
#include "common/CajaInesperada.h"
#include "common/DisposicionAsentada.h"
#include "platform/ui/MarcoFoco.h"
#include "platform/ui/TitulosVentana.h"
#include "common/TestDb.h"
#include "ParametrosMontado.h"
#include "config/app/ConfigLinks.h"
#include "config/app/ui/ConfigLogin.h"
#include "config/app/ui/TFrmConsola.h"
#include "config/operators/Operadores.h"
#include "config/options/ui/TFrmOpciones.h"
#include "config/tariffs/TarifasEditor.h"
#include "config/vouchers/Bonos.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"

using namespace orv;
using orvtest::FakeLogin;
using orvtest::ModalAnswer;
using Program = orvtest::ProgramaParametros;

namespace {

// Opens a modal window with `open` and runs `inside` on it once it shows; whatever `inside`
// leaves open is cancelled. Answers the window's name ("" when none opened within 3 s).
QString enModal(const std::function<void()> &open, const std::function<void(QDialog *)> &inside = {})
{
    QString seen;
    QWidget *before = QApplication::activeModalWidget();
    QElapsedTimer clock;
    clock.start();
    std::function<void()> poll = [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == before) {
            if (clock.elapsed() < 3000)
                QTimer::singleShot(20, poll);
            return;
        }
        seen = w->objectName();
        auto *d = qobject_cast<QDialog *>(w);
        (void)orvtest::disposicionAsentada(w);   // as a user would see it
        if (inside && d)
            inside(d);
        if (d && d->isVisible())
            d->reject();
    };
    QTimer::singleShot(30, poll);
    open();
    return seen;
}

void click(QWidget *w)
{
    if (w)
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

template <typename T = QPushButton>
void clickOn(QWidget *window, const char *name)
{
    auto *w = window->findChild<T *>(QString::fromLatin1(name));
    QVERIFY2(w, name);
    click(w);
}

// The tree's rows top-down, children after their parent.
QList<QTreeWidgetItem *> rows(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        out << tree->topLevelItem(i);
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
            out << tree->topLevelItem(i)->child(c);
    }
    return out;
}

void clickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

QStringList texts(QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItem *it : rows(tree))
        out << it->text(0);
    return out;
}

} // namespace

class TstParametrosRecorrido : public QObject {
    Q_OBJECT
    orvtest::CajasVistas<MessageBox::Request> cajas_;
    QTemporaryDir home_;
    QString idioma_;
    QStringList fallos_;
    QHash<QString, QString> espanol_;   // window/control -> text shown in Spanish
    // Texts that are the same in both languages (the designer's caption is "Template" in both).
    const QStringList iguales_{QStringLiteral("ADMIN"), QStringLiteral("General"), QStringLiteral("Tickets"),
                               QStringLiteral("Orvenda 2008"), QStringLiteral("Template"), QStringLiteral("COM 1"),
                               QStringLiteral("COM 2"), QStringLiteral("COM 3"), QStringLiteral("COM 4")};
    // Lists of the venue's data: language names, the flags file's country names.
    const QStringList datosEnListas_{QStringLiteral("PTIdioma"), QStringLiteral("PTFlagIco")};
    // What the tour's data holds: names a user typed are no Spanish left behind.
    const QStringList datos_{QStringLiteral("Standard"), QStringLiteral("Evening"), QStringLiteral("Hour pack"),
                             QStringLiteral("Top-up"), QStringLiteral("Copies pack"), QStringLiteral("ADMIN"),
                             QStringLiteral("Español")};

    void mirar(QWidget *w, const QString &nombre)
    {
        QApplication::processEvents();
        const QString n = QStringLiteral("parametros-%1-%2").arg(nombre, idioma_);
        orvtest::guardarCaptura(w, n);
        // A window already as wide as the screen allows (the test screen is 800 px wide) shows the
        // rest of its tool bar behind the overflow button, as a tool bar must on a small screen.
        const bool anchoDePantalla = w->screen() && w->width() >= w->screen()->availableGeometry().width() * 9 / 10;
        for (const QString &l : orvtest::textosRecortados(w))
            if (!(anchoDePantalla && l.contains(QLatin1String("hides actions behind its overflow button"))))
                fallos_ << n + QStringLiteral(": ") + l;
        for (const QString &l : orvtest::focoInvisible(w))
            fallos_ << n + QStringLiteral(": ") + l;
        // The texts shown (title, labels, buttons, column titles, tabs, list items), compared across
        // the two languages: one the English window shows exactly as the Spanish one did was left
        // untranslated, even when nothing in its letters tells.
        QList<QPair<QString, QString>> textos;   // control (and position) -> text
        QList<QWidget *> controles = w->findChildren<QWidget *>();
        controles << w;
        for (QWidget *c : std::as_const(controles)) {
            if (!c->isVisibleTo(w) && c != w)
                continue;
            if (c->window() != w)
                continue;
            const QString nombreControl = c->objectName().isEmpty() && c->parentWidget() ? c->parentWidget()->objectName() : c->objectName();
            if (nombreControl.isEmpty())
                continue;
            auto anadir = [&](const QString &sufijo, const QString &t) { textos.append({nombreControl + sufijo, t}); };
            if (c == w)
                anadir(QStringLiteral("/title"), w->windowTitle());
            else if (auto *l = qobject_cast<QLabel *>(c))
                anadir(QString(), l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(c))
                anadir(QString(), b->text());
            else if (auto *h = qobject_cast<QHeaderView *>(c); h && h->model() && h->orientation() == Qt::Horizontal) {
                for (int i = 0; i < h->count(); ++i)
                    anadir(QStringLiteral("/col%1").arg(i), h->model()->headerData(i, Qt::Horizontal).toString());
            } else if (auto *tb = qobject_cast<QTabBar *>(c)) {
                for (int i = 0; i < tb->count(); ++i)
                    anadir(QStringLiteral("/tab%1").arg(i), tb->tabText(i));
            } else if (auto *cb = qobject_cast<QComboBox *>(c); cb && !cb->isEditable() && !datosEnListas_.contains(cb->objectName())) {
                for (int i = 0; i < cb->count(); ++i)
                    anadir(QStringLiteral("/item%1").arg(i), cb->itemText(i));
            }
        }
        for (auto [control, t] : std::as_const(textos)) {
            t.remove(QLatin1Char('&'));
            if (!t.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))) || iguales_.contains(t) || datos_.contains(t))
                continue;
            const QString clave = nombre + QLatin1Char('/') + control;
            if (idioma_ == QLatin1String("es"))
                espanol_[clave] = t;
            else if (espanol_.value(clave) == t)
                fallos_ << n + QStringLiteral(": untranslated: ") + control + QStringLiteral(" '") + t + QLatin1Char('\'');
        }
        if (idioma_ == QLatin1String("en")) {
            for (const QString &l : orvtest::textosQueParecenEspanol(w, datos_))
                fallos_ << n + QStringLiteral(": Spanish: ") + l;
        }
    }

    static void seed(Database &db)
    {
        TarifasEditor ed(db);
        QVERIFY(!ed.nuevaFija("Standard", Money::fromUnits(2), Money::fromUnits(1)));
        QVERIFY(!ed.nuevaVariable("Evening", 30, Money::fromUnits(1)));
        QVERIFY(!ed.nuevoIntervalo(ed.tarifas(1).at(0).id, 60, Money::fromRaw(17500)));
        for (int dia = 0; dia < 7; ++dia)
            QVERIFY(!ed.nuevaFranja(dia, QTime(9, 0), "Standard"));
        BonosEditor b(db);
        BonoRow bono{"B1", "Hour pack", Money::fromUnits(3), 60, 0};
        QVERIFY(!b.guardar(ListaBonos::Tiempo, true, bono));
        BonoRow recarga{"R1", "Top-up", Money::fromUnits(5), 0, 0};
        QVERIFY(!b.guardar(ListaBonos::Recargas, true, recarga));
        BonoRow copias{"C1", "Copies pack", Money::fromUnits(1), 0, 20};
        QVERIFY(!b.guardar(ListaBonos::Copias, true, copias));
    }

    // The language switched as a user does it: the general page's language box, then OK.
    static void cambiarIdioma(TFrmConsola &frm, int indice)
    {
        enModal([&] { click(frm.findChild<QCommandLinkButton *>("JvLabel1")); }, [indice](QDialog *d) {
            auto *tree = d->findChild<QTreeWidget *>("JvTreeView");
            clickRow(tree, tree->topLevelItem(1));
            auto *pt = d->findChild<QComboBox *>("PTIdioma");
            pt->setFocus();
            while (pt->currentIndex() < indice)
                QTest::keyClick(pt, Qt::Key_Down);
            while (pt->currentIndex() > indice)
                QTest::keyClick(pt, Qt::Key_Up);
            clickOn(d, "btnOK");
        });
    }

    // Every page of one link, through the tree, and the dialogs of its buttons.
    void recorrerEnlace(QDialog *d, const ConsolaLink &l)
    {
        auto *tree = d->findChild<QTreeWidget *>("JvTreeView");
        const QString base = QStringLiteral("opciones-") + l.name;
        const QList<QTreeWidgetItem *> filas = rows(tree);
        if (filas.isEmpty())
            mirar(d, base);
        for (int i = 0; i < filas.size(); ++i) {
            clickRow(tree, filas[i]);
            const QString pagina = base + QStringLiteral("-%1").arg(i);
            mirar(d, pagina);
            auto dialogo = [&](const char *boton, const QString &nombre, const std::function<void(QDialog *)> &inside = {}) {
                // Several list pages name their buttons alike: the one shown is the user's.
                QWidget *shown = d->findChild<QStackedWidget *>("Pages")->currentWidget();
                auto *b = shown->findChild<QPushButton *>(QString::fromLatin1(boton));
                QVERIFY2(b && b->isVisible(), boton);
                const QString seen = enModal([&] { click(b); }, [&](QDialog *w) {
                    mirar(w, nombre);
                    if (inside)
                        inside(w);
                });
                if (seen.isEmpty())
                    fallos_ << pagina + QStringLiteral(": ") + QString::fromLatin1(boton) + QStringLiteral(" opened nothing");
            };
            if (l.page == OpcionesPagina::Generales && i == 0) {
                dialogo("ButtonLibre", QStringLiteral("iconos"));
                dialogo("BtnSesion", QStringLiteral("diseno-tarjeta"));
            }
            if (l.page == OpcionesPagina::Generales && i == 1)
                dialogo("BtnLanguages", QStringLiteral("idiomas"), [&](QDialog *w) {
                    // A column title the checker cannot tell from English by its letters.
                    QCOMPARE(w->findChild<QTreeWidget *>("PTListView")->headerItem()->text(0),
                             idioma_ == QLatin1String("en") ? QStringLiteral("Language name") : QStringLiteral("Nombre del idioma"));
                    const QString seen = enModal([&] { click(w->findChild<QPushButton *>("BtnAdd")); },
                                                 [&](QDialog *n) {
                                                     mirar(n, QStringLiteral("idioma-nuevo"));
                                                     QCOMPARE(n->findChild<QLabel *>("LblBandera")->text(),
                                                              idioma_ == QLatin1String("en") ? QStringLiteral("Flag :") : QStringLiteral("Bandera :"));
                                                     // "Other..." (the last flag), chosen by key, asks for a picture file.
                                                     auto *banderas = n->findChild<QComboBox *>("PTFlagIco");
                                                     banderas->setFocus();
                                                     QStringList filtros;
                                                     enModal([&] { QTest::keyClick(banderas, Qt::Key_End); }, [&](QDialog *f) {
                                                         if (auto *fd = qobject_cast<QFileDialog *>(f))
                                                             filtros = fd->nameFilters();
                                                     });
                                                     QCOMPARE(filtros.value(0), idioma_ == QLatin1String("en") ? QStringLiteral("All (*.bmp *.ico)")
                                                                                                               : QStringLiteral("Todos (*.bmp *.ico)"));
                                                 });
                    QCOMPARE(seen, QStringLiteral("FrmnLanguages"));
                });
            if (l.page == OpcionesPagina::Tarifas && i == 0) {
                d->findChild<QTableWidget *>("DBGridTarfija")->selectRow(0);
                dialogo("Btn4_1", QStringLiteral("tarifa-fija"));
            }
            if (l.page == OpcionesPagina::Tarifas && i == 1) {
                d->findChild<QTableWidget *>("DBGridTarVar")->selectRow(0);
                dialogo("Btn4_4", QStringLiteral("tarifa-variable"));
                dialogo("Btn4_6", QStringLiteral("intervalo"));
            }
            if (l.page == OpcionesPagina::Tarifas && i == 2)
                dialogo("Btn5_1", QStringLiteral("franja"));
            if (l.page == OpcionesPagina::BonosTiempo || l.page == OpcionesPagina::Recargas || l.page == OpcionesPagina::BonosCopias)
                dialogo("BtnAdd", base + QStringLiteral("-nuevo"));
            if (l.page == OpcionesPagina::Iva)
                dialogo("BtnAddTasa", QStringLiteral("impuesto"));
            if (l.page == OpcionesPagina::MonitorImp) {
                dialogo("AddPrinter", QStringLiteral("impresora-vigilada"));
                dialogo("BtnResumen", QStringLiteral("diseno-resumen"));
            }
        }
    }

    void recorrer(TFrmConsola &frm)
    {
        mirar(&frm, QStringLiteral("principal"));
        for (const ConsolaLink &l : consolaLinks()) {
            if (l.target == ConsolaLink::Target::Help)
                continue;
            auto *link = frm.findChild<QCommandLinkButton *>(l.name);
            QString seen;
            if (l.target == ConsolaLink::Target::Operators) {
                seen = enModal([&] { click(link); }, [&](QDialog *w) {
                    mirar(w, QStringLiteral("operadores"));
                    click(w->findChild<QToolButton *>("ToolAdd"));
                    mirar(w, QStringLiteral("operadores-nuevo"));
                    // The schemes are offered while an operator is edited.
                    for (const char *b : {"BtnSave", "BtnLoad"}) {
                        const QString e = enModal([&] { click(w->findChild<QPushButton *>(b)); },
                                                  [&](QDialog *s) { mirar(s, QStringLiteral("esquemas-") + QString::fromLatin1(b)); });
                        QCOMPARE(e, QStringLiteral("FrmEsquemas"));
                    }
                    click(w->findChild<QToolButton *>("ToolCancel"));
                });
                QCOMPARE(seen, QStringLiteral("FrmOperadores"));
                continue;
            }
            seen = enModal([&] { click(link); }, [&](QDialog *d) { recorrerEnlace(d, l); });
            QCOMPARE(seen, QStringLiteral("FrmOpciones"));
        }
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvenda 2008"));   // as the program names itself
        orv::TitulosVentana::instalar();   // as the program's main does
        orv::MarcoFoco::instalar();
        QVERIFY(home_.isValid());
        orvtest::prepararCarpetaParametros(home_.path(), true);
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r;
            return r.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
        });
    }
    void cleanup() { orvtest::sinCajasSinMirar(cajas_); }
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }

    // After a switch of language the options window's tree, its title and the texts its pages
    // were built with speak the new language, for every link.
    void switchReachesTheOptions_data() { orvtest::addEngineRows(); }
    void switchReachesTheOptions()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        IniFile(ProgramPaths::configIni()).writeInt("Language", "Language", 1);
        Program p(t);
        QVERIFY(p.started);
        QStringList arbol, titulo, columnas;
        auto leer = [&](const char *link) {
            enModal([&] { click(p.frm->findChild<QCommandLinkButton *>(link)); }, [&](QDialog *d) {
                arbol = texts(d->findChild<QTreeWidget *>("JvTreeView"));
                titulo = QStringList{d->windowTitle(), d->findChild<QLabel *>("JvHeaderPanel")->text()};
                columnas.clear();
                if (auto *g = d->findChild<QTableWidget *>("DBGridbonos"))
                    for (int c = 0; c < g->columnCount(); ++c)
                        columnas << g->horizontalHeaderItem(c)->text();
            });
        };
        leer("JvLabel1");
        QCOMPARE(arbol, (QStringList{"Generales", "Idioma", "Apertura de puestos"}));
        cambiarIdioma(*p.frm, 1);
        QCOMPARE(p.frm->lenguaje().language(), 2);
        // The window the switch was made in speaks the new language at once, not at its next opening.
        TFrmOpciones *o = p.frm->opciones();
        QCOMPARE(texts(o->findChild<QTreeWidget *>("JvTreeView")), (QStringList{"General", "Language", "Opening stations"}));
        QCOMPARE(o->windowTitle(), QStringLiteral("General options"));
        QCOMPARE(o->findChild<QLabel *>("JvHeaderPanel")->text(), QStringLiteral("Language"));
        QCOMPARE(o->findChild<QTableWidget *>("DBGridTasas")->horizontalHeaderItem(0)->text(), QStringLiteral("Description"));
        QCOMPARE(o->findChild<QTabBar *>("TabDias")->tabText(2), QStringLiteral("Wednesday"));
        QCOMPARE(o->findChild<QComboBox *>("ini_level")->itemText(2), QStringLiteral("Low"));
        // The locale follows too: the window's own controls and the amounts it shows.
        QCOMPARE(o->findChild<QSpinBox *>("SpinEdit2")->locale().language(), QLocale::English);
        QCOMPARE(o->findChild<QLineEdit *>("MinimoCredito")->text(), QStringLiteral("0.00"));
        QCOMPARE(o->findChild<QComboBox *>("ini_tarifa_2")->itemText(1), QStringLiteral("Time bands"));
        leer("JvLabel1");
        QCOMPARE(arbol, (QStringList{"General", "Language", "Opening stations"}));
        QCOMPARE(titulo.first(), QStringLiteral("General options"));
        leer("JvLabel5");
        QCOMPARE(columnas, (QStringList{"Code", "Description", "Voucher price", "Voucher time"}));
        cambiarIdioma(*p.frm, 0);
        QCOMPARE(p.frm->lenguaje().language(), 1);
        leer("JvLabel1");
        QCOMPARE(arbol, (QStringList{"Generales", "Idioma", "Apertura de puestos"}));
        leer("JvLabel5");
        QCOMPARE(columnas, (QStringList{QStringLiteral("Código"), QStringLiteral("Descripción"), "Precio bono", "Tiempo bono"}));
    }

    // Every window in Spanish, then in English after the switch.
    void recorrido()
    {
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        seed(t.db());
        // The last program run was in English: the venue's Spanish comes with the login, and the
        // main window, already shown, takes the longer texts whole.
        IniFile(ProgramPaths::configIni()).writeInt("Language", "Language", 2);
        Program p(t);
        QVERIFY(p.started);
        QCOMPARE(p.frm->lenguaje().language(), 1);
        fallos_.clear();
        idioma_ = QStringLiteral("es");
        recorrer(*p.frm);
        cambiarIdioma(*p.frm, 1);
        QCOMPARE(p.frm->lenguaje().language(), 2);
        idioma_ = QStringLiteral("en");
        recorrer(*p.frm);
        cambiarIdioma(*p.frm, 0);
        // Back in Spanish: the links and their descriptions whole again, beside the restart notice.
        idioma_ = QStringLiteral("es");
        mirar(p.frm.get(), QStringLiteral("principal-de-vuelta"));
        // Each on its own line: the test's message keeps only the beginning of a long text.
        for (const QString &f : std::as_const(fallos_))
            qWarning().noquote() << f;
        QVERIFY2(fallos_.isEmpty(), qPrintable(QStringLiteral("%1 windows with faults, listed above").arg(fallos_.size())));
    }
};

QTEST_MAIN(TstParametrosRecorrido)
#include "tst_parametros_recorrido.moc"
