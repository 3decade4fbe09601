#pragma once
// The options row "opciones": the one row of settings the four programs share. Members carry the
// column names. Kinds: bit -> bool, int/small/byte -> int, money -> Money, text/memo -> QString,
// datetime -> QDateTime.
//
// Stored encodings:
// - A text setting left blank is stored as a run of blanks, not as an empty text: ini_tarifa_2
//   19, pass_ini 10, pass_ini2 9, ini_time_cod 7, ini_time / ini_met / ini_copias 5 blanks.
//   saveOptions() writes that run for a blank value; readers use isBlankSetting().
// - impresora_season_tick and ini_copias_cod are fixed-width settings: loadOptions() trims their
//   trailing blanks.
// - "NoPrinter" in a printer setting means no printer is chosen.
// - redondeo is the rounding step of session costs; use pasoRedondeo() (a value not above 0 counts
//   as 0.01).
#include <QDateTime>
#include <optional>
#include <QString>
#include <QStringList>
#include "shared/money/Money.h"

namespace orv {

class Database;

struct Opciones {
    // Console start-up, stations and print monitor
    int ping = 0;
    bool Host = false;
    int idioma = 0;
    bool Activar_Monitor = false;
    QString impresoratick;
    QString impresora_season_tick;
    QString TXTCIBER_INI;
    QString TXTCIBER_FIN;
    QString TXTCUENTA_INI;
    QString TXTCUENTA_FIN;
    bool desgloseiva = false;
    bool tick_cargo = false;
    // Billing
    Money redondeo;
    bool alinicio = false;
    Money alarmacredito;
    int alarmaprepago = 0;
    int cambiotarifa = 0;
    bool tiemporestante = false;
    int iva_gen = 0;
    // Station keypad
    int op4_1 = 0;
    bool op4_2 = false;
    bool op4_3 = false;
    QString ini_tarifa_2;
    // New accounts
    bool op2_1 = false;
    int cmb_1 = 0;
    int cmb_1_val = 0;
    int op2_2 = 0;
    QString pass_ini;
    bool op2_6 = false;
    bool op2_4 = false;
    int op2_5 = 0;
    bool ini_time_act = false;
    bool ini_met_act = false;
    bool ini_copias_act = false;
    QString ini_time;
    QString ini_met;
    QString ini_copias;
    bool ini_pausar_imp = false;
    int ini_level = 0;
    int cad_cue = 0;
    int dias_cad_cue = 0;
    bool op2_7 = false;
    bool op2_8 = false;
    // New prepaid codes
    bool op3_1 = false;
    int cmb_2 = 0;
    int cmb_2_val = 0;
    int op3_2 = 0;
    QString pass_ini2;
    bool op3_6 = false;
    QString ini_time_cod;
    bool ini_copias_cod_act = false;
    QString ini_copias_cod;
    bool ini_pausar_imp_cod = false;
    int ini_level_cod = 0;
    int cad_cod = 0;
    int dias_cad_cod = 0;
    bool op3_3 = false;
    bool op3_4 = false;
    // Shared login counter (not the table contador)
    int contador = 0;
    // Point of sale (TEXTO_TICK and TEXTO_FINAL are bound by all four programs)
    QString TEXTO_TICK;
    QString TEXTO_FINAL;
    QString impresoratick_tpv;
    bool desgloseiva_tpv = false;
    bool activarvisor = false;
    int caractereslineavisor = 0;
    QString alingvisor;
    int modovisor = 0;
    int puertovisor = 0;
    // Bound by the data modules, used by no program
    int NUM_TICK = 0;
    Money TOTALIZAPUESTO;
    Money dbeditpesetas;
    Money stringciber;
    bool porfranjascli = false;
    bool porfranjas = false;
    QString DBLookUp;
    QString textocargo;
    QDateTime stringtiempo;
    QString ini_tarifa;
    int ini_desktop = 0;
    int ini_desktop_cod = 0;
    int ini_desktop_pue = 0;
    int izq_sup = 0;
    int izq_inf = 0;
    int panelinf = 0;
    bool sup = false;
    bool inf = false;
    Money op4_cash;
    int op4_4 = 0;
    QString ID;
    bool tick_aviso = false;
    int cambiotarifa_ocup = 0;
    int intervalotarifadinamica = 0;
    QString textovisor;
    QString ini_met_tar;
    int ini_desktop_tar_cod = 0;
    QString tarifa_tar;
    int caducidad_tar = 0;
    int dias_cad_tar = 0;
    QString pass_encrip;
    int temp_act_tar = 0;
    QString tipo_tarif_tar;
    QString id_empresa;
    bool pordinamica = false;
    int infventa_tar = 0;
    QString ini_esquema;
    QString ini_control;
    bool Apertura_Pre = false;
    bool Apertura_Solo_Pre = false;
    int Apertura_Modo = 0;
    int Apertura_Tiempo = 0;
    bool ini_time_act_cod = false;

    bool operator==(const Opciones &) const = default;
};

inline const QString NoPrinter = QStringLiteral("NoPrinter");

// The row as a new database ships it.
Opciones defaultOptions();

// Reads the row (throws DbError when the table or its row is missing).
Opciones loadOptions(Database &db);
// Reads only the named columns, the others left as a new Opciones has them: for the few values a
// frequent step needs. Throws as loadOptions(), and for a name that is not an options column.
Opciones loadOptions(Database &db, const QStringList &columns);
// The same, empty when the table has no row (the caller keeps what it had); other faults throw.
std::optional<Opciones> loadOptionsIfPresent(Database &db, const QStringList &columns);
// Writes every column of the one row (bound values; blank settings as their runs of blanks).
void saveOptions(Database &db, const Opciones &o);
// Writes only the named columns (a settings page), leaving the others as another program left them.
void saveOptions(Database &db, const Opciones &o, const QStringList &columns);
// The named columns whose values differ between two readings of the row (blank text settings are
// equal however many blanks they hold).
QStringList changedColumns(const Opciones &a, const Opciones &b, const QStringList &columns);
// Copies the named columns from one reading of the row into another.
void copyColumns(Opciones &to, const Opciones &from, const QStringList &columns);
// Inserts the row into a new database (the database tool does this once).
void insertOptionsRow(Database &db, const Opciones &o);

// Raises the login counter opciones.contador by one and returns the new value, atomically, so
// two programs generating logins at once never take the same number.
int nextLoginCounter(Database &db);

// Every column of the row, in table order.
QStringList optionColumns();

// The run of blanks that stands for "blank" in a text setting (0 for other columns).
int blankRunLength(const QString &column);
// Whether a text setting is blank (empty or only blanks).
inline bool isBlankSetting(const QString &value) { return value.trimmed().isEmpty(); }

// Rounding step of session costs: redondeo, or 0.01 when it is not above 0.
Money pasoRedondeo(Money redondeo);

} // namespace orv
