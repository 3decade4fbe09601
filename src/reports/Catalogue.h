#pragma once
// The thirteen listing kinds of the listings program: the filter page each shows, its templates,
// the labels the build fills, the right that gates its preview and its help topic; the rights
// check of the program; the time texts the listings print. Widget-free.
#include <QString>
#include <QStringList>
#include "shared/money/Formatos.h"

namespace orv {
class Database;
class Translator;
}

namespace orv::reports {

enum Kind : int {
    KindCajaDiaria = 0,       // daily cash, from the tickets
    KindTickets = 1,
    KindActividad = 2,        // station activity, from the daily station logs
    KindCuentas = 3,          // accounts
    KindMovMetalico = 4,      // account movements of money
    KindMovTiempo = 5,        // ... of time
    KindMovCopias = 6,        // ... of copies
    KindStocks = 7,
    KindVentasArticulos = 8,
    KindVentasContador = 9,   // counter and prepaid session sales
    KindVentasRecargas = 10,  // account top-up sales
    KindEstClientes = 11,     // user statistics, from the logs
    KindEstPuestos = 12,      // station statistics, from the logs
};
constexpr int KindCount = 13;

struct KindInfo {
    int kind = 0;
    int page = 0;                 // the filter page "Tab<page>"; 4 and 10 are unused
    QString pageTitle;            // the page's default title
    QStringList templates;        // under the programs' folder; the page's options choose one
    QStringList labels;           // the labels the build fills when the template has them
    int right = 0;                // TienePermisoInforme number of its preview (kind + 1)
    QString helpTopic;
    bool fromStationLog = false;  // kinds 2, 11 and 12
};

const KindInfo &kindInfo(int kind);   // kind clamped to 0..12
int pageOfKind(int kind);
// Every kind shown on a page (page 5 shows 4, 5 and 6).
QList<int> kindsOfPage(int page);
// The pages in their order on the window: 0, 1, 2, 3, 5, 6, 7, 8, 9, 11, 12.
QList<int> pageNumbers();

// The operadores column of a right number: 1..13 INFORME1..INFORME13, 14 DISINFORMES; any other
// number has none (always granted).
QString rightColumn(int number);
constexpr int RightDesign = 14;

// TienePermisoInforme without the box: whether the logged operator may, and the refusal to show.
// The operator's row is found by name (letter case ignored, as every login does); no row refuses
// silently; "ADMIN" passes; otherwise the column decides. Throws DbError.
struct PermisoInforme {
    bool allowed = false;
    bool showRefusal = false;
    QString message;   // "<operator>:\n\n<NoPermiso>"
    QString caption;   // "Atencion"
};
PermisoInforme decidirPermisoInforme(Database &db, const QString &operatorName, int number,
                                     const Translator *tr = nullptr);

// Seconds as hours unpadded, ":", minutes and seconds on two digits ("25:00:00"): the system's one
// H:MM:SS text.
inline QString FormatoTiempo(qint64 seconds) { return FormatoHMS(seconds); }
// Seconds as "H  Horas  M  Min.  S  Seg.  " without leading zeros (the words in the translator's
// language when one is given).
QString EstCliText(qint64 seconds, const Translator *tr = nullptr);
// Seconds shown as a time of day (a session of 25 hours shows 01:00:00), as the activity list does.
QString timeOfDayText(qint64 seconds);

// The operator boxes' entry that means every operator.
inline const QString AllOperators = QStringLiteral("ALL");

} // namespace orv::reports
