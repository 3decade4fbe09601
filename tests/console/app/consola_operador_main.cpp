// The console as main.cpp assembles it (the station subsystems, the SQL console data, the main
// window) on a venue's database, run as a process of its own so that a test can kill it (SIGKILL)
// at any moment after an operator's action. The login is answered at once as ADMIN; the folders
// are ORVENDA_HOME's, as the console's.
//
//   consola_operador sqlite <file> <port> <step>...
//   consola_operador postgres <socket folder> <database> <port> <step>...
//
// Steps, in order, once the console listens:
//   prepago:<station>:<seconds>:<units>    opens a prepaid session of that many currency units
//   contador:<station>                     opens a counter session
//   recarga:<station>:<digit>              tops the prepaid session up by <digit> currency units,
//                                          through the grid, the action panel and the keypad's keys
//   anotar:<station>:<ticket>              annotates the ticket on the station the same way
//   abrir:<station>                        opens a counter session at the "Normal" tariff, through
//                                          the grid, the action panel and the keypad's keys
//   cerrar:<station>                       closes the station's session the same way; done once
//                                          its close is applied
//   espera:<file>                          waits until that file exists
// Prints "hecho <step>" after each step (the change dialog, when one is asked, is left open, as
// an operator still counting the change would leave it), then runs on until killed. An error goes
// to stderr with exit code 1.
#include <QApplication>
#include <QPointer>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include "console/app/ConsoleData.h"
#include "console/app/ui/ConsoleApplication.h"
#include "console/app/ui/TFrmMain.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/grid/ui/GridConsole.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/sessions/SesionTickets.h"
#include "console/app/PuestosSubsystems.h"
#include "platform/MessageBox.h"
#include "shared/db/Database.h"
#include "shared/login/ui/ProgramLogin.h"

using namespace orv;

namespace {

class LoginHecho : public ProgramLogin {
public:
    explicit LoginHecho(std::shared_ptr<Database> db) : db_(std::move(db)) {}
    bool exec(bool) override { return true; }
    QString operatorName() const override { return QStringLiteral("ADMIN"); }
    std::shared_ptr<Database> database() const override { return db_; }

private:
    std::shared_ptr<Database> db_;
};

[[noreturn]] void fallar(const QString &texto)
{
    std::fprintf(stderr, "%s\n", qPrintable(texto));
    std::fflush(stderr);
    std::_Exit(1);
}

void decir(const QString &texto)
{
    std::printf("%s\n", qPrintable(texto));
    std::fflush(stdout);
}

// The keypad's keys, pressed as soon as it shows.
void alMostrarseTeclado(const QStringList &teclas)
{
    QTimer::singleShot(10, [teclas] {
        auto *k = qobject_cast<TFrmOpen *>(QApplication::activeModalWidget());
        if (!k) {
            alMostrarseTeclado(teclas);
            return;
        }
        QPointer<TFrmOpen> teclado(k);
        for (const QString &t : teclas) {
            if (!teclado || !teclado->isVisible())
                return;
            // "@text": the row of the list showing that text is chosen, as the operator's click.
            if (t.startsWith(QLatin1Char('@'))) {
                auto *lista = teclado->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
                for (int r = 0; lista && r < lista->rowCount(); ++r)
                    if (lista->item(r, 0) && lista->item(r, 0)->text() == t.mid(1))
                        lista->setCurrentCell(r, 0);
                continue;
            }
            auto *b = teclado->findChild<QToolButton *>(t);
            if (!b)
                fallar(QStringLiteral("no key ") + t);
            b->click();
        }
    });
}

QStringList teclasDe(const QString &numero)
{
    QStringList r;
    for (QChar c : numero)
        r << QStringLiteral("T") + c;
    return r;
}

class Operador {
public:
    Operador(TFrmMain &w, PuestosSubsystems &s, QStringList pasos) : w_(w), s_(s), pasos_(std::move(pasos)) {}

    void siguiente()
    {
        if (pasos_.isEmpty())
            return;
        const QString paso = pasos_.takeFirst();
        const QStringList p = paso.split(QLatin1Char(':'));
        const int n = p.value(1).toInt();
        TTareaCliente *t = s_.puestos().BuscarPuesto(n);
        if (!t && p.at(0) != u"espera")
            fallar(QStringLiteral("no station ") + p.value(1));
        if (p.at(0) == u"prepago") {
            const Money importe = Money::fromUnits(p.value(3).toInt());
            s_.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{n, -1, 100, p.value(2).toLongLong(), importe}},
                                                    2, QStringLiteral("Normal"), false, importe);
            hecho(paso, t->Estado == StationState::Prepago);
        } else if (p.at(0) == u"contador") {
            s_.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{n, -1, 100, 0, Money()}}, 1,
                                                    QStringLiteral("Normal"), false, Money());
            hecho(paso, t->Estado == StationState::Contador);
        } else if (p.at(0) == u"recarga") {
            const std::int64_t antes = t->SegPrepago;
            // Prepaid by amount, the tariff preset, the amount, its confirmation and the sale's.
            alMostrarseTeclado(QStringList{QStringLiteral("T_Intro"), QStringLiteral("T_Intro")} + teclasDe(p.value(2))
                               + QStringList{QStringLiteral("T_Intro"), QStringLiteral("T_Intro"), QStringLiteral("T_Intro")});
            esperar(paso, [t, antes] { return t->SegPrepago > antes; });
            pulsar(n, AccionPuesto::IncrementarPrepago);
        } else if (p.at(0) == u"abrir") {
            // The counter mode (the first row), the stations, the tariff and the confirmation.
            alMostrarseTeclado({QStringLiteral("T_Intro"), QStringLiteral("T_Intro"), QStringLiteral("@Normal"),
                                QStringLiteral("T_Intro"), QStringLiteral("T_Intro")});
            esperar(paso, [t] { return t->Estado == StationState::Contador; });
            pulsar(n, AccionPuesto::AbrirPuesto);
        } else if (p.at(0) == u"cerrar") {
            alMostrarseTeclado({QStringLiteral("T_Intro")});
            esperar(paso, [this, t, n] {
                return t->Estado == StationState::Libre && t->EstadoAnterior == StationState::Libre
                       && !s_.puestos().tieneCierrePendiente(n);
            });
            pulsar(n, AccionPuesto::CerrarPuesto);
        } else if (p.at(0) == u"espera") {
            const QString archivo = paso.section(QLatin1Char(':'), 1);
            esperar(paso, [archivo] { return QFileInfo::exists(archivo); });
        } else if (p.at(0) == u"anotar") {
            const QString ticket = p.value(2);
            alMostrarseTeclado(QStringList{QStringLiteral("T_Intro")} + teclasDe(ticket)
                               + QStringList{QStringLiteral("T_Intro"), QStringLiteral("T_Intro")});
            esperar(paso, [t, ticket] { return t->Ticket == ticket; });
            pulsar(n, AccionPuesto::Anotarticket);
        } else {
            fallar(QStringLiteral("unknown step ") + paso);
        }
    }

private:
    void hecho(const QString &paso, bool bien)
    {
        if (!bien)
            fallar(QStringLiteral("not done: ") + paso);
        decir(QStringLiteral("hecho ") + paso);
        QTimer::singleShot(0, [this] { siguiente(); });
    }
    // The action's keypad is modal: what it did is looked at from the event loop it runs.
    void esperar(const QString &paso, std::function<bool()> listo)
    {
        auto *timer = new QTimer(&w_);
        timer->start(20);
        QObject::connect(timer, &QTimer::timeout, [this, timer, paso, listo] {
            if (!listo())
                return;
            timer->deleteLater();
            hecho(paso, true);
        });
    }
    // The station's row chosen with a click, then the action panel's button.
    void pulsar(int npuesto, AccionPuesto accion)
    {
        GridConsole &g = *w_.gridConsole();
        RejillaVista *v = g.vista();
        for (int fila = 1; fila <= v->model()->rowCount(); ++fila) {
            const TTareaCliente *t = g.rejilla().puestoDeFila(fila);
            if (t && t->NPuesto == npuesto) {
                QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  v->visualRect(v->model()->index(fila - 1, 0)).center());
                break;
            }
        }
        QPushButton *b = g.panelAcciones()->boton(accion);
        if (!b || !b->isEnabled())
            fallar(QStringLiteral("the action is not offered for station %1").arg(npuesto));
        b->click();
    }

    TFrmMain &w_;
    PuestosSubsystems &s_;
    QStringList pasos_;
};

} // namespace

int main(int argc, char **argv)
{
    ConsoleApplication app(argc, argv);
    const QStringList a = app.arguments();
    ConnectionParams p;
    int i = 0;
    if (a.size() >= 5 && a.at(1) == u"sqlite") {
        p.engine = DbEngine::SQLite;
        p.file = a.at(2);
        i = 3;
    } else if (a.size() >= 6 && a.at(1) == u"postgres") {
        p.engine = DbEngine::PostgreSQL;
        p.server = a.at(2);
        p.database = a.at(3);
        p.systemAuth = false;
        p.user = QStringLiteral("postgres");
        i = 4;
    } else {
        fallar(QStringLiteral("usage: consola_operador sqlite <file> <port> <step>... | postgres <folder> <db> <port> <step>..."));
    }
    // No step expects a box: one that shows is a fault the crash test reports.
    MessageBox::setHook([](const MessageBox::Request &r) -> MessageBox::Answer {
        fallar(QStringLiteral("unexpected message box: ") + r.text);
    });
    std::shared_ptr<Database> db;
    try {
        db = Database::open(p);
    } catch (const DbError &e) {
        fallar(e.text());
    }
    LoginHecho login(db);
    auto database = [&db]() -> Database * { return db.get(); };
    SqlConsoleData data(database);
    PuestosSubsystems subsystems(database);
    subsystems.setOperador([] { return QStringLiteral("ADMIN"); });
    TFrmMain w(subsystems, data, login);
    w.startup().setPort(quint16(a.at(i).toInt()));
    Operador operador(w, subsystems, a.mid(i + 1));
    QObject::connect(&w, &TFrmMain::startFinished, [&](int r) {
        if (r != int(ConsoleStartup::Result::Started))
            fallar(QStringLiteral("the console did not start"));
        decir(QStringLiteral("listo"));
        QTimer::singleShot(0, [&operador] { operador.siguiente(); });
    });
    w.show();
    return app.exec();
}
