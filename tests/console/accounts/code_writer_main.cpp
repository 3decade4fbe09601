// Creates prepaid codes through the accounts service, as a second desk doing so at the same time:
// the two-process codes test and the codes benchmark start these on one database.
//
//   code_writer sqlite <file> <count> <tag> [batch]
//   code_writer postgres <socket folder> <database> <count> <tag> [batch]
//
// Codes are made in batches of <batch> (default 1), each batch one transaction with one ticket;
// every code has the password <tag> and the first voucher of bonos, and the tickets carry <tag>
// as operator. Prints "ok <count>"; any error goes to stderr with exit code 1.
#include <QCoreApplication>
#include <QSqlRecord>
#include <cstdio>
#include "console/accounts/ServicioCuentas.h"
#include "console/sessions/Cuentas.h"
#include "shared/db/Database.h"

using namespace orv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    ConnectionParams p;
    int count = 0, batch = 1;
    QString tag;
    if ((a.size() == 5 || a.size() == 6) && a.at(1) == u"sqlite") {
        p.engine = DbEngine::SQLite;
        p.file = a.at(2);
        count = a.at(3).toInt();
        tag = a.at(4);
        batch = a.size() == 6 ? a.at(5).toInt() : 1;
    } else if ((a.size() == 6 || a.size() == 7) && a.at(1) == u"postgres") {
        p.engine = DbEngine::PostgreSQL;
        p.server = a.at(2);
        p.database = a.at(3);
        p.systemAuth = false;
        p.user = QStringLiteral("postgres");
        count = a.at(4).toInt();
        tag = a.at(5);
        batch = a.size() == 7 ? a.at(6).toInt() : 1;
    } else {
        std::fprintf(stderr, "usage: code_writer sqlite <file> <count> <tag> [batch] | postgres <folder> <db> <count> <tag> [batch]\n");
        return 2;
    }
    try {
        auto db = Database::open(p);
        Database *d = db.get();
        CuentasConsola cuentas([d] { return d; });
        ServicioCuentas s([d] { return d; }, cuentas);
        s.setOperador([tag] { return tag; });
        s.setIdTax([] { return 1; });
        const Vales v = s.vales();
        if (v.bonos.isEmpty())
            throw DbError(QStringLiteral("no voucher in bonos"));
        for (int hechos = 0; hechos < count;) {
            ServicioCuentas::PeticionCodigos pc;
            pc.cantidad = qMin(batch, count - hechos);
            pc.digitos = 4;
            pc.password = [tag] { return tag; };
            pc.tiempo = v.bonos.first();
            hechos += int(s.crearCodigos(pc).size());
        }
        std::printf("ok %d\n", count);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
