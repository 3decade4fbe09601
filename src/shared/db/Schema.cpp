#include "shared/db/Schema.h"
#include "shared/db/Database.h"

#include <QHash>
#include <QSet>

namespace orv {

namespace {

// Each table as "column kind[(size)] [pk|uq], ...". Kinds: text memo int small byte bit money
// float datetime timeofday identity. A text without a size is text(20).
struct TableSpec {
    const char *name;
    const char *columns;
};

const char *RightsSpec =
    "ACCESOQV CONFPUE GRUPOS DETCONT DESADM APAGA1 DESACTIVA APAGATODOS "
    "CUEADD CUEMOD CUEELI CUEIMPLOGPAS CUEPRINTLABEL CUEGESCRE CUECREMET CUECRETIME CUEGESIMP "
    "CUECRECOPIAS CUEGESSEG CUEMODFECHACAD CUEDELCAD "
    "CODADD CODMOD CODELI CODIMPLOGPAS CODCRETIME CODGESIMP CODCRECOPIAS CODGESSEG CODDELCAD "
    "ACCESOCONF CONFOP CONFCUE CONFCOD CONFTAR CONFRECTIME CONFRECMET CONFTIC CONFTASAS CONFPRINTER "
    "CONFBONCOPIAS "
    "ACCESOTPV TPVFAM TPVART EDITSTOCKS EDITFAM EDITTAX TPVPRINTLABEL TPVCONF TPVINF "
    "ACCESOINF INFORME1 INFORME2 INFORME3 INFORME4 INFORME5 INFORME6 INFORME7 INFORME8 INFORME9 "
    "INFORME10 INFORME11 INFORME12 INFORME13 DISINFORMES WEBCLIENT "
    "ACCESOVISOR";

const TableSpec Specs[] = {
    // puestos.desktop is no desktop: it holds the id of the last session close applied to the
    // station (the close journal's marker, so a close replayed after a crash is applied once), and
    // the write check at start rewrites it to see whether the database takes writes.
    {"puestos",
     "npuesto small pk, ip text(16), ip1 int, ip2 int, ip3 int, ip4 int, host text(16), mac text, "
     "libre text(1), grupo int, NivelSeguridad int, preciorel small, estado int, sinconex text(2), "
     "tiempo int, tiempointercambio int, coste money, seg_prepago money, coste_prepago money, "
     "pagado money, cuenta text, pass text, SeguridadUsuario int, tipotarifa text(1), tarifa text(30), "
     "cerraraut bit, CreditoTiempo int, CreditoImpresion int, PausarImpresion bit, aci bit, "
     "volumen int, ticket text, descuento int, desktop text(12), dirsesion text(46)"},
    // Groups are appended with their name only, so the key is numbered by the database.
    {"Grupos", "ID identity, Nombre text(50)"},
    {"cuentas",
     "Login text(10) pk, Pass text(10), Nombre text(100), Tipo text(1), Tarifa text, Escritorio byte, "
     "Credito money, BonoTiempo int, BonoCopias int, BonoTiempo_act bit, BonoCredito_act bit, "
     "BonoCopias_act bit, PausarCopias bit, Bloquear bit, Desactivada bit, Nomodpass bit, "
     "Intropass bit, ID_Level int, Alta datetime, Ultima datetime, Fecha_nac datetime, Edad int, "
     "Dir text, Localidad text, CP text, Provincia text, Telf text, DNI text, Email text, Foto text, "
     "Observaciones text, Descuento int"},
    {"movcuentas",
     "ID identity, CUENTA text, TIPOMOV int, FECHA datetime, HORA datetime, TICKET text, "
     "CONCEPTO text, SALDO_ANT money, SALDO_MOV money, SALDO_FIN money, SALDOTI_ANT_BONO int, "
     "SALDOTI_MOV_BONO int, SALDOTI_FIN_BONO int, SALDOTI_MOV text, CONTA int"},
    {"cards", "estado int, fecha datetime, lote text"},
    {"ticket",
     "ID_TICK identity, NUM_TICKET text(50), FECHA datetime, HORA datetime, IMPORTE money, "
     "NPUESTO int, MODO text, CONTA int, OPERADOR text, OBSERVACIONES text"},
    // lintick.id_lin numbers the lines in the order they were written: a ticket's lines are read
    // back in that order on both engines, whatever space the engine reuses for them.
    {"lintick",
     "id_lin identity, ID_TICK int, ID_ART int, IMPORTE money, CANT float, PRECIO money, ARTICULO text(20), "
     "CODIGO text(20), BONO int, IDTAX int"},
    {"contador", "num_ticket int"},
    {"udart",
     "UD float, ART text(50), IMP money, PRE money, ENTREGADO money, CAMBIO money, "
     "UD1 float, ART1 text(50), IMP1 money, PRE1 money, ENTREGADO1 money, CAMBIO1 money"},
    {"udart_tpv", "UD float, ART text(50), IMP money, PRE money, ENTREGADO money, CAMBIO money"},
    {"tarifas", "ID_TAR identity, NOM text(50) uq, COS_HORA money, COS_MIN money, TIPO int"},
    {"lintarifas", "id_tarifa int, franja_ini small, franja_fin small, precio money"},
    {"franjas", "dia small, franja_ini timeofday, franja_fin timeofday, tarifa text(50), id_tar int"},
    {"bonos", "CODIGO text uq, DESCRIPCION text(50), PRECIO money, TIEMPO_BONO int"},
    {"copias", "CODIGO text uq, DESCRIPCION text(50), PRECIO money, NUM_COPIAS int"},
    {"recargas", "CODIGO text uq, DESCRIPCION text(50), PRECIO money"},
    {"tasas", "IdTax identity, Nombre text(25) uq, valor float"},
    {"impresoras", "ID identity, Nom text(30), cod_Art text(50), Mon_local int, gen_tick int"},
    {"articulos",
     "ID identity, CODIGO text, BarCode text, ARTICULO text, DES text(10), PRECIO money, IdTax int, "
     "Stock float, id_fam small, img text(250)"},
    {"familias", "ID_fam identity, familia text(50), img text(250)"},
    {"movtpv", "ID_ART int, FECHA datetime, HORA datetime, STOCK_MOV float, OPERADOR text, Num_Tick text"},
    {"turnos", "TURNO text(50) pk, HORA_INI timeofday, HORA_FIN timeofday, ENVIADO bit"},
    {"operadores", "ID identity, NOMBRE text(30) uq, PASS text(10), @rights"},
    {"esquemas_op", "NOMBRE text, @rights"},
    {"opciones",
     // console start-up, stations, print monitor
     "ping small, Host bit, idioma small, Activar_Monitor bit, impresoratick text(50), "
     "impresora_season_tick text(50), TXTCIBER_INI memo, TXTCIBER_FIN memo, TXTCUENTA_INI memo, "
     "TXTCUENTA_FIN memo, desgloseiva bit, tick_cargo bit, "
     // billing
     "redondeo money, alinicio bit, alarmacredito money, alarmaprepago int, cambiotarifa byte, "
     "tiemporestante bit, iva_gen int, "
     // station keypad
     "op4_1 byte, op4_2 bit, op4_3 bit, ini_tarifa_2 text(255), "
     // new accounts
     "op2_1 bit, cmb_1 byte, cmb_1_val byte, op2_2 byte, pass_ini text(255), op2_6 bit, op2_4 bit, "
     "op2_5 byte, ini_time_act bit, ini_met_act bit, ini_copias_act bit, ini_time text(255), "
     "ini_met text(255), ini_copias text(50), ini_pausar_imp bit, ini_level int, cad_cue small, "
     "dias_cad_cue small, op2_7 bit, op2_8 bit, "
     // new prepaid codes
     "op3_1 bit, cmb_2 byte, cmb_2_val byte, op3_2 byte, pass_ini2 text(255), op3_6 bit, "
     "ini_time_cod text(255), ini_copias_cod_act bit, ini_copias_cod text(50), ini_pausar_imp_cod bit, "
     "ini_level_cod int, cad_cod small, dias_cad_cod small, op3_3 bit, op3_4 bit, "
     // shared login counter
     "contador int, "
     // point of sale
     "TEXTO_TICK memo, TEXTO_FINAL memo, impresoratick_tpv text(50), desgloseiva_tpv bit, "
     "activarvisor bit, caractereslineavisor int, alingvisor text(50), modovisor byte, puertovisor byte, "
     // bound by the data modules, used by no program
     "NUM_TICK int, TOTALIZAPUESTO money, dbeditpesetas money, stringciber money, porfranjascli bit, "
     "porfranjas bit, DBLookUp text(50), textocargo text(50), stringtiempo datetime, "
     "ini_tarifa text(255), ini_desktop byte, ini_desktop_cod byte, ini_desktop_pue small, "
     "izq_sup int, izq_inf int, panelinf int, sup bit, inf bit, op4_cash money, op4_4 int, "
     "ID text(255), tick_aviso bit, cambiotarifa_ocup byte, intervalotarifadinamica int, "
     "textovisor text(50), ini_met_tar text(50), ini_desktop_tar_cod int, tarifa_tar text(50), "
     "caducidad_tar int, dias_cad_tar int, pass_encrip text(10), temp_act_tar int, "
     "tipo_tarif_tar text(10), id_empresa text(10), pordinamica bit, infventa_tar small, "
     "ini_esquema text(50), ini_control text(50), Apertura_Pre bit, Apertura_Solo_Pre bit, "
     "Apertura_Modo int, Apertura_Tiempo int, ini_time_act_cod bit"},
};

ColKind kindOf(const QString &word, int *size)
{
    static const QHash<QString, ColKind> kinds{
        {QStringLiteral("text"), ColKind::Text},         {QStringLiteral("int"), ColKind::Int},
        {QStringLiteral("small"), ColKind::Small},       {QStringLiteral("byte"), ColKind::Byte},
        {QStringLiteral("bit"), ColKind::Bit},           {QStringLiteral("money"), ColKind::Money},
        {QStringLiteral("float"), ColKind::Float},       {QStringLiteral("memo"), ColKind::Memo},
        {QStringLiteral("datetime"), ColKind::DateTime}, {QStringLiteral("timeofday"), ColKind::TimeOfDay},
        {QStringLiteral("identity"), ColKind::Identity}};
    QString base = word;
    const int paren = word.indexOf(QLatin1Char('('));
    if (paren > 0) {
        base = word.left(paren);
        *size = word.mid(paren + 1).chopped(1).toInt();
    }
    Q_ASSERT(kinds.contains(base));
    return kinds.value(base);
}

QList<TableDef> buildTables()
{
    QList<TableDef> tables;
    for (const TableSpec &tdef : Specs) {
        TableDef t;
        t.name = QString::fromLatin1(tdef.name);
        for (QString item : QString::fromLatin1(tdef.columns).split(QLatin1Char(','))) {
            item = item.trimmed();
            if (item == QLatin1String("@rights")) {
                for (const QString &r : rightsColumns())
                    t.columns.append(ColumnDef{r, ColKind::Bit});
                continue;
            }
            const QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ColumnDef c{words.at(0), ColKind::Text};
            c.kind = kindOf(words.at(1), &c.size);
            c.primaryKey = words.contains(QLatin1String("pk")) || c.kind == ColKind::Identity;
            c.unique = words.contains(QLatin1String("uq"));
            t.columns.append(c);
        }
        tables.append(t);
    }
    return tables;
}

QString columnSql(const ColumnDef &c, DbEngine e)
{
    const bool pg = e == DbEngine::PostgreSQL;
    QString type;
    switch (c.kind) {
    case ColKind::Text:
    case ColKind::Memo: type = pg ? QStringLiteral("CITEXT") : QStringLiteral("TEXT COLLATE NOCASE"); break;
    case ColKind::Int: type = QStringLiteral("INTEGER"); break;
    case ColKind::Small:
    case ColKind::Byte:
    case ColKind::Bit: type = pg ? QStringLiteral("SMALLINT") : QStringLiteral("INTEGER"); break;
    case ColKind::Money: type = pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"); break;
    case ColKind::Float: type = pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL"); break;
    case ColKind::DateTime:
    case ColKind::TimeOfDay: type = pg ? QStringLiteral("TIMESTAMP(3) WITHOUT TIME ZONE") : QStringLiteral("TEXT"); break;
    case ColKind::Identity:
        return c.name + (pg ? QStringLiteral(" INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                            : QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
    }
    QString sql = c.name + QLatin1Char(' ') + type;
    if (c.primaryKey)
        sql += QStringLiteral(" NOT NULL PRIMARY KEY");
    else if (c.unique)
        sql += QStringLiteral(" UNIQUE");
    return sql;
}

} // namespace

const ColumnDef *TableDef::column(const QString &n) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QStringList &rightsColumns()
{
    static const QStringList list = QString::fromLatin1(RightsSpec).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

const QList<TableDef> &schemaTables()
{
    static const QList<TableDef> tables = buildTables();
    return tables;
}

const TableDef *schemaTable(const QString &name)
{
    for (const TableDef &t : schemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString createTableSql(const TableDef &table, DbEngine engine)
{
    QStringList cols;
    for (const ColumnDef &c : table.columns)
        cols << columnSql(c, engine);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(table.name, cols.join(QStringLiteral(",\n  ")));
}

const QStringList &schemaIndexes()
{
    // What the listings select by (the day ranges of tickets, movements and stock entries, and a
    // ticket's lines) and what a sale looks up at every key (an article by code or barcode). A
    // ticket's lines carry what the month's sales statistics add up and the article each line is
    // of, so those read the index alone instead of a row of the table for every line of the month.
    static const QStringList indexes{
        QStringLiteral("CREATE INDEX ix_articulos_codigo ON articulos (codigo)"),
        QStringLiteral("CREATE INDEX ix_articulos_barcode ON articulos (barcode)"),
        QStringLiteral("CREATE INDEX ticket_fecha ON ticket (FECHA)"),
        QStringLiteral("CREATE INDEX lintick_venta ON lintick (ID_TICK, BONO, ID_ART, CODIGO, ARTICULO, CANT, IMPORTE)"),
        QStringLiteral("CREATE INDEX movcuentas_fecha ON movcuentas (FECHA)"),
        QStringLiteral("CREATE INDEX movtpv_fecha ON movtpv (FECHA)"),
    };
    return indexes;
}

void createSchema(Database &db)
{
    Transaction tx(db);
    if (db.engine() == DbEngine::PostgreSQL)
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    for (const TableDef &t : schemaTables())
        db.exec(createTableSql(t, db.engine()));
    for (const QString &index : schemaIndexes())
        db.exec(index);
    tx.commit();
}

namespace {

// "CREATE INDEX name ON ..." -> name
QString indexName(const QString &statement)
{
    return statement.section(QLatin1Char(' '), 2, 2);
}

} // namespace

QStringList addMissingIndexes(Database &db)
{
    QSet<QString> present;
    Query q(db, db.engine() == DbEngine::SQLite
                    ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")
                    : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = ANY (current_schemas(false))"));
    q.exec();
    while (q.next())
        present.insert(q.value(0).toString().toLower());
    QStringList missing;
    for (const QString &index : schemaIndexes())
        if (!present.contains(indexName(index).toLower()))
            missing << index;
    if (missing.isEmpty())
        return {};
    QStringList added;
    Transaction tx(db);
    for (const QString &index : std::as_const(missing)) {
        // IF NOT EXISTS: another program starting at the same time may have made it meanwhile.
        db.exec(QString(index).replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX IF NOT EXISTS ")));
        added << indexName(index);
    }
    // An index a wider one now serves whole only slows every write down.
    for (const char *old : {"lintick_ticket"})
        if (present.contains(QString::fromLatin1(old)) && added.contains(QStringLiteral("lintick_venta")))
            db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(old));
    tx.commit();
    return added;
}

const QStringList &schemaAddedColumns()
{
    // puestos.dirsesion: in Host mode, the address the station's running session began from
    // (the longest IPv6 text fits), so that a restart gives the session back to that address only.
    // lintick.id_lin: the order a ticket's lines were written in; the lines already stored are
    // numbered in the order the table holds them.
    static const QStringList columns{QStringLiteral("puestos.dirsesion"), QStringLiteral("lintick.id_lin")};
    return columns;
}

QStringList addMissingColumns(Database &db)
{
    const LiveSchema live = liveSchema(db);
    QStringList missing;
    for (const QString &item : schemaAddedColumns()) {
        const QString table = item.section(QLatin1Char('.'), 0, 0), column = item.section(QLatin1Char('.'), 1);
        const auto it = live.constFind(table.toLower());
        if (it != live.constEnd() && !it->contains(column.toLower()))
            missing << item;
    }
    if (missing.isEmpty())
        return {};
    Transaction tx(db);
    for (const QString &item : std::as_const(missing)) {
        const QString table = item.section(QLatin1Char('.'), 0, 0), column = item.section(QLatin1Char('.'), 1);
        const ColumnDef *c = schemaTable(table)->column(column);
        // IF NOT EXISTS where the engine has it: another program starting at the same time may
        // have added it meanwhile. SQLite adds no key to a table that exists: there an identity
        // added later is a plain integer, and its rows keep their order by rowid.
        if (db.engine() == DbEngine::PostgreSQL) {
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(table, columnSql(*c, db.engine())));
        } else {
            ColumnDef simple = *c;
            if (simple.kind == ColKind::Identity) {
                simple.kind = ColKind::Int;
                simple.primaryKey = false;
            }
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnSql(simple, db.engine())));
        }
    }
    tx.commit();
    return missing;
}

LiveSchema liveSchema(Database &db)
{
    LiveSchema live;
    Query q(db, db.engine() == DbEngine::SQLite
                    ? QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                                     "WHERE m.type IN ('table', 'view')")
                    : QStringLiteral("SELECT c.table_name, c.column_name, "
                                     "CASE WHEN c.data_type = 'USER-DEFINED' THEN c.udt_name ELSE c.data_type END "
                                     "FROM information_schema.columns c "
                                     "WHERE c.table_schema = ANY (current_schemas(false))"));
    q.exec();
    while (q.next())
        live[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower(), q.value(2).toString().toLower());
    return live;
}

bool kindMatches(DbEngine engine, ColKind kind, const QString &declaredType)
{
    const QString t = declaredType.toLower();
    const auto any = [&](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (t.contains(QLatin1String(w)))
                return true;
        return false;
    };
    const bool integer = any({"int"});
    switch (kind) {
    case ColKind::Text:
    case ColKind::Memo: return any({"text", "char", "clob"});
    case ColKind::Int:
    case ColKind::Small:
    case ColKind::Byte:
    case ColKind::Bit:
    case ColKind::Identity:
    case ColKind::Money: return integer;
    case ColKind::Float: return any({"real", "double", "float"});
    case ColKind::DateTime:
    case ColKind::TimeOfDay:
        return engine == DbEngine::SQLite ? (any({"text", "date", "time"})) : t.startsWith(QLatin1String("timestamp"));
    }
    return false;
}

QStringList missingSchemaItems(Database &db)
{
    const LiveSchema live = liveSchema(db);
    QStringList missing;
    for (const TableDef &t : schemaTables()) {
        const auto it = live.constFind(t.name.toLower());
        if (it == live.constEnd()) {
            missing << t.name;
            continue;
        }
        for (const ColumnDef &c : t.columns)
            if (!it->contains(c.name.toLower()))
                missing << t.name + QLatin1Char('.') + c.name;
    }
    return missing;
}

} // namespace orv
