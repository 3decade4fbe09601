// Writes tickets through the ticket service, as one more program issuing tickets beside others:
// the two-process tests and the benchmark start two of these on one database at once.
//
//   ticket_writer sqlite <file> <count> <tag>
//   ticket_writer postgres <socket folder> <database> <count> <tag>
//
// Ticket i of a writer has amount i + 1, operator <tag> and three lines whose codes are
// "<tag>-<i>" and whose amounts add up to the ticket's. Prints "ok <count>" at the end; any error
// goes to stderr with exit code 1.
#include <QCoreApplication>
#include <QSqlRecord>
#include <QTextStream>
#include <cstdio>
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"

using namespace orv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    ConnectionParams p;
    int count = 0;
    QString tag;
    if (a.size() == 5 && a.at(1) == u"sqlite") {
        p.engine = DbEngine::SQLite;
        p.file = a.at(2);
        count = a.at(3).toInt();
        tag = a.at(4);
    } else if (a.size() == 6 && a.at(1) == u"postgres") {
        p.engine = DbEngine::PostgreSQL;
        p.server = a.at(2);
        p.database = a.at(3);
        p.systemAuth = false;
        p.user = QStringLiteral("postgres");
        count = a.at(4).toInt();
        tag = a.at(5);
    } else {
        std::fprintf(stderr, "usage: ticket_writer sqlite <file> <count> <tag> | postgres <folder> <db> <count> <tag>\n");
        return 2;
    }
    try {
        auto db = Database::open(p);
        TicketService s(*db, tag);
        for (int i = 0; i < count; ++i) {
            const QString codigo = tag + QLatin1Char('-') + QString::number(i);
            const Money total = Money::fromUnits(i + 1);
            QList<LineaTicket> lineas;
            const Money a1 = Money::fromRaw(total.raw() / 2), a2 = Money::fromRaw(total.raw() / 4);
            for (Money m : {a1, a2, total - a1 - a2}) {
                LineaTicket l;
                l.importe = m;
                l.precio = m;
                l.articulo = QStringLiteral("Linea");
                l.codigo = codigo;
                lineas << l;
            }
            s.EmitirTicket(total, 0, QString(), true, lineas);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    QTextStream(stdout) << "ok " << count << Qt::endl;
    return 0;
}
