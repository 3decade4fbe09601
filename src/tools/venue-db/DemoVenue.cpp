// The demonstration venue: a small cybercafé with ten stations in three rooms, fixed and interval
// tariffs, time bands for the whole week, vouchers, accounts of every kind, prepaid codes, a few
// operators and a small shop.
#include <QDate>
#include <functional>
#include <QTime>
#include "Rows.h"
#include "VenueDb.h"
#include "platform/Clock.h"
#include "shared/db/Schema.h"
#include "shared/options/Options.h"

namespace orv::venuedb {

namespace {

// For literals written with accents; plain ASCII codes and host names are converted with
// fromLatin1 instead.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Rows get an ID either way. If the schema makes Grupos.ID an identity column, the database
// assigns it and explicitId is ignored; otherwise, or when the table is not in the schema,
// explicitId is written and returned.
qlonglong addGroup(Database &db, const QString &name, int explicitId)
{
    const TableDef *g = schemaTable(QStringLiteral("Grupos"));
    const ColumnDef *id = g ? g->column(QStringLiteral("ID")) : nullptr;
    if (id && id->kind == ColKind::Identity)
        return insertRowReturningId(db, QStringLiteral("Grupos"), {{QStringLiteral("Nombre"), name}}, QStringLiteral("ID"));
    insertRow(db, QStringLiteral("Grupos"), {{QStringLiteral("ID"), explicitId}, {QStringLiteral("Nombre"), name}});
    return explicitId;
}

// One row of puestos; lastOctet fills only the last part of the fixed 192.168.1.x address.
struct Station {
    int number;
    const char *host;
    int lastOctet;
    qlonglong group;
    bool freeUse;
    int level;
    const char *mac;   // nullptr: not learnt yet
};

void addStation(Database &db, const Station &s)
{
    const QString ip = QStringLiteral("192.168.1.%1").arg(s.lastOctet);
    const Money zero;
    // The mac becomes NULL when the entry has none, and every station starts with empty session
    // fields and zero money.
    insertRow(db, QStringLiteral("puestos"), {
        {QStringLiteral("npuesto"), s.number},
        {QStringLiteral("ip"), ip},
        {QStringLiteral("ip1"), 192}, {QStringLiteral("ip2"), 168}, {QStringLiteral("ip3"), 1},
        {QStringLiteral("ip4"), s.lastOctet},
        {QStringLiteral("host"), QString::fromLatin1(s.host)},
        {QStringLiteral("mac"), s.mac ? QVariant(QString::fromLatin1(s.mac)) : QVariant()},
        {QStringLiteral("libre"), s.freeUse ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("grupo"), s.group},
        {QStringLiteral("NivelSeguridad"), s.level},
        {QStringLiteral("preciorel"), 100},
        {QStringLiteral("estado"), 11},          // free, and free before: never used
        {QStringLiteral("sinconex"), QStringLiteral("1")},   // offline until its client is heard
        {QStringLiteral("tiempo"), 0},
        {QStringLiteral("tiempointercambio"), -1},
        {QStringLiteral("coste"), money(zero)},
        {QStringLiteral("seg_prepago"), money(zero)},
        {QStringLiteral("coste_prepago"), money(zero)},
        {QStringLiteral("pagado"), money(zero)},
        {QStringLiteral("cuenta"), QString()},
        {QStringLiteral("pass"), QString()},
        {QStringLiteral("SeguridadUsuario"), s.level},
        {QStringLiteral("tipotarifa"), QString()},
        {QStringLiteral("tarifa"), QString()},
        {QStringLiteral("cerraraut"), bit(false)},
        {QStringLiteral("CreditoTiempo"), 0},
        // As the console leaves a free station: print jobs held for the operator, no print credit.
        {QStringLiteral("CreditoImpresion"), -1},
        {QStringLiteral("PausarImpresion"), bit(true)},
        {QStringLiteral("aci"), bit(true)},
        {QStringLiteral("volumen"), 32500},
        {QStringLiteral("ticket"), QString()},
        {QStringLiteral("descuento"), 0},
        {QStringLiteral("desktop"), QString()},
    });
}

// Returns the new ID_TAR; TIPO 0 marks a tariff priced by the hour with a minimum, and both prices
// are parsed by price() from text.
qlonglong addFixedTariff(Database &db, const QString &name, const char *perHour, const char *minimum)
{
    return insertRowReturningId(db, QStringLiteral("tarifas"), {
        {QStringLiteral("NOM"), name},
        {QStringLiteral("COS_HORA"), money(price(perHour))},
        {QStringLiteral("COS_MIN"), money(price(minimum))},
        {QStringLiteral("TIPO"), 0},
    }, QStringLiteral("ID_TAR"));
}

// One step of a tariff by session length: its end in minutes and the price up to that end.
struct Interval {
    int untilMinutes;
    const char *price;
};

// The header row has TIPO 1 and zero prices; the steps go to lintarifas under its ID, and they
// must come in ascending order of untilMinutes.
void addIntervalTariff(Database &db, const QString &name, const QList<Interval> &intervals)
{
    const qlonglong id = insertRowReturningId(db, QStringLiteral("tarifas"), {
        {QStringLiteral("NOM"), name},
        {QStringLiteral("COS_HORA"), money(Money())},
        {QStringLiteral("COS_MIN"), money(Money())},
        {QStringLiteral("TIPO"), 1},
    }, QStringLiteral("ID_TAR"));
    // For example, {{30, "1.00"}, {60, "1.80"}, {120, "3.00"}} gives the rows 0-30, 30-60 and
    // 60-120.
    int from = 0;   // each interval starts where the one before ends
    for (const Interval &iv : intervals) {
        insertRow(db, QStringLiteral("lintarifas"), {
            {QStringLiteral("id_tarifa"), id},
            {QStringLiteral("franja_ini"), from},
            {QStringLiteral("franja_fin"), iv.untilMinutes},
            {QStringLiteral("precio"), money(price(iv.price))},
        });
        from = iv.untilMinutes;
    }
}

// One day's bands: each band runs from the end of the one before (the first from the end of the
// last), so together they cover the 24 hours.
void addBands(Database &db, int day, const QList<std::pair<QTime, QString>> &endsAndTariffs)
{
    // Times go through the dialect because each database stores a time of day in its own way.
    const Dialect &d = db.dialect();
    for (int i = 0; i < endsAndTariffs.size(); ++i) {
        // The start is the previous entry's end, wrapping around to the last entry. For {09:00
        // Nocturna, 22:00 Normal}, i = 0 gives 22:00-09:00 Nocturna, across midnight, and i = 1
        // gives 09:00-22:00 Normal; an empty list inserts nothing.
        const QTime start = endsAndTariffs.at((i + endsAndTariffs.size() - 1) % endsAndTariffs.size()).first;
        insertRow(db, QStringLiteral("franjas"), {
            {QStringLiteral("dia"), day},
            {QStringLiteral("franja_ini"), d.timeOfDayValue(start)},
            {QStringLiteral("franja_fin"), d.timeOfDayValue(endsAndTariffs.at(i).first)},
            {QStringLiteral("tarifa"), endsAndTariffs.at(i).second},
        });
    }
}

// Without an amount column only code, description and price are written, as for the top-ups.
void addProduct(Database &db, const QString &table, const char *code, const QString &description, const char *priceText,
                const QString &amountColumn = {}, int amount = 0)
{
    Values v{
        {QStringLiteral("CODIGO"), QString::fromLatin1(code)},
        {QStringLiteral("DESCRIPCION"), description},
        {QStringLiteral("PRECIO"), money(price(priceText))},
    };
    if (!amountColumn.isEmpty())
        v.append({amountColumn, amount});
    insertRow(db, table, v);
}

// EAN-13 with its check digit, so the demo articles scan like real ones.
QString ean13(const QString &twelve)
{
    // Weights 1 and 3 alternate from the first digit. The twelve characters must all be digits,
    // and at() needs at least twelve of them.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    // For "841234560001" the weighted sum is 68, so the check digit is (10 - 8) % 10 = 2, giving
    // "8412345600012".
    return twelve + QString::number((10 - sum % 10) % 10);
}

// Text fields hold the literal as written; kind "9" marks a prepaid code, which gets no personal
// data.
struct Account {
    const char *login;
    const char *pass;
    const char *name;
    const char *kind;
    const char *tariff;
    const char *credit;      // money credit
    int timeCredit;          // seconds
    int copies;              // pages
    int level;
    const char *town;
    QDate born;
};

// A made-up mobile number, the same on every run.
QString phoneFor(const char *login)
{
    // For "ANA" the hash gives 65, then 93, then 948, so the phone number is "600 123 948"; values
    // under 100 are padded, so 93 would print as "093".
    int n = 0;
    for (const char *c = login; *c; ++c)
        n = (n * 31 + *c) % 1000;
    return QStringLiteral("600 123 %1").arg(n, 3, 10, QLatin1Char('0'));
}

void addAccount(Database &db, const Account &a, const QDateTime &now)
{
    // Prepaid codes (kind "9") skip the personal fields below and get Nomodpass set.
    const bool code = QLatin1String(a.kind) == QLatin1String("9");
    const Money credit = price(a.credit);
    const Dialect &d = db.dialect();
    // Each voucher flag is on only when its amount is non-zero, so a credit of "0" leaves
    // BonoCredito_act off. Every kind except "3" is written with Bloquear set.
    Values v{
        {QStringLiteral("Login"), QString::fromLatin1(a.login)},
        {QStringLiteral("Pass"), QString::fromLatin1(a.pass)},
        {QStringLiteral("Nombre"), S(a.name)},
        {QStringLiteral("Tipo"), QString::fromLatin1(a.kind)},
        {QStringLiteral("Tarifa"), S(a.tariff)},
        {QStringLiteral("Escritorio"), 0},
        {QStringLiteral("Credito"), money(credit)},
        {QStringLiteral("BonoTiempo"), a.timeCredit},
        {QStringLiteral("BonoCopias"), a.copies},
        {QStringLiteral("BonoTiempo_act"), bit(a.timeCredit > 0)},
        {QStringLiteral("BonoCredito_act"), bit(!credit.isZero())},
        {QStringLiteral("BonoCopias_act"), bit(a.copies > 0)},
        {QStringLiteral("PausarCopias"), bit(false)},
        {QStringLiteral("Bloquear"), bit(QLatin1String(a.kind) != QLatin1String("3"))},
        {QStringLiteral("Desactivada"), bit(false)},
        {QStringLiteral("Nomodpass"), bit(code)},
        {QStringLiteral("Intropass"), bit(false)},
        {QStringLiteral("ID_Level"), a.level},
        {QStringLiteral("Alta"), d.dateTimeValue(now)},
        {QStringLiteral("Ultima"), d.dateTimeValue(now)},
        {QStringLiteral("Descuento"), 0},
    };
    if (!code) {
        const QDate today = now.date();
        // The age drops by one when this year's birthday is still ahead; someone born in April,
        // counted in March, is one year short of the difference of the years.
        int age = today.year() - a.born.year();
        if (QDate(today.year(), a.born.month(), a.born.day()) > today)
            --age;
        v.append({QStringLiteral("Fecha_nac"), d.dateTimeValue(QDateTime(a.born, QTime(0, 0)))});
        v.append({QStringLiteral("Edad"), age});
        v.append({QStringLiteral("Localidad"), S(a.town)});
        v.append({QStringLiteral("Provincia"), S("Madrid")});
        v.append({QStringLiteral("CP"), QStringLiteral("28013")});
        v.append({QStringLiteral("Telf"), phoneFor(a.login)});
        v.append({QStringLiteral("Email"), QString::fromLatin1(a.login).toLower() + QStringLiteral("@example.com")});
    }
    insertRow(db, QStringLiteral("cuentas"), v);
}

// Writes one bit for each column that rightsColumns() lists, with holds deciding each one, so new
// right columns are covered without editing this file.
Values rightsRow(const QString &nameColumn, const QString &name, const std::function<bool(const QString &)> &holds)
{
    Values v{{nameColumn, name}};
    for (const QString &r : rightsColumns())
        v.append({r, bit(holds(r))});
    return v;
}

// A shift manager holds everything but operators, rights and the options of the configuration.
bool managerRight(const QString &r)
{
    // A deny list compared without regard to case, so any right not named here, including one
    // added later, is granted to managers.
    static const QStringList denied{QStringLiteral("CONFOP"), QStringLiteral("CONFTAR"), QStringLiteral("CONFTASAS"),
                                    QStringLiteral("DISINFORMES"), QStringLiteral("ACCESOVISOR")};
    return !denied.contains(r, Qt::CaseInsensitive);
}

// A counter assistant runs sessions, accounts and sales; no deletions, configuration nor listings.
bool assistantRight(const QString &r)
{
    // An allow list, the reverse of managerRight: an assistant holds only the rights named here.
    static const QStringList granted{
        QStringLiteral("ACCESOQV"), QStringLiteral("DETCONT"), QStringLiteral("APAGA1"),
        QStringLiteral("CUEADD"), QStringLiteral("CUEMOD"), QStringLiteral("CUEIMPLOGPAS"), QStringLiteral("CUEPRINTLABEL"),
        QStringLiteral("CUEGESCRE"), QStringLiteral("CUECREMET"), QStringLiteral("CUECRETIME"), QStringLiteral("CUEGESIMP"),
        QStringLiteral("CUECRECOPIAS"), QStringLiteral("CODADD"), QStringLiteral("CODMOD"), QStringLiteral("CODIMPLOGPAS"),
        QStringLiteral("CODCRETIME"), QStringLiteral("CODGESIMP"), QStringLiteral("CODCRECOPIAS"),
        QStringLiteral("ACCESOTPV"), QStringLiteral("TPVFAM"), QStringLiteral("TPVART")};
    return granted.contains(r, Qt::CaseInsensitive);
}

// Only a database just made by create takes the venue.
void refuseUnlessNew(Database &db)
{
    // The schema is checked before the counts, so an unrelated or outdated database fails here
    // rather than partway through the inserts.
    db.checkSchema();
    const qlonglong existing =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM puestos")).toLongLong()
        + db.scalar(QStringLiteral("SELECT COUNT(*) FROM tarifas")).toLongLong()
        + db.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas")).toLongLong();
    if (existing > 0)
        throw VenueDbError(QStringLiteral("The database already holds stations, tariffs or accounts; "
                                          "the demonstration venue is only added to a database just made by venue-db create."));
    // setVenueOptions updates every options row, so with no row its receipt texts and initial
    // voucher would silently go nowhere.
    if (!db.scalar(QStringLiteral("SELECT COUNT(*) FROM opciones")).toLongLong())
        throw VenueDbError(QStringLiteral("The database has no options row; make it with venue-db create."));
}

// Every station row needs its room's ID, so the groups are inserted first.
void addRoomsAndStations(Database &db)
{
    // Rooms and stations. Stations answer to their host name and to their address, so the venue
    // works whichever of the two the options choose.
    const qlonglong sala = addGroup(db, S("Sala principal"), 1);
    const qlonglong juegos = addGroup(db, S("Zona de juegos"), 2);
    const qlonglong consulta = addGroup(db, S("Consulta rápida"), 3);
    // The rooms set the security levels: 2 in the main room, 1 in the games area, and 4 at the one
    // free-use station. Stations 4, 5, 6, 9 and 10 start with no MAC.
    const QList<Station> stations{
        {1, "PC01", 101, sala, false, 2, "00-1A-2B-3C-4D-01"},
        {2, "PC02", 102, sala, false, 2, "00-1A-2B-3C-4D-02"},
        {3, "PC03", 103, sala, false, 2, "00-1A-2B-3C-4D-03"},
        {4, "PC04", 104, sala, false, 2, nullptr},
        {5, "PC05", 105, sala, false, 2, nullptr},
        {6, "PC06", 106, sala, false, 2, nullptr},
        {7, "JUEGOS07", 107, juegos, false, 1, "00-1A-2B-3C-4D-07"},
        {8, "JUEGOS08", 108, juegos, false, 1, "00-1A-2B-3C-4D-08"},
        {9, "JUEGOS09", 109, juegos, false, 1, nullptr},
        {10, "CONSULTA10", 110, consulta, true, 4, nullptr},
    };
    for (const Station &s : stations)
        addStation(db, s);
}

void addTariffsAndBands(Database &db)
{
    // Tariffs: fixed ones by the hour with a minimum, two by session length.
    addFixedTariff(db, QStringLiteral("Normal"), "2.00", "0.50");
    addFixedTariff(db, QStringLiteral("Nocturna"), "1.50", "0.50");
    addFixedTariff(db, S("Fin de semana"), "2.50", "0.60");
    addFixedTariff(db, QStringLiteral("Juegos"), "3.00", "1.00");
    addFixedTariff(db, QStringLiteral("Socios"), "1.20", "0.30");
    // For example, "Rápida" charges 1.00 up to 30 minutes, 1.80 up to 60 and 3.00 up to 120.
    addIntervalTariff(db, S("Rápida"), {{30, "1.00"}, {60, "1.80"}, {120, "3.00"}});
    addIntervalTariff(db, QStringLiteral("Estudiantes"), {{60, "1.20"}, {120, "2.20"}, {240, "4.00"}});

    // Bands: weekdays 09:00-22:00 normal and the night from 22:00; weekends 10:00-23:00.
    for (int day = 0; day <= 4; ++day)
        addBands(db, day, {{QTime(9, 0), QStringLiteral("Nocturna")}, {QTime(22, 0), QStringLiteral("Normal")}});
    // For these days addBands gives 23:00-10:00 Nocturna and 10:00-23:00 "Fin de semana".
    for (int day = 5; day <= 6; ++day)
        addBands(db, day, {{QTime(10, 0), QStringLiteral("Nocturna")}, {QTime(23, 0), S("Fin de semana")}});
}

void addVouchers(Database &db)
{
    // What the counter sells.
    const QString bonos = QStringLiteral("bonos"), copias = QStringLiteral("copias"), recargas = QStringLiteral("recargas");
    // Time vouchers hold minutes in TIEMPO_BONO; B60 is also the initial voucher named in the
    // options.
    addProduct(db, bonos, "B30", S("Bono 30 minutos"), "1.00", QStringLiteral("TIEMPO_BONO"), 30);
    addProduct(db, bonos, "B60", S("Bono 1 hora"), "1.80", QStringLiteral("TIEMPO_BONO"), 60);
    addProduct(db, bonos, "B300", S("Bono 5 horas"), "8.00", QStringLiteral("TIEMPO_BONO"), 300);
    addProduct(db, bonos, "B600", S("Bono 10 horas"), "15.00", QStringLiteral("TIEMPO_BONO"), 600);
    addProduct(db, copias, "C10", S("10 copias B/N"), "1.00", QStringLiteral("NUM_COPIAS"), 10);
    addProduct(db, copias, "C50", S("50 copias B/N"), "4.00", QStringLiteral("NUM_COPIAS"), 50);
    addProduct(db, copias, "C100", S("100 copias B/N"), "7.00", QStringLiteral("NUM_COPIAS"), 100);
    // Top-ups carry only a price, which is the credit they add.
    addProduct(db, recargas, "R5", S("Recarga 5 €"), "5.00");
    addProduct(db, recargas, "R10", S("Recarga 10 €"), "10.00");
    addProduct(db, recargas, "R20", S("Recarga 20 €"), "20.00");
}

// The two tax IDs come from addDemoVenue: general is the rate that create made, and reduced is the
// one inserted just before this call.
void addShop(Database &db, qlonglong general, qlonglong reduced)
{
    // The shop.
    const QString familias = QStringLiteral("familias");
    // The family IDs are kept because each article row needs one.
    const qlonglong bebidas = insertRowReturningId(db, familias,
        {{QStringLiteral("familia"), QStringLiteral("Bebidas")}, {QStringLiteral("img"), QString()}}, QStringLiteral("ID_fam"));
    const qlonglong comida = insertRowReturningId(db, familias,
        {{QStringLiteral("familia"), S("Comida")}, {QStringLiteral("img"), QString()}}, QStringLiteral("ID_fam"));
    const qlonglong papeleria = insertRowReturningId(db, familias,
        {{QStringLiteral("familia"), S("Papelería")}, {QStringLiteral("img"), QString()}}, QStringLiteral("ID_fam"));
    const qlonglong servicios = insertRowReturningId(db, familias,
        {{QStringLiteral("familia"), S("Servicios")}, {QStringLiteral("img"), QString()}}, QStringLiteral("ID_fam"));
    struct Article {
        const char *code;
        const char *name;
        const char *shortName;
        const char *price;
        qlonglong tax;
        double stock;
        qlonglong family;
        bool barcode;
    };
    // The stock is 0 for services and for the drinks made to order; only articles with barcode set
    // get a barcode.
    const QList<Article> articles{
        {"001", "Agua mineral 50 cl", "Agua", "1.00", reduced, 48, bebidas, true},
        {"002", "Refresco de cola 33 cl", "Cola", "1.50", reduced, 36, bebidas, true},
        {"003", "Zumo de naranja", "Zumo", "1.80", reduced, 24, bebidas, true},
        {"004", "Café solo", "Café", "1.20", reduced, 0, bebidas, false},
        {"005", "Café con leche", "Café leche", "1.40", reduced, 0, bebidas, false},
        {"010", "Patatas fritas", "Patatas", "1.20", reduced, 30, comida, true},
        {"011", "Chocolatina", "Chocolate", "1.00", reduced, 40, comida, true},
        {"012", "Sándwich mixto", "Sándwich", "2.50", reduced, 10, comida, false},
        {"020", "Bolígrafo azul", "Boli", "0.80", general, 50, papeleria, true},
        {"021", "CD-R 700 MB", "CD-R", "1.00", general, 25, papeleria, true},
        {"022", "Memoria USB 16 GB", "USB 16GB", "8.00", general, 8, papeleria, true},
        {"IMPBN", "Impresión B/N (página)", "Imp. B/N", "0.10", general, 0, servicios, false},
        {"IMPCOL", "Impresión color (página)", "Imp. color", "0.50", general, 0, servicios, false},
        {"ESCANEO", "Escaneado (página)", "Escaneo", "0.30", general, 0, servicios, false},
    };
    // The serial advances for every article, barcoded or not, so the codes skip numbers: the
    // fourth article with a barcode, "010", gets serial 6.
    int serial = 1;
    for (const Article &a : articles) {
        insertRow(db, QStringLiteral("articulos"), {
            {QStringLiteral("CODIGO"), QString::fromLatin1(a.code)},
            {QStringLiteral("BarCode"), a.barcode ? ean13(QStringLiteral("84123456%1").arg(serial, 4, 10, QLatin1Char('0'))) : QString()},
            {QStringLiteral("ARTICULO"), S(a.name)},
            {QStringLiteral("DES"), S(a.shortName)},
            {QStringLiteral("PRECIO"), money(price(a.price))},
            {QStringLiteral("IdTax"), a.tax},
            {QStringLiteral("Stock"), a.stock},
            {QStringLiteral("id_fam"), a.family},
            {QStringLiteral("img"), QString()},
        });
        ++serial;
    }

    // Printers the print monitor watches, charged per page with the articles above.
    insertRow(db, QStringLiteral("impresoras"), {{QStringLiteral("Nom"), S("Impresora B/N")}, {QStringLiteral("cod_Art"), QStringLiteral("IMPBN")},
                                                 {QStringLiteral("Mon_local"), 1}, {QStringLiteral("gen_tick"), 1}});
    insertRow(db, QStringLiteral("impresoras"), {{QStringLiteral("Nom"), S("Impresora color")}, {QStringLiteral("cod_Art"), QStringLiteral("IMPCOL")},
                                                 {QStringLiteral("Mon_local"), 1}, {QStringLiteral("gen_tick"), 1}});
}

void addShifts(Database &db)
{
    // Cash shifts.
    const Dialect &d = db.dialect();
    // The times are stored through the dialect, and every shift starts as not sent.
    auto shift = [&](const QString &name, QTime from, QTime to) {
        insertRow(db, QStringLiteral("turnos"), {{QStringLiteral("TURNO"), name}, {QStringLiteral("HORA_INI"), d.timeOfDayValue(from)},
                                                 {QStringLiteral("HORA_FIN"), d.timeOfDayValue(to)}, {QStringLiteral("ENVIADO"), bit(false)}});
    };
    shift(S("Mañana"), QTime(9, 0), QTime(15, 0));
    shift(QStringLiteral("Tarde"), QTime(15, 0), QTime(22, 0));
    // The night shift runs across midnight, from 22:00 to 09:00.
    shift(QStringLiteral("Noche"), QTime(22, 0), QTime(9, 0));
}

void addAccounts(Database &db, const QDateTime &now)
{
    // Accounts of every kind and a few prepaid codes. An account charged by the time bands
    // carries the bands' name, as the account editor writes it, instead of a tariff.
    const QList<Account> accounts{
        {"ANA", "ana1", "Ana García López", "0", "Socios", "12.50", 0, 20, 2, "Madrid", QDate(1990, 4, 12)},
        {"PEDRO", "pedro1", "Pedro Sánchez Ruiz", "0", "Normal", "5.00", 0, 0, 2, "Madrid", QDate(1985, 11, 3)},
        {"LUCIA", "lucia1", "Lucía Fernández Gil", "1", "Franjas", "15.00", 0, 10, 2, "Getafe", QDate(1998, 7, 21)},
        {"CARLOS", "carlos1", "Carlos Martín Torres", "2", "Normal", "0", 7200, 0, 2, "Madrid", QDate(2001, 2, 28)},
        {"ELENA", "elena1", "Elena Romero Díaz", "2", "Juegos", "0", 18000, 0, 1, "Alcorcón", QDate(2004, 9, 9)},
        {"MIGUEL", "miguel1", "Miguel Ángel Navarro", "3", "Normal", "0", 0, 0, 2, "Madrid", QDate(1978, 1, 15)},
        {"483920", "7351", "", "9", "Normal", "0", 3600, 0, 2, "", QDate()},
        {"571036", "2284", "", "9", "Normal", "0", 1800, 0, 2, "", QDate()},
        {"902417", "6409", "", "9", "Juegos", "0", 7200, 0, 1, "", QDate()},
    };
    // LUCIA's tariff "Franjas" is the band name, not one of the tariffs; CARLOS and ELENA hold
    // time in seconds, 7200 being two hours and 18000 five.
    for (const Account &a : accounts)
        addAccount(db, a, now);
}

void addOperators(Database &db)
{
    // Operators besides ADMIN, and the rights schemes they were made from.
    insertRow(db, QStringLiteral("esquemas_op"), rightsRow(QStringLiteral("NOMBRE"), QStringLiteral("Encargado"), managerRight));
    insertRow(db, QStringLiteral("esquemas_op"), rightsRow(QStringLiteral("NOMBRE"), QStringLiteral("Dependiente"), assistantRight));
    Values marta = rightsRow(QStringLiteral("NOMBRE"), QStringLiteral("MARTA"), managerRight);
    // The password is appended after the rights, in the same row.
    marta.append({QStringLiteral("PASS"), QStringLiteral("marta")});
    insertRow(db, QStringLiteral("operadores"), marta);
    Values javier = rightsRow(QStringLiteral("NOMBRE"), QStringLiteral("JAVIER"), assistantRight);
    javier.append({QStringLiteral("PASS"), QStringLiteral("javier")});
    insertRow(db, QStringLiteral("operadores"), javier);
}

void setVenueOptions(Database &db)
{
    // Receipts that name the venue.
    const QString header = S("CIBERCAFÉ LA PLAZA\nC/ Mayor, 12 - 28013 Madrid\nNIF B00000000 - Tel. 910 000 000");
    const QString footer = S("Gracias por su visita\nIVA incluido");
    updateAllRows(db, QStringLiteral("opciones"), {
        {QStringLiteral("TXTCIBER_INI"), header}, {QStringLiteral("TXTCIBER_FIN"), footer},
        {QStringLiteral("TXTCUENTA_INI"), header}, {QStringLiteral("TXTCUENTA_FIN"), footer},
        {QStringLiteral("TEXTO_TICK"), header}, {QStringLiteral("TEXTO_FINAL"), footer},
    });
    // The keypad's quick accounts are time accounts that start with one paid hour: without an
    // initial credit they would be free accounts that run at no cost.
    updateAllRows(db, QStringLiteral("opciones"), {
        {QStringLiteral("ini_time_act"), 1}, {QStringLiteral("ini_time"), QStringLiteral("B60")},
    });
}

} // namespace

QStringList addDemoVenue(Database &db)
{
    // Runs before the transaction, so a refused database is left untouched.
    refuseUnlessNew(db);

    const QDateTime now = Clock::instance().now();
    // Every insert below runs in this transaction, and commit is reached only after all of them
    // have run.
    Transaction tx(db);

    // Tax rates beside the general one that create made.
    const qlonglong general = loadOptions(db, {QStringLiteral("iva_gen")}).iva_gen;
    // The reduced rate's ID goes to food and drink in addShop.
    const qlonglong reduced = insertRowReturningId(db, QStringLiteral("tasas"),
        {{QStringLiteral("Nombre"), QStringLiteral("Reducido")}, {QStringLiteral("valor"), 10.0}}, QStringLiteral("IdTax"));
    insertRow(db, QStringLiteral("tasas"), {{QStringLiteral("Nombre"), QStringLiteral("Superreducido")}, {QStringLiteral("valor"), 4.0}});

    // Rooms come before stations and tariffs before accounts. Vouchers come before the options,
    // which name B60.
    addRoomsAndStations(db);
    addTariffsAndBands(db);
    addVouchers(db);
    addShop(db, general, reduced);
    addShifts(db);
    addAccounts(db, now);
    addOperators(db);
    setVenueOptions(db);

    tx.commit();
    // The counts are written here by hand: 5 fixed and 2 interval tariffs, 4 + 3 + 3 vouchers and
    // 14 articles, so they must change when the lists above do.
    return {
        QStringLiteral("10 stations in 3 groups, 7 tariffs, time bands for every weekday, 10 vouchers and top-ups,"),
        QStringLiteral("14 articles, 6 accounts and 3 prepaid codes."),
        QStringLiteral("Operators: MARTA (password \"marta\"), JAVIER (password \"javier\")."),
    };
}

} // namespace orv::venuedb
