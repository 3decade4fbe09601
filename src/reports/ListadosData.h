#pragma once
// What the listings window offers in its filter boxes, read once after the login: operators,
// stations, shifts (at most ten), articles, families, vouchers, top-ups, copy vouchers and the
// accounts that are not prepaid codes; and the venue's name for the page headers. Widget-free.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace orv {
class Database;
}

namespace orv::reports {

struct Shift {
    QString name;
    QTime from, to;
};
struct Article {
    qint64 id = 0;
    QString code, name;
    int family = 0;
};
struct Family {
    int id = 0;
    QString name;
};
struct Voucher {
    QString code, description;
};

struct FilterLists {
    QStringList operators;      // NOMBRE in table order
    QStringList stations;       // station numbers as integer texts, by number
    QList<Shift> shifts;        // at most MaxShifts
    QList<Article> articles;    // by name
    QList<Family> families;     // by name
    QList<Voucher> bonos, recargas, copias;   // by code
    QStringList accounts;       // logins of accounts that are not prepaid codes, by login
    int idioma = 0;             // opciones.idioma (0-based)
    QString venue;              // the first line of the receipt header, for the page headers
};
constexpr int MaxShifts = 10;

// Throws DbError.
FilterLists loadFilterLists(Database &db);

} // namespace orv::reports

namespace orv::reports {
// The logins of the accounts that are not prepaid codes, by login (the movements page's box).
QStringList loadAccountLogins(Database &db);
}
