/*
 * Maps each column of the one-row opciones table to a typed member of Opciones through a list of
 * member pointers held in a variant, so reading, writing, comparing and copying all walk the same
 * list and convert by the member's type. Column names given by callers are matched
 * case-insensitively and replaced by the list's own spelling; an unknown name throws DbError.
 * Blank text settings are written as fixed runs of blanks and compared as equal whatever their
 * length, and two fixed-width columns lose trailing blanks when read. Loads and saves can cover
 * every column or only the named ones.
 */
#include "shared/options/Options.h"
#include "shared/db/Database.h"

#include <QSqlRecord>
#include <variant>

namespace orv {

namespace {

using Member = std::variant<bool Opciones::*, int Opciones::*, double Opciones::*, Money Opciones::*,
                            QString Opciones::*, QDateTime Opciones::*>;

// One column: its name as written in SQL, and the member it fills; the variant's alternative picks
// the conversion in readField, writeValue and changedColumns.
struct Field {
    const char *name;
    Member member;
};

// The column name and the member share one spelling. The order of Fields is the order
// optionColumns() returns and insertOptionsRow() writes.
#define F(name, member) Field{name, &Opciones::member}
const Field Fields[] = {
    F("ping", ping),
    F("Host", Host),
    F("idioma", idioma),
    F("Activar_Monitor", Activar_Monitor),
    F("impresoratick", impresoratick),
    F("impresora_season_tick", impresora_season_tick),
    F("TXTCIBER_INI", TXTCIBER_INI),
    F("TXTCIBER_FIN", TXTCIBER_FIN),
    F("TXTCUENTA_INI", TXTCUENTA_INI),
    F("TXTCUENTA_FIN", TXTCUENTA_FIN),
    F("desgloseiva", desgloseiva),
    F("tick_cargo", tick_cargo),
    F("redondeo", redondeo),
    F("alinicio", alinicio),
    F("alarmacredito", alarmacredito),
    F("alarmaprepago", alarmaprepago),
    F("cambiotarifa", cambiotarifa),
    F("tiemporestante", tiemporestante),
    F("iva_gen", iva_gen),
    F("op4_1", op4_1),
    F("op4_2", op4_2),
    F("op4_3", op4_3),
    F("ini_tarifa_2", ini_tarifa_2),
    F("op2_1", op2_1),
    F("cmb_1", cmb_1),
    F("cmb_1_val", cmb_1_val),
    F("op2_2", op2_2),
    F("pass_ini", pass_ini),
    F("op2_6", op2_6),
    F("op2_4", op2_4),
    F("op2_5", op2_5),
    F("ini_time_act", ini_time_act),
    F("ini_met_act", ini_met_act),
    F("ini_copias_act", ini_copias_act),
    F("ini_time", ini_time),
    F("ini_met", ini_met),
    F("ini_copias", ini_copias),
    F("ini_pausar_imp", ini_pausar_imp),
    F("ini_level", ini_level),
    F("cad_cue", cad_cue),
    F("dias_cad_cue", dias_cad_cue),
    F("op2_7", op2_7),
    F("op2_8", op2_8),
    F("op3_1", op3_1),
    F("cmb_2", cmb_2),
    F("cmb_2_val", cmb_2_val),
    F("op3_2", op3_2),
    F("pass_ini2", pass_ini2),
    F("op3_6", op3_6),
    F("ini_time_cod", ini_time_cod),
    F("ini_copias_cod_act", ini_copias_cod_act),
    F("ini_copias_cod", ini_copias_cod),
    F("ini_pausar_imp_cod", ini_pausar_imp_cod),
    F("ini_level_cod", ini_level_cod),
    F("cad_cod", cad_cod),
    F("dias_cad_cod", dias_cad_cod),
    F("op3_3", op3_3),
    F("op3_4", op3_4),
    F("contador", contador),
    F("TEXTO_TICK", TEXTO_TICK),
    F("TEXTO_FINAL", TEXTO_FINAL),
    F("impresoratick_tpv", impresoratick_tpv),
    F("desgloseiva_tpv", desgloseiva_tpv),
    F("activarvisor", activarvisor),
    F("caractereslineavisor", caractereslineavisor),
    F("alingvisor", alingvisor),
    F("modovisor", modovisor),
    F("puertovisor", puertovisor),
    F("NUM_TICK", NUM_TICK),
    F("TOTALIZAPUESTO", TOTALIZAPUESTO),
    F("dbeditpesetas", dbeditpesetas),
    F("stringciber", stringciber),
    F("porfranjascli", porfranjascli),
    F("porfranjas", porfranjas),
    F("DBLookUp", DBLookUp),
    F("textocargo", textocargo),
    F("stringtiempo", stringtiempo),
    F("ini_tarifa", ini_tarifa),
    F("ini_desktop", ini_desktop),
    F("ini_desktop_cod", ini_desktop_cod),
    F("ini_desktop_pue", ini_desktop_pue),
    F("izq_sup", izq_sup),
    F("izq_inf", izq_inf),
    F("panelinf", panelinf),
    F("sup", sup),
    F("inf", inf),
    F("op4_cash", op4_cash),
    F("op4_4", op4_4),
    F("ID", ID),
    F("tick_aviso", tick_aviso),
    F("cambiotarifa_ocup", cambiotarifa_ocup),
    F("intervalotarifadinamica", intervalotarifadinamica),
    F("textovisor", textovisor),
    F("ini_met_tar", ini_met_tar),
    F("ini_desktop_tar_cod", ini_desktop_tar_cod),
    F("tarifa_tar", tarifa_tar),
    F("caducidad_tar", caducidad_tar),
    F("dias_cad_tar", dias_cad_tar),
    F("pass_encrip", pass_encrip),
    F("temp_act_tar", temp_act_tar),
    F("tipo_tarif_tar", tipo_tarif_tar),
    F("id_empresa", id_empresa),
    F("pordinamica", pordinamica),
    F("infventa_tar", infventa_tar),
    F("ini_esquema", ini_esquema),
    F("ini_control", ini_control),
    F("Apertura_Pre", Apertura_Pre),
    F("Apertura_Solo_Pre", Apertura_Solo_Pre),
    F("Apertura_Modo", Apertura_Modo),
    F("Apertura_Tiempo", Apertura_Tiempo),
    F("ini_time_act_cod", ini_time_act_cod),
};
#undef F

// A text column whose blank value is stored as a fixed number of spaces; the lengths match those
// defaultOptions() puts in a new row.
struct BlankRun {
    const char *column;
    int length;
};
const BlankRun BlankRuns[] = {
    {"ini_tarifa_2", 19}, {"pass_ini", 10}, {"pass_ini2", 9}, {"ini_time_cod", 7},
    {"ini_time", 5},      {"ini_met", 5},   {"ini_copias", 5}, {"ini_copias_cod", 5},
};

// Fixed-width settings come back padded from some databases; the padding is not part of the value.
bool isFixedWidth(const char *column)
{
    // Case-sensitive on purpose: the name passed in is always a Fields entry, never a caller's
    // spelling.
    return qstrcmp(column, "impresora_season_tick") == 0 || qstrcmp(column, "ini_copias_cod") == 0;
}

// Turns one database value into the member. A bit reads true for any nonzero int, so 1 and -1 both
// give true and a null gives false. Money and QDateTime go through the dialect's static
// converters.
void readField(Opciones &o, const Field &f, const QVariant &v)
{
    std::visit([&](auto member) {
        using T = std::remove_cvref_t<decltype(o.*member)>;
        if constexpr (std::is_same_v<T, bool>)
            o.*member = v.toInt() != 0;
        else if constexpr (std::is_same_v<T, int>)
            o.*member = v.toInt();
        else if constexpr (std::is_same_v<T, double>)
            o.*member = v.toDouble();
        else if constexpr (std::is_same_v<T, Money>)
            o.*member = Dialect::toMoney(v);
        else if constexpr (std::is_same_v<T, QDateTime>)
            o.*member = Dialect::toDateTime(v);
        else {
            // Other text columns keep all their blanks, so a blank run such as pass_ini's 10
            // spaces arrives as 10 spaces and readers test it with isBlankSetting().
            QString s = v.toString();
            if (isFixedWidth(f.name)) {
                // Only trailing spaces go: "abc  " becomes "abc", while leading blanks and other
                // whitespace stay.
                while (s.endsWith(QLatin1Char(' ')))
                    s.chop(1);
            }
            o.*member = s;
        }
    }, f.member);
}

// The reverse of readField, giving a value to bind: a bool as 1 or 0, int and double unchanged,
// Money through the dialect's money value. Only datetimes need this database's dialect instance.
QVariant writeValue(const Opciones &o, const Field &f, const Dialect &dialect)
{
    return std::visit([&](auto member) -> QVariant {
        using T = std::remove_cvref_t<decltype(o.*member)>;
        const T &value = o.*member;
        if constexpr (std::is_same_v<T, bool>)
            return value ? 1 : 0;
        else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>)
            return value;
        else if constexpr (std::is_same_v<T, Money>)
            return Dialect::moneyValue(value);
        else if constexpr (std::is_same_v<T, QDateTime>)
            return dialect.dateTimeValue(value);
        else {
            // A run column that is empty or only blanks is written as exactly its run: pass_ini ""
            // or "   " both become 10 spaces, so every program finds the same stored form.
            const int run = blankRunLength(QLatin1String(f.name));
            if (run > 0 && isBlankSetting(value))
                return QString(run, QLatin1Char(' '));
            // A null QString is swapped for an empty literal before binding.
            return value.isNull() ? QStringLiteral("") : value;
        }
    }, f.member);
}

// Linear, case-insensitive search; the pointer is into the static Fields list and stays valid for
// the program's life. nullptr for an unknown name.
const Field *findField(const QString &column)
{
    for (const Field &f : Fields)
        if (column.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

QStringList optionColumns()
{
    QStringList list;
    for (const Field &f : Fields)
        list << QLatin1String(f.name);
    return list;
}

// 0 for every column not in BlankRuns, including non-text columns, which turns the blank-run
// handling off for them.
int blankRunLength(const QString &column)
{
    for (const BlankRun &b : BlankRuns)
        if (column.compare(QLatin1String(b.column), Qt::CaseInsensitive) == 0)
            return b.length;
    return 0;
}

// Raw 100 is 100/10000 = 0.01. A redondeo of 0 or -0.05 gives 0.01; 0.05 (raw 500) is kept.
Money pasoRedondeo(Money redondeo)
{
    return redondeo > Money() ? redondeo : Money::fromRaw(100);
}

// Starts from the member initializers and sets only what a new row needs; the three ticket
// printers start as NoPrinter.
Opciones defaultOptions()
{
    Opciones o;
    o.ping = 5;
    o.idioma = 0;
    o.impresoratick = NoPrinter;
    o.impresora_season_tick = NoPrinter;
    o.impresoratick_tpv = NoPrinter;
    o.redondeo = Money::fromRaw(500);          // 0.05
    o.cambiotarifa = 0;
    // These blank runs have the lengths listed in BlankRuns, so a new row already holds the stored
    // form of "blank".
    o.ini_tarifa_2 = QString(19, QLatin1Char(' '));
    o.op2_1 = true;                            // generated logins of 6 digits
    o.cmb_1 = 1;
    o.cmb_1_val = 6;
    o.op2_2 = 1;                               // four random digits as password
    o.pass_ini = QString(10, QLatin1Char(' '));
    o.ini_time = QString(5, QLatin1Char(' '));
    o.ini_met = QString(5, QLatin1Char(' '));
    o.ini_copias = QString(5, QLatin1Char(' '));
    // Expiry off until the venue sets it: a day count of 0 from the creation day would expire
    // every account at once.
    o.cad_cue = 2;
    o.dias_cad_cue = 365;
    o.op3_1 = true;
    o.cmb_2 = 1;
    o.cmb_2_val = 6;
    o.op3_2 = 1;
    o.pass_ini2 = QString(9, QLatin1Char(' '));
    o.ini_time_cod = QString(7, QLatin1Char(' '));
    o.cad_cod = 2;
    o.dias_cad_cod = 365;
    o.caractereslineavisor = 20;
    return o;
}

namespace {

// One message for every path that finds the table without its row.
const QString FilaQueFalta = QStringLiteral("The options row is missing: the table \"opciones\" is empty.");

// Empty when the table has no row.
std::optional<Opciones> leerColumnas(Database &db, const QString &select, const QList<const Field *> &fields)
{
    // The select text is "*" or a list of Fields names, never the caller's own text.
    Query q(db, QStringLiteral("SELECT ") + select + QStringLiteral(" FROM opciones"));
    q.exec();
    // Only the first row is read. No row gives nullopt, which loadOptions() turns into a throw and
    // loadOptionsIfPresent() passes on.
    if (!q.next())
        return std::nullopt;
    // Columns are found by name, so with SELECT * their order does not matter and columns unknown
    // to Fields are ignored.
    const QSqlRecord rec = q.record();
    // Members outside the requested fields keep their initializers, not the values of
    // defaultOptions().
    Opciones o;
    for (const Field *f : fields) {
        const int i = rec.indexOf(QLatin1String(f->name));
        // A requested column the database does not have stops the whole read rather than leaving
        // one member at its initializer.
        if (i < 0)
            throw DbError(QStringLiteral("The database lacks the column \"opciones.%1\".").arg(QLatin1String(f->name)));
        readField(o, *f, q.value(i));
    }
    return o;
}

} // namespace

// Every Fields column through SELECT *; a missing row throws.
Opciones loadOptions(Database &db)
{
    QList<const Field *> fields;
    for (const Field &f : Fields)
        fields << &f;
    if (std::optional<Opciones> o = leerColumnas(db, QStringLiteral("*"), fields))
        return *o;
    throw DbError(FilaQueFalta);
}

Opciones loadOptions(Database &db, const QStringList &columns)
{
    if (std::optional<Opciones> o = loadOptionsIfPresent(db, columns))
        return *o;
    throw DbError(FilaQueFalta);
}

// Each name is checked before any query runs, so a bad name throws without touching the database.
// A name given twice is selected and read twice.
std::optional<Opciones> loadOptionsIfPresent(Database &db, const QStringList &columns)
{
    QList<const Field *> fields;
    QStringList names;
    for (const QString &c : columns) {
        const Field *f = findField(c);
        if (!f)
            throw DbError(QStringLiteral("\"%1\" is not a column of the options row.").arg(c));
        fields << f;
        names << QLatin1String(f->name);
    }
    return leerColumnas(db, names.join(QStringLiteral(", ")), fields);
}

void saveOptions(Database &db, const Opciones &o)
{
    saveOptions(db, o, optionColumns());
}

void saveOptions(Database &db, const Opciones &o, const QStringList &columns)
{
    // sets and values grow together, so the n-th "?" receives the n-th value.
    QStringList sets;
    QVariantList values;
    for (const QString &c : columns) {
        const Field *f = findField(c);
        if (!f)
            throw DbError(QStringLiteral("\"%1\" is not a column of the options row.").arg(c));
        sets << QLatin1String(f->name) + QStringLiteral(" = ?");
        values << writeValue(o, *f, db.dialect());
    }
    // No columns means no statement, and so no check for the row either.
    if (sets.isEmpty())
        return;
    // With no WHERE clause the update covers every row of a table meant to hold one.
    Query q(db, QStringLiteral("UPDATE opciones SET ") + sets.join(QStringLiteral(", ")));
    for (const QVariant &v : values)
        q.bind(v);
    q.exec();
    // No row updated is reported as the missing row.
    if (q.numRowsAffected() == 0)
        throw DbError(FilaQueFalta);
}

// Returns the differing columns in Fields spelling, in the order the caller gave them.
QStringList changedColumns(const Opciones &a, const Opciones &b, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns) {
        const Field *f = findField(c);
        if (!f)
            throw DbError(QStringLiteral("\"%1\" is not a column of the options row.").arg(c));
        const bool same = std::visit([&](auto member) {
            using T = std::remove_cvref_t<decltype(a.*member)>;
            if constexpr (std::is_same_v<T, QString>) {
                // Only run columns get this leniency: "" against 19 spaces in ini_tarifa_2 counts
                // as the same, while "a" against "a " in any text column differs.
                if (blankRunLength(QLatin1String(f->name)) > 0 && isBlankSetting(a.*member) && isBlankSetting(b.*member))
                    return true;
            }
            return a.*member == b.*member;
        }, f->member);
        if (!same)
            out << QLatin1String(f->name);
    }
    return out;
}

// Columns are copied in the given order, so an unknown name throws after the names before it have
// already been copied.
void copyColumns(Opciones &to, const Opciones &from, const QStringList &columns)
{
    for (const QString &c : columns) {
        const Field *f = findField(c);
        if (!f)
            throw DbError(QStringLiteral("\"%1\" is not a column of the options row.").arg(c));
        std::visit([&](auto member) { to.*member = from.*member; }, f->member);
    }
}

// Every Fields column in list order, each through writeValue, so blank settings go in as their
// runs of blanks.
void insertOptionsRow(Database &db, const Opciones &o)
{
    QStringList cols, marks;
    QVariantList values;
    for (const Field &f : Fields) {
        cols << QLatin1String(f.name);
        marks << QStringLiteral("?");
        values << writeValue(o, f, db.dialect());
    }
    db.exec(QStringLiteral("INSERT INTO opciones (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
}

int nextLoginCounter(Database &db)
{
    // Incrementing and reading in one statement is what makes the counter atomic; COALESCE treats
    // a NULL counter as 0, so the first call then returns 1.
    const QVariant v = db.scalar(QStringLiteral("UPDATE opciones SET contador = COALESCE(contador, 0) + 1 RETURNING contador"));
    // An invalid result means the UPDATE returned nothing: the table has no row.
    if (!v.isValid())
        throw DbError(FilaQueFalta);
    return v.toInt();
}

} // namespace orv
