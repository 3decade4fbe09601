// The point of sale as one more program issuing tickets: records sales through the sale logic
// (two lines of article 1, one unit each) while others write tickets on the same database.
//
//   pos_sale_writer sqlite <file> <count>
//   pos_sale_writer postgres <socket folder> <database> <count>
#include <QCoreApplication>
#include <QSqlRecord>
#include <QTextStream>
#include <cstdio>
#include "pos/sale/Catalogo.h"
#include "pos/sale/VentaTPV.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    ConnectionParams p;
    int count = 0;
    if (a.size() == 4 && a.at(1) == u"sqlite") {
        p.file = a.at(2);
        count = a.at(3).toInt();
    } else if (a.size() == 5 && a.at(1) == u"postgres") {
        p.engine = DbEngine::PostgreSQL;
        p.server = a.at(2);
        p.database = a.at(3);
        p.systemAuth = false;
        p.user = QStringLiteral("postgres");
        count = a.at(4).toInt();
    } else {
        std::fprintf(stderr, "usage: pos_sale_writer sqlite <file> <count> | postgres <folder> <db> <count>\n");
        return 2;
    }
    try {
        auto db = Database::open(p);
        TicketService tickets(*db, QStringLiteral("TPV"));
        Catalogo catalogo(*db);
        VentaTPV venta(tickets, QLocale::c());
        const ArticuloTPV art = *catalogo.porId(1);
        for (int i = 0; i < count; ++i) {
            venta.abrir();
            venta.anadirArticulo(art);
            LineaTPV l = VentaTPV::lineaDeArticulo(art, 1);
            l.codigo = QStringLiteral("TPV-%1").arg(i);
            venta.anadir(l);
            if (venta.cerrar().tipo != VentaTPV::Cierre::Tipo::Venta)
                throw DbError(QStringLiteral("sale %1 not recorded").arg(i));
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    QTextStream(stdout) << "ok " << count << Qt::endl;
    return 0;
}
