// station-sim: a station client for tests, demonstrations and load.
//
//   station-sim [--host H] [--port P] [--name NAME] [--ip IP] [--script FILE]
//       One station. Commands come from stdin (or the script), one per line; every line the
//       console sends is printed as "< line" (TABs shown as " | ").
//   station-sim --stations N --seconds S [--interval-ms MS] [--ip-prefix A.B] [--login-every SEC]
//               [--account-per-station] [--logout-after SEC]
//       Load: N stations from this process; prints lines, late and missing lines, and the time
//       from a login to its answer (the answer rides on the station's next line). Each station
//       connects from its own loopback address (127.1.0.1, 127.1.0.2 ...) unless
//       --shared-address is given.
//
// Only loopback addresses are used unless --allow-remote is given.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <unistd.h>
#include <utility>
#include "SimLoad.h"
#include "SimStation.h"

using namespace orv::sim;

namespace {

// Printed in --help and again after any command that ejecutar does not recognise.
const char *Ayuda =
    "commands:\n"
    "  login LOGIN PASSWORD      CLI          logout                   CLINO\n"
    "  end                       TARNO        setpass NEW [1]          SETPASS (1: first password)\n"
    "  chat TEXT                 MSG          adm / finadm             ADM / FINADM\n"
    "  finpau                    FINPAU       pingtar COUNT AMOUNT     PINGTAR\n"
    "  ack                       ACK          print PRINTER JOB DOC PAGES COPIES   IMPPAU\n"
    "  printed DECISION PRINTER JOB 0|1       IMPCON\n"
    "  raw TEXT                  the line as it stands (\\t for TAB)\n"
    "  wait MS                   pause the script     quit\n";

// Only the literal name "localhost" or a parsable loopback address passes; any other host name is
// refused even if it resolves to loopback.
bool esLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

// Runs the commands of the single-station mode in order and prints what the console sends. A
// "wait" holds back every later command until its timer fires, and the program exits once input
// has ended and nothing is queued or waiting.
class Interactivo : public QObject {
public:
    Interactivo(SimStation &s, QTextStream &out) : s_(s), out_(out)
    {
        connect(&s_, &SimStation::lineaRecibida, this, [this](const QString &l) {
            // The copy is needed because replace changes its string in place; for example "OK\tX"
            // prints as "< OK | X".
            out_ << "< " << QString(l).replace(u'\t', QStringLiteral(" | ")) << "\n";
            out_.flush();
        });
        connect(&s_, &SimStation::desconectada, this, [this] {
            out_ << "* disconnected\n";
            out_.flush();
            // Any disconnection ends the program with status 0, including one that comes while
            // commands are still queued.
            QCoreApplication::exit(0);
        });
    }
    // Runs the queue at once unless a wait is pending; in that case the line runs when the wait's
    // timer resumes seguir.
    void encolar(const QString &linea)
    {
        cola_.push_back(linea);
        if (!esperando_)
            seguir();
    }
    // Exits at once only when nothing is left to run; otherwise seguir exits after the last queued
    // command.
    void finDeEntrada()
    {
        finEntrada_ = true;
        if (!esperando_ && cola_.empty())
            QCoreApplication::exit(0);
    }

private:
    // Drains the queue until it is empty or a wait suspends it; the wait's timer re-enters here to
    // go on.
    void seguir()
    {
        while (!cola_.empty()) {
            const QString linea = cola_.front().trimmed();
            cola_.pop_front();
            if (linea.isEmpty() || linea.startsWith(u'#'))
                continue;
            // For example, "chat hola  mundo" gives cmd "chat" and resto "hola  mundo", so the
            // text after the command keeps its inner spacing.
            const QStringList w = linea.split(u' ', Qt::SkipEmptyParts);
            const QString cmd = w.at(0).toLower();
            const QString resto = linea.mid(w.at(0).size()).trimmed();
            if (cmd == u"wait") {
                esperando_ = true;
                // A missing or non-numeric delay gives 0, which still yields to the event loop
                // once before going on.
                QTimer::singleShot(w.value(1).toInt(), this, [this] {
                    esperando_ = false;
                    seguir();
                });
                return;
            }
            if (cmd == u"quit") {
                QCoreApplication::exit(0);
                // exit only asks the loop to stop, so the return keeps later queued commands from
                // being sent.
                return;
            }
            // A command with too few words also fails here and gets the help text, not a partial
            // send.
            if (!ejecutar(cmd, w, resto))
                out_ << "? " << linea << "\n" << Ayuda;
            out_.flush();
        }
        // The exit is posted through a zero timer, so events already queued are handled before the
        // loop stops.
        if (finEntrada_)
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    // Returns false for an unknown command or missing arguments; missing optional words come from
    // value() as empty strings, so "login ANA" sends an empty password.
    bool ejecutar(const QString &cmd, const QStringList &w, const QString &resto)
    {
        if (cmd == u"login" && w.size() >= 2) s_.login(w.at(1), w.value(2));
        else if (cmd == u"logout") s_.logout();
        else if (cmd == u"end") s_.finSesion();
        else if (cmd == u"setpass" && w.size() >= 2) s_.cambiarClave(w.at(1), w.value(2) == u"1");
        else if (cmd == u"chat") s_.chat(resto);
        else if (cmd == u"adm") s_.administrador();
        else if (cmd == u"finadm") s_.finAdministrador();
        else if (cmd == u"finpau") s_.finPausa();
        else if (cmd == u"pingtar" && w.size() >= 3) s_.pingTarifa(w.at(1).toLongLong(), w.at(2));
        else if (cmd == u"ack") s_.ack();
        else if (cmd == u"print" && w.size() >= 6) s_.trabajoPausado(w.at(1), w.at(2).toInt(), w.at(3), w.at(4).toInt(), w.at(5).toInt());
        else if (cmd == u"printed" && w.size() >= 5) s_.trabajoHecho(w.at(1).toInt(), w.at(2), w.at(3).toInt(), w.at(4) == u"1");
        else if (cmd == u"raw") s_.enviar(QString(resto).replace(QStringLiteral("\\t"), QStringLiteral("\t")));
        else return false;
        // Echoes only the command word; the arguments were already shown by the input itself.
        out_ << "> " << cmd << "\n";
        return true;
    }
    SimStation &s_;
    QTextStream &out_;
    std::deque<QString> cola_;
    bool esperando_ = false;
    bool finEntrada_ = false;
};

} // namespace

// Checks the host and port first. Then it runs either load mode (when --stations is given) or one
// interactive station, and in both cases the event loop runs until something calls exit.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("station-sim"));
    QCommandLineParser p;
    // --help also lists the commands typed once connected (or read from --script).
    p.setApplicationDescription(QStringLiteral("A station client for tests, demonstrations and load.\n\n"
                                               "Typed once connected (or read from --script), one per line; the\n"
                                               "station's line each sends in capitals:\n")
                                + QString::fromLatin1(Ayuda));
    p.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), "Console address (loopback unless --allow-remote).", "host", "127.0.0.1");
    const QCommandLineOption port(QStringLiteral("port"), "Console port.", "port", "2229");
    const QCommandLineOption name(QStringLiteral("name"), "The station's host name (first identifier).", "name");
    const QCommandLineOption ip(QStringLiteral("ip"), "The station's IP (second identifier); default: the local address.", "ip");
    const QCommandLineOption script(QStringLiteral("script"), "Read the commands from this file instead of stdin.", "file");
    const QCommandLineOption stations(QStringLiteral("stations"), "Load mode: number of stations.", "n");
    const QCommandLineOption seconds(QStringLiteral("seconds"), "Load mode: seconds measured.", "s", "10");
    const QCommandLineOption interval(QStringLiteral("interval-ms"), "Load mode: the console's ping interval.", "ms", "1000");
    const QCommandLineOption prefix(QStringLiteral("ip-prefix"), "Load mode: station i is PREFIX.(i/256).(i%256).", "a.b", "10.200");
    const QCommandLineOption namePrefix(QStringLiteral("name-prefix"), "Load mode: station i is named PREFIXi.", "text", "SIM");
    const QCommandLineOption loginEvery(QStringLiteral("login-every"), "Load mode: each station logs in every SEC seconds.", "sec", "0");
    const QCommandLineOption login(QStringLiteral("login"), "Load mode: the login used.", "login", "SIMNOBODY");
    const QCommandLineOption password(QStringLiteral("password"), "Load mode: the password used.", "password", "x");
    const QCommandLineOption accountPerStation(QStringLiteral("account-per-station"),
                                               "Load mode: station i logs in as LOGINi, an account of its own.");
    const QCommandLineOption logoutAfter(QStringLiteral("logout-after"),
                                         "Load mode: a station logs out SEC seconds after its login opened a session.", "sec", "0");
    const QCommandLineOption remote(QStringLiteral("allow-remote"), "Allow a console that is not on this machine.");
    const QCommandLineOption sharedAddress(QStringLiteral("shared-address"),
                                           "Load mode: every station from the same local address (default: each its own 127.x.y.z).");
    p.addOptions({host, port, name, ip, script, stations, seconds, interval, prefix, namePrefix, loginEvery, login,
                  password, accountPerStation, logoutAfter, remote, sharedAddress});
    p.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString h = p.value(host);
    // Checked before either mode starts, so neither mode can reach a non-loopback console without
    // --allow-remote.
    if (!p.isSet(remote) && !esLoopback(h)) {
        err << "station-sim: " << h << " is not a loopback address (use --allow-remote)\n";
        return 2;
    }
    bool ok = false;
    const int puerto = p.value(port).toInt(&ok);
    // toInt fails on non-numbers, and the range check keeps the value within a quint16 for the
    // casts below.
    if (!ok || puerto <= 0 || puerto > 65535) {
        err << "station-sim: bad port " << p.value(port) << "\n";
        return 2;
    }

    // The mere presence of --stations chooses load mode; the single-station options are then
    // ignored.
    if (p.isSet(stations)) {
        ParametrosCarga c;
        c.host = h;
        c.puerto = quint16(puerto);
        // Clamped so that junk or zero still runs something: "--stations 0" or "--stations x"
        // gives one station, and a negative --login-every becomes 0, meaning no logins.
        c.estaciones = std::max(1, p.value(stations).toInt());
        c.segundos = std::max(1, p.value(seconds).toInt());
        c.intervaloMs = std::max(1, p.value(interval).toInt());
        c.prefijoIp = p.value(prefix);
        c.prefijoNombre = p.value(namePrefix);
        c.loginCadaSeg = std::max(0, p.value(loginEvery).toInt());
        c.login = p.value(login);
        c.password = p.value(password);
        c.cuentaPorEstacion = p.isSet(accountPerStation);
        c.logoutTrasSeg = std::max(0, p.value(logoutAfter).toInt());
        c.origenPropio = !p.isSet(sharedAddress);
        // It lives on main's stack until app.exec returns, which lets the lambda capture it by
        // reference.
        SimCarga carga(c);
        QObject::connect(&carga, &SimCarga::terminado, &app, [&] {
            carga.informe().escribir(out);
            QCoreApplication::exit(0);
        });
        carga.iniciar();
        return app.exec();
    }

    // With no --ip the IP stays empty until the connection is made, and then the local address of
    // the socket fills it in.
    SimStation s(p.isSet(name) ? p.value(name) : QHostInfo::localHostName(), p.value(ip));
    Interactivo inter(s, out);
    // Created only after the connection is made, so no command is read from stdin before the
    // station can send it.
    std::unique_ptr<QSocketNotifier> notifier;
    // Holds bytes after the last newline read so far; an unfinished line is sent only when its
    // newline comes or stdin ends.
    QByteArray pendiente;   // stdin's last line, until its end arrives
    QFile entrada;
    // Any socket error, a refused connection included, prints its text and exits with status 1.
    QObject::connect(&s.socket(), &QTcpSocket::errorOccurred, &app, [&](QAbstractSocket::SocketError) {
        err << "station-sim: " << s.socket().errorString() << "\n";
        err.flush();
        QCoreApplication::exit(1);
    });
    QObject::connect(&s, &SimStation::conectada, &app, [&] {
        if (s.ip().isEmpty())
            s.setIp(s.socket().localAddress().toString());
        out << "* connected as " << s.nombre() << " / " << s.ip() << "\n";
        out.flush();
        // The whole script is queued as soon as the connection is made; waits inside it do the
        // pacing.
        if (p.isSet(script)) {
            entrada.setFileName(p.value(script));
            if (!entrada.open(QIODevice::ReadOnly | QIODevice::Text)) {
                err << "station-sim: cannot read " << p.value(script) << "\n";
                QCoreApplication::exit(2);
                return;
            }
            QTextStream ts(&entrada);
            // Each encolar runs its line at once unless a wait is pending, so a script without
            // waits is sent entirely within this loop.
            while (!ts.atEnd())
                inter.encolar(ts.readLine());
            inter.finDeEntrada();
        } else {
            // Read from the descriptor itself: several lines may arrive in one piece (a paste, a
            // program writing commands), and a line a buffered read kept back would wait for the
            // next input to be run.
            notifier = std::make_unique<QSocketNotifier>(fileno(stdin), QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [&] {
                char buf[4096];
                // One read takes at most 4096 bytes; more input raises the notifier again.
                const ssize_t n = ::read(fileno(stdin), buf, sizeof buf);
                // An interrupted read is simply retried on the next activation.
                if (n < 0 && errno == EINTR)
                    return;
                if (n > 0)
                    pendiente.append(buf, n);
                // Each complete line is queued in order; the local 8-bit encoding is used here,
                // and enviar re-encodes the text as Windows-1252.
                for (qsizetype i; (i = pendiente.indexOf('\n')) >= 0; pendiente.remove(0, i + 1))
                    inter.encolar(QString::fromLocal8Bit(pendiente.left(i)));
                // End of file (0) and any read error both end input; the notifier is disabled so a
                // closed stdin does not fire again and again.
                if (n <= 0) {
                    notifier->setEnabled(false);
                    if (!pendiente.isEmpty())
                        inter.encolar(QString::fromLocal8Bit(std::exchange(pendiente, {})));
                    inter.finDeEntrada();
                }
            });
        }
    });
    // No source address is given, so the system chooses the local address of the single station.
    s.conectar(h, quint16(puerto));
    return app.exec();
}
