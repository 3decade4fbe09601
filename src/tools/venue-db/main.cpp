// venue-db: creates and seeds databases for the programs. See `venue-db --help`.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include "VenueDb.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return orv::venuedb::run(app.arguments().mid(1), out, err);
}
