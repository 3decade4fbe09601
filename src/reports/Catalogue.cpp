/*
 * Builds a fixed table of the thirteen listing kinds on the first call of kindInfo, and every
 * lookup by kind or page goes through it. It also maps right numbers to operator columns, turns
 * the column rights check into a PermisoInforme, and formats second counts as text.
 */
#include "reports/Catalogue.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include "shared/rights/Derechos.h"

#include <QList>

namespace orv::reports {

namespace {

QList<KindInfo> buildCatalogue()
{
    const QString t = QStringLiteral("reports/templates/");
    const QString r = QStringLiteral("reports/");
    const QStringList dates{QStringLiteral("ppDate1"), QStringLiteral("ppDate2")};
    // Fills one entry; the help topic is read as Latin-1, while the title is UTF-8 so accented
    // titles keep their letters.
    auto k = [](int kind, int page, const char *title, QStringList templates, QStringList labels,
                const char *help, bool log = false) {
        KindInfo i;
        i.kind = kind;
        i.page = page;
        i.pageTitle = QString::fromUtf8(title);
        i.templates = std::move(templates);
        i.labels = std::move(labels);
        // The preview right follows the kind, so kind 0 checks INFORME1 and kind 12 checks
        // INFORME13.
        i.right = kind + 1;
        i.helpTopic = QString::fromLatin1(help);
        i.fromStationLog = log;
        return i;
    };
    // Entries must stay in kind order, because kindInfo indexes this list by kind; kinds 4, 5 and
    // 6 share page 5 and differ only in template and help topic.
    return {
        k(0, 0, "Caja diaria", {t + "caja_01.rtm", t + "caja_02.rtm"},
          {QStringLiteral("ppDay"), QStringLiteral("ppTime1"), QStringLiteral("ppTime2")}, "caja_diaria.html"),
        k(1, 1, "Listado de Tickets", {t + "tickets_01.rtm", t + "tickets_02.rtm"}, {}, "list_t.html"),
        k(2, 2, "Listado de actividad de equipos", {r + "actividad_01.rtm"}, {}, "list_act_puestos.html", true),
        k(3, 3, "Listado de cuentas de usuario", {r + "cuentas_01.rtm", r + "cuentas_02.rtm"}, {},
          "list_cuentas_cliente.html"),
        k(4, 5, "Listado de movimientos de cuentas", {r + "movcuentas_01.rtm"}, dates, "list_mov_cuentas.html"),
        k(5, 5, "Listado de movimientos de cuentas", {r + "movcuentas_02.rtm"}, dates, "list_mov_cuentas_tiempo"),
        k(6, 5, "Listado de movimientos de cuentas", {r + "movcuentas_03.rtm"}, dates, "list_mov_cuentas_copias"),
        k(7, 6, "Listado de movimientos de Stocks",
          {t + "stocks_01.rtm", t + "stocks_02.rtm", t + "stocks_03.rtm"}, dates, "list_stock.html"),
        k(8, 7, "Listado de ventas de ARTICULOS", {t + "ventas_01.rtm", t + "ventas_02.rtm"}, dates,
          "list_articulos.html"),
        k(9, 8, "Listado de ventas de CONTADOR Y PREPAGO", {t + "ventas_03.rtm"}, dates,
          "list_ventas_contador.html"),
        k(10, 9, "Listado de ventas de RECARGAS DE CUENTAS", {t + "bonos_01.rtm", t + "bonos_02.rtm"}, dates,
          "list_ventas_recargas_cuentas.html"),
        k(11, 11, "Estadística de usuarios", {r + "estclientes_02.rtm", r + "estclientes_03.rtm"}, dates,
          "est_clientes.html", true),
        k(12, 12, "Estadística de equipos", {r + "estpuestos_01.rtm"}, dates, "est_puestos.html", true),
    };
}

} // namespace

const KindInfo &kindInfo(int kind)
{
    // Built once, on first use, and kept for the life of the program, so the returned references
    // stay valid.
    static const QList<KindInfo> catalogue = buildCatalogue();
    // Out-of-range kinds are clamped rather than rejected: -3 gives kind 0 and 20 gives kind 12.
    return catalogue.at(qBound(0, kind, KindCount - 1));
}

int pageOfKind(int kind) { return kindInfo(kind).page; }

// Scans every kind, so page 5 yields 4, 5 and 6, and pages 4 and 10 yield an empty list.
QList<int> kindsOfPage(int page)
{
    QList<int> kinds;
    for (int k = 0; k < KindCount; ++k)
        if (kindInfo(k).page == page)
            kinds << k;
    return kinds;
}

QList<int> pageNumbers() { return {0, 1, 2, 3, 5, 6, 7, 8, 9, 11, 12}; }

QString rightColumn(int number)
{
    if (number >= 1 && number <= 13)
        return QStringLiteral("INFORME%1").arg(number);
    if (number == RightDesign)
        return QStringLiteral("DISINFORMES");
    return {};
}

PermisoInforme decidirPermisoInforme(Database &db, const QString &operatorName, int number, const Translator *tr)
{
    // An empty column from rightColumn is passed on unchanged, and the decision's fields are
    // copied one for one.
    const RightsDecision d = decidirPermisoColumna(db, operatorName, rightColumn(number), true, tr);
    PermisoInforme p;
    p.allowed = d.allowed;
    p.showRefusal = d.showRefusal;
    p.message = d.message;
    p.caption = d.caption;
    return p;
}

QString EstCliText(qint64 seconds, const Translator *tr)
{
    // Negative counts read as zero; 3725 seconds gives "1  Horas  2  Min.  5  Seg.  ".
    const qint64 s = seconds < 0 ? 0 : seconds;
    const auto word = [tr](const char *key, const char *spanish) {
        return tr ? tr->str(QString::fromLatin1(key), QString::fromLatin1(spanish)) : QString::fromLatin1(spanish);
    };
    return QStringLiteral("%1  %2  %3  %4  %5  %6  ")
        .arg(s / 3600).arg(word("TiempoHoras", "Horas"))
        .arg((s / 60) % 60).arg(word("TiempoMin", "Min."))
        .arg(s % 60).arg(word("TiempoSeg", "Seg."));
}

QString timeOfDayText(qint64 seconds)
{
    // The C++ remainder keeps the sign, so -60 gives -60; adding a day turns it into 86340, shown
    // as 23:59:00, and 90000 gives 3600, shown as 01:00:00.
    qint64 s = seconds % 86400;
    if (s < 0)
        s += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace orv::reports
