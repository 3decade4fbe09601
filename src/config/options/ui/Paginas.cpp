/*
 * Builds the list pages of the options window. PaginaLista wraps a read-only QTableWidget whose
 * rows come from a load callback; each row's key sits as Qt::UserRole data on its first cell, and
 * the Modify and Delete buttons and a double click pass the current row's key on to callbacks.
 * PaginaTarifas stacks three sub-pages (fixed tariffs, variable tariffs with their intervals,
 * weekday bands), and every grid loads through a fresh TarifasEditor over db_. Each dialog's check
 * calls the editor and returns a Comprobacion, and an accepted dialog reloads its grid. Intervals
 * follow the selected variable tariff, and bands follow the selected weekday tab, through signal
 * connections; Copy remembers a day and Paste copies its bands onto the day shown.
 */
#include "config/options/ui/Paginas.h"
#include <algorithm>
#include "config/app/ui/FormDialog.h"
#include "config/tariffs/TarifasEditor.h"
#include "platform/MessageBox.h"
#include "shared/db/Database.h"
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

// Builds the grid first, then one button row; the grid's column count is taken from headers() here
// once, so later calls to traducir only relabel and headers() must keep returning the same number
// of titles.
PaginaLista::PaginaLista(Config config, const Translator &tr, QWidget *parent) : QWidget(parent), c_(std::move(config))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(c_.grid);
    grid_->setColumnCount(int(c_.headers().size()));
    traducir();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With Tab kept out of the grid, the keyboard can still reach the buttons below it.
    grid_->setTabKeyNavigation(false);   // Tab goes on to the next control; arrows move in the list
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grid_, 1);
    auto *row = new QHBoxLayout;
    // A button is made only when its object name is set: the variable tariffs list passes an empty
    // name for Modify, so it gets only Add and Delete. A click with no callback set does nothing.
    auto button = [this, row](const QString &name, const QString &text, std::function<void()> fn) {
        if (name.isEmpty())
            return;
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [fn] { if (fn) fn(); });
        row->addWidget(b);
    };
    // Captions come from the "Captions" section under the button's object name plus ".Caption",
    // with the Spanish text as fallback.
    button(c_.add, tr.text(QStringLiteral("Captions"), c_.add + QStringLiteral(".Caption"), QStringLiteral("&Añadir")), c_.onAdd);
    // Modify and Delete call their callbacks only while a row is current, and pass that row's key.
    button(c_.mod, tr.text(QStringLiteral("Captions"), c_.mod + QStringLiteral(".Caption"), QStringLiteral("&Modificar")),
           [this] { if (c_.onMod && currentKey().isValid()) c_.onMod(currentKey()); });
    button(c_.del, tr.text(QStringLiteral("Captions"), c_.del + QStringLiteral(".Caption"), QStringLiteral("&Borrar")),
           [this] { if (c_.onDel && currentKey().isValid()) c_.onDel(currentKey()); });
    row->addStretch();
    lay->addLayout(row);
    // A double click modifies a row of this grid, never of another.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (c_.onMod && currentKey().isValid())
            c_.onMod(currentKey());
    });
}

// Sets the titles again from headers() and widens the columns that are too narrow for them.
void PaginaLista::traducir()
{
    grid_->setHorizontalHeaderLabels(c_.headers());
    // No column narrower than its title, in either language (a wider one is left as it is; the
    // last one stretches to what is left).
    QHeaderView *h = grid_->horizontalHeader();
    // The last column is skipped because it stretches: with three columns, c runs over 0 and 1
    // only.
    for (int c = 0; c + 1 < grid_->columnCount(); ++c)
        if (h->sectionSize(c) < h->sectionSizeHint(c))
            h->resizeSection(c, h->sectionSizeHint(c));
}

// Rebuilds every row from the load callback, then puts the selection back on the row that had the
// same key, or else on the first row.
void PaginaLista::reload()
{
    const QVariant keep = currentKey();
    QList<Row> rows;
    try {
        // On a DbError the message is shown and rows stays empty, so the grid ends up with no
        // rows.
        rows = c_.load ? c_.load() : QList<Row>();
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
    // Signals stay blocked while rows are rebuilt, so listeners such as the interval grid, which
    // reloads on itemSelectionChanged, do not run once for each cell; they hear only the selection
    // set after unblock().
    QSignalBlocker block(grid_);
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) {
            // A row with fewer cells than columns gets empty cells; extra cells are not shown.
            auto *it = new QTableWidgetItem(c < rows.at(r).cells.size() ? rows.at(r).cells.at(c) : QString());
            // Only the first cell carries the key; currentKey and selectKey read it there.
            if (c == 0)
                it->setData(Qt::UserRole, rows.at(r).key);
            grid_->setItem(r, c, it);
        }
    block.unblock();
    // A key that is gone (its row was deleted) matches no row, and the next step then falls back
    // to row 0 if no row is current.
    if (keep.isValid())
        selectKey(keep);
    if (grid_->currentRow() < 0 && grid_->rowCount() > 0)
        grid_->selectRow(0);
}

// An invalid QVariant means nothing is selected; every caller tests isValid() before using the
// key.
QVariant PaginaLista::currentKey() const
{
    const int r = grid_->currentRow();
    if (r < 0 || !grid_->item(r, 0))
        return {};
    return grid_->item(r, 0)->data(Qt::UserRole);
}

// Selects the first row whose key equals key; with no match the selection stays as it is.
void PaginaLista::selectKey(const QVariant &key)
{
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0) && grid_->item(r, 0)->data(Qt::UserRole) == key) {
            grid_->selectRow(r);
            return;
        }
}

// --- Tariffs ---------------------------------------------------------------------------------

namespace {
// Interval bounds are shown as a plain count of minutes.
QString minutos(int m) { return QString::number(m); }
} // namespace

// The key is read as Latin-1 and the fallback as UTF-8, since fallbacks carry accented text such
// as "Atención".
QString PaginaTarifas::str(const char *key, const char *fallback) const
{
    return tr_.str(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The stack's pages are added in the order fixed, variable, bands, so setSubPage(0), (1) and (2)
// show them in that order.
PaginaTarifas::PaginaTarifas(Database &db, const Translator &tr, QWidget *parent) : QWidget(parent), db_(&db), tr_(tr)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QStackedWidget(this);
    stack->setObjectName(QStringLiteral("PagesTarifas"));
    stack_ = stack;
    lay->addWidget(stack);
    // Asked again at each switch of language: tr is the options window's own translator.
    const Translator *t = &tr;
    // The lambda keeps a pointer to the translator, not the strings, so each headers() call made
    // by traducir asks in the language active at that moment.
    auto cap = [t](const char *key, const char *fallback) { return t->str(QString::fromLatin1(key), QString::fromUtf8(fallback)); };

    // Fixed tariffs.
    fijas_ = new PaginaLista(
        {QStringLiteral("DBGridTarfija"), [cap] { return QStringList{cap("ColNombre", "Nombre"), cap("ColPrecioHora", "Precio / hora"), cap("ColCosteMin", "Coste mínimo")}; },
         QStringLiteral("Btn4_1"), QStringLiteral("Btn4_2"), QStringLiteral("Btn4_3"),
         [this] {
             // Each row's key is the tariff id, and the two amounts are shown with two decimals.
             QList<PaginaLista::Row> rows;
             for (const TarifaRow &t : TarifasEditor(*db_).tarifas(0))
                 rows.append({t.id, {t.nom, t.cosHora.toString(2), t.cosMin.toString(2)}});
             return rows;
         },
         [this] { nuevaFija(); }, [this](const QVariant &) { modificarFija(); }, [this](const QVariant &) { borrarFija(); }},
        tr, stack);
    // The Modify and Delete callbacks ignore the key they get: dialogoFija and borrarTarifa read
    // fijas_->currentKey() again, which is the same row, because PaginaLista calls them only while
    // a row is current.
    fijas_->setObjectName(QStringLiteral("TTarFijas"));
    stack->addWidget(fijas_);

    // Variable tariffs and their intervals.
    auto *var = new QWidget(stack);
    var->setObjectName(QStringLiteral("TTarVar"));
    auto *vl = new QHBoxLayout(var);
    // With no Modify button name and a null onMod, neither a button nor a double click can modify
    // a variable tariff; only its intervals can change.
    variables_ = new PaginaLista({QStringLiteral("DBGridTarVar"), [cap] { return QStringList{cap("ColNombre", "Nombre")}; }, QStringLiteral("Btn4_4"), QString(),
                                  QStringLiteral("Btn4_5"),
                                  [this] {
                                      QList<PaginaLista::Row> rows;
                                      for (const TarifaRow &t : TarifasEditor(*db_).tarifas(1))
                                          rows.append(PaginaLista::Row{t.id, QStringList{t.nom}});
                                      return rows;
                                  },
                                  [this] { nuevaVariable(); }, nullptr, [this](const QVariant &) { borrarVariable(); }},
                                 tr, var);
    // The load reads the selected variable tariff, so the grid is empty while none is selected.
    intervalos_ = new PaginaLista({QStringLiteral("DBGridTarVar1"), [cap] { return QStringList{cap("Desde", "Desde"), cap("Hasta", "Hasta"), cap("Importe", "Importe")}; },
                                   QStringLiteral("Btn4_6"), QStringLiteral("Btn4_7"), QStringLiteral("Btn4_8"),
                                   [this] {
                                       QList<PaginaLista::Row> rows;
                                       const QVariant id = variables_->currentKey();
                                       if (id.isValid())
                                           for (const IntervaloRow &i : TarifasEditor(*db_).intervalos(id.toInt()))
                                               rows.append({i.fin, {minutos(i.ini), minutos(i.fin), i.precio.toString(2)}});
                                       return rows;
                                   },
                                   [this] { nuevoIntervalo(); }, [this](const QVariant &) { modificarIntervalo(); },
                                   [this](const QVariant &) { borrarIntervalo(); }},
                                  tr, var);
    // A change of selection in the variable tariffs grid reloads the intervals; since
    // PaginaLista::reload blocks signals while filling, this happens once per reload, after the
    // selection is put back.
    connect(variables_->grid(), &QTableWidget::itemSelectionChanged, intervalos_, &PaginaLista::reload);
    vl->addWidget(variables_, 1);
    auto *il = new QVBoxLayout;
    auto *lblIntervalos = new QLabel(cap("LblIntervalos", "Intervalos de esta tarifa (minutos):"), var);
    lblIntervalos->setObjectName(QStringLiteral("LblIntervalos"));
    il->addWidget(lblIntervalos);
    il->addWidget(intervalos_, 1);
    vl->addLayout(il, 2);
    stack->addWidget(var);

    // Weekday bands.
    auto *fr = new QWidget(stack);
    fr->setObjectName(QStringLiteral("TFranjas"));
    auto *fl = new QVBoxLayout(fr);
    dias_ = new QTabBar(fr);
    dias_->setObjectName(QStringLiteral("TabDias"));
    // Seven empty tabs; traducir names them, tab 0 being Monday.
    for (int d = 0; d < 7; ++d)
        dias_->addTab(QString());
    fl->addWidget(dias_);
    franjas_ = new PaginaLista({QStringLiteral("DBGridFranjas"), [cap] { return QStringList{cap("Desde", "Desde"), cap("Hasta", "Hasta"), cap("ColTarifa", "Tarifa")}; },
                                QStringLiteral("Btn5_1"), QStringLiteral("Btn5_2"), QStringLiteral("Btn5_3"),
                                [this] {
                                    // Listed as the day runs, by start: the band that runs past midnight
                                    // comes last.
                                    QList<FranjaRow> franjas = TarifasEditor(*db_).franjas(dia());
                                    // stable_sort keeps the editor's order among bands with the
                                    // same start.
                                    std::stable_sort(franjas.begin(), franjas.end(),
                                                     [](const FranjaRow &a, const FranjaRow &b) { return a.ini < b.ini; });
                                    QList<PaginaLista::Row> rows;
                                    for (const FranjaRow &f : franjas)
                                        rows.append({f.fin, {f.ini.toString(QStringLiteral("HH:mm")), f.fin.toString(QStringLiteral("HH:mm")), f.tarifa}});
                                    return rows;
                                },
                                [this] { nuevaFranja(); }, [this](const QVariant &) { modificarFranja(); },
                                [this](const QVariant &) { borrarFranja(); }},
                               tr, fr);
    auto *lblFranjas = new QLabel(cap("LblFranjas", "Franjas definidas:"), fr);
    lblFranjas->setObjectName(QStringLiteral("LblFranjas"));
    fl->addWidget(lblFranjas);
    fl->addWidget(franjas_, 1);
    auto *cp = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("Copy"), fr);
    copy->setObjectName(QStringLiteral("Btn5_4"));
    pegar_ = new QPushButton(QStringLiteral("Paste "), fr);
    pegar_->setObjectName(QStringLiteral("Btn5_5"));
    // Paste stays disabled until copiar has stored a day.
    pegar_->setEnabled(false);
    cp->addWidget(copy);
    cp->addWidget(pegar_);
    cp->addStretch();
    fl->addLayout(cp);
    connect(copy, &QPushButton::clicked, this, &PaginaTarifas::copiar);
    connect(pegar_, &QPushButton::clicked, this, &PaginaTarifas::pegar);
    // Switching tab reloads the bands for the new day through dia().
    connect(dias_, &QTabBar::currentChanged, franjas_, &PaginaLista::reload);
    stack->addWidget(fr);
    // traducir runs last, because it looks up both labels by findChild and sets the texts of the
    // seven tabs, and these must exist by then.
    traducir();
}

// Relabels the four grids, the two labels and the weekday tabs in the active language.
void PaginaTarifas::traducir()
{
    for (PaginaLista *l : {fijas_, variables_, intervalos_, franjas_})
        l->traducir();
    findChild<QLabel *>(QStringLiteral("LblIntervalos"))->setText(str("LblIntervalos", "Intervalos de esta tarifa (minutos):"));
    findChild<QLabel *>(QStringLiteral("LblFranjas"))->setText(str("LblFranjas", "Franjas definidas:"));
    // Monday first, in the words of the language's locale (which follows the language).
    const QLocale locale;
    for (int d = 0; d < 7; ++d) {
        // standaloneDayName counts from 1 = Monday, so tab 0 is Monday and tab 6 is Sunday; dia()
        // uses the same numbering.
        QString name = locale.standaloneDayName(d + 1, QLocale::LongFormat);
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        dias_->setTabText(d, name);
    }
}

// stack_ is stored as a QWidget, hence the cast; n is 0 for fixed tariffs, 1 for variable tariffs
// and 2 for bands.
void PaginaTarifas::setSubPage(int n) { static_cast<QStackedWidget *>(stack_)->setCurrentIndex(n); }
int PaginaTarifas::subPage() const { return static_cast<QStackedWidget *>(stack_)->currentIndex(); }

void PaginaTarifas::setDia(int dia) { dias_->setCurrentIndex(dia); }
int PaginaTarifas::dia() const { return dias_->currentIndex(); }

// intervalos_ is reloaded after variables_, because its load reads the variable tariff that is
// selected once that reload is done.
void PaginaTarifas::reload()
{
    fijas_->reload();
    variables_->reload();
    intervalos_->reload();
    franjas_->reload();
}

void PaginaTarifas::nuevaFija() { dialogoFija(false); }

void PaginaTarifas::modificarFija() { dialogoFija(true); }

// The fixed tariff dialog: a new tariff, or the amounts of the selected one (its name stays).
void PaginaTarifas::dialogoFija(bool modificar)
{
    // For a new tariff row keeps its default values; for a change it takes the values of the
    // tariff with the selected id, and it stays default if that id is no longer listed.
    TarifaRow row;
    if (modificar) {
        const QVariant id = fijas_->currentKey();
        if (!id.isValid())
            return;
        for (const TarifaRow &t : TarifasEditor(*db_).tarifas(0))
            if (t.id == id.toInt())
                row = t;
    }
    FormDialog dlg(QStringLiteral("FrmNTarFija"), str("TitTarFija", "Tarifa fija"), tr_.language(), this);
    auto *nombre = dlg.addText(QStringLiteral("Edit1"), str("Nombre", "Nombre :"), 50);
    nombre->setText(row.nom);
    // The name cannot be edited on a change, since modificarFija takes only the id and the two
    // amounts.
    nombre->setEnabled(!modificar);
    dlg.addMoney(QStringLiteral("EditPrecio"), str("PrecioHora", "Precio / hora :"), row.cosHora);
    dlg.addMoney(QStringLiteral("EditCoste"), str("CosteMinimo", "Coste mínimo :"), row.cosMin);
    dlg.finish();
    // Both amounts are parsed in order and the first parse refusal is returned; only then does the
    // editor save. The lambda captures by reference locals that live until exec() returns.
    dlg.setCheck([&]() -> Comprobacion {
        Money h, m;
        if (auto r = dlg.money(QStringLiteral("EditPrecio"), h))
            return r;
        if (auto r = dlg.money(QStringLiteral("EditCoste"), m))
            return r;
        TarifasEditor ed(*db_);
        return modificar ? ed.modificarFija(row.id, h, m) : ed.nuevaFija(nombre->text(), h, m);
    });
    if (dlg.exec() == QDialog::Accepted)
        fijas_->reload();
}

// Returns true only once the tariff is deleted, checking in a fixed order: whether it is in use
// (with no question asked), then the operator's confirmation, then the deletion itself.
bool PaginaTarifas::borrarTarifa(const QVariant &key)
{
    if (!key.isValid())
        return false;
    try {
        TarifasEditor ed(*db_);
        // The check first, so a tariff in use is refused before the question.
        if (const Comprobacion r = ed.enUso(key.toInt())) {
            // The in-use key "NoBorrarTarifa" gets the page's own reason (a band uses the tariff);
            // any other key is translated with its own text as fallback.
            const QString porque = r->key == QLatin1String("NoBorrarTarifa") ? str("FranjaUsa", "La usa una franja horaria.")
                                                                               : tr_.str(r->key, r->texto);
            MessageBox::warning(this, str("NoBorrarTarifa", "No se puede eliminar la tarifa.") + QLatin1Char('\n') + porque,
                                str("Atencion", "Atención"));
            return false;
        }
        if (!MessageBox::confirm(this, str("BorrarTarifa", "¿Desea eliminar la tarifa?"), str("Atencion", "Atención")))
            return false;
        if (const Comprobacion r = ed.borrarTarifa(key.toInt())) {
            // The refusal's key and text go back to char strings in the encodings that str
            // expects: Latin-1 for the key and UTF-8 for the fallback.
            MessageBox::warning(this, str(r->key.toLatin1().constData(), r->texto.toUtf8().constData()), str("Atencion", "Atención"));
            return false;
        }
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), str("Atencion", "Atención"));
        return false;
    }
    return true;
}

void PaginaTarifas::borrarFija()
{
    if (borrarTarifa(fijas_->currentKey()))
        fijas_->reload();
}

// A variable tariff is created together with its first interval: a length of 0 to
// MaxMinutosIntervalo minutes and an amount.
void PaginaTarifas::nuevaVariable()
{
    FormDialog dlg(QStringLiteral("Frmntarvar"), str("TitTarVar", "Tarifa variable"), tr_.language(), this);
    auto *nombre = dlg.addText(QStringLiteral("EditNombre"), str("Nombre", "Nombre :"), 50);
    auto *min = dlg.addSpin(QStringLiteral("EditMinutos"), str("PrimerIntervalo", "Primer intervalo (minutos) :"), 0, MaxMinutosIntervalo);
    dlg.addMoney(QStringLiteral("EditPrecio"), str("Importe", "Importe :"));
    dlg.finish();
    dlg.setCheck([&]() -> Comprobacion {
        Money p;
        if (auto r = dlg.money(QStringLiteral("EditPrecio"), p))
            return r;
        return TarifasEditor(*db_).nuevaVariable(nombre->text(), min->value(), p);
    });
    if (dlg.exec() == QDialog::Accepted)
        variables_->reload();
}

// The intervals are reloaded whether or not the deletion went ahead, so they match whichever
// tariff is selected afterwards.
void PaginaTarifas::borrarVariable()
{
    if (borrarTarifa(variables_->currentKey()))
        variables_->reload();
    intervalos_->reload();
}

// An interval can only be added to a selected variable tariff.
void PaginaTarifas::nuevoIntervalo()
{
    const QVariant id = variables_->currentKey();
    if (!id.isValid())
        return;
    dialogoIntervalo(id.toInt(), std::nullopt, Money());
}

// Opens the dialog on the selected interval; its price is looked up by end minute and stays a
// default Money if no interval matches.
void PaginaTarifas::modificarIntervalo()
{
    const QVariant id = variables_->currentKey();
    const QVariant fin = intervalos_->currentKey();
    if (!id.isValid() || !fin.isValid())
        return;
    Money precio;
    for (const IntervaloRow &i : TarifasEditor(*db_).intervalos(id.toInt()))
        if (i.fin == fin.toInt())
            precio = i.precio;
    dialogoIntervalo(id.toInt(), fin.toInt(), precio);
}

void PaginaTarifas::dialogoIntervalo(int id, std::optional<int> fin, Money precio)
{
    FormDialog dlg(QStringLiteral("Frmnintervalo"), str("TitIntervalo", "Intervalo"), tr_.language(), this);
    auto *min = dlg.addSpin(QStringLiteral("EditMinutos"), str("Minutos", "Minutos :"), 0, MaxMinutosIntervalo, fin.value_or(0));
    min->setEnabled(!fin);   // an interval is known by its end: a change keeps it
    dlg.addMoney(QStringLiteral("EditPrecio"), str("Importe", "Importe :"), precio);
    dlg.finish();
    dlg.setCheck([&]() -> Comprobacion {
        Money p;
        if (auto r = dlg.money(QStringLiteral("EditPrecio"), p))
            return r;
        TarifasEditor ed(*db_);
        // A change passes the interval's original end, not the spin box value, since the end is
        // what identifies the interval.
        return fin ? ed.modificarIntervalo(id, *fin, p) : ed.nuevoIntervalo(id, min->value(), p);
    });
    if (dlg.exec() == QDialog::Accepted)
        intervalos_->reload();
}

void PaginaTarifas::borrarIntervalo()
{
    const QVariant id = variables_->currentKey();
    const QVariant fin = intervalos_->currentKey();
    if (!id.isValid() || !fin.isValid())
        return;
    try {
        TarifasEditor ed(*db_);
        // A variable tariff keeps at least one interval: with two intervals one can be deleted;
        // with only one, the warning is shown and nothing is deleted.
        if (ed.intervalos(id.toInt()).size() <= 1) {
            MessageBox::warning(this, str("NoBorrarIntervalo", "No se puede eliminar el único intervalo de la tarifa."), str("Atencion", "Atención"));
            return;
        }
        if (!MessageBox::confirm(this, str("BorrarIntervalo", "¿Desea eliminar el intervalo?"), str("Atencion", "Atención")))
            return;
        ed.borrarIntervalo(id.toInt(), fin.toInt());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), str("Atencion", "Atención"));
    }
    // Reached after a deletion or a DbError; a refusal or a cancel returns earlier without
    // reloading.
    intervalos_->reload();
}

void PaginaTarifas::nuevaFranja()
{
    FormDialog dlg(QStringLiteral("FrmnFranjas"), str("TitFranja", "Franja horaria"), tr_.language(), this);
    // Only the end time is entered; the tariff combo starts with no item chosen (index -1), so its
    // text is empty unless one is picked.
    auto *fin = dlg.addTime(QStringLiteral("DateTimePicker2"), str("HoraFinalLbl", "Introduzca la hora final :"), QTime(0, 0));
    QStringList names;
    for (const TarifaRow &t : TarifasEditor(*db_).tarifas(0))
        names << t.nom;
    auto *cb = dlg.addCombo(QStringLiteral("CBTarifas"), str("LblTarifaFranja", "Tarifa :"), names);
    cb->setCurrentIndex(-1);
    dlg.finish();
    // The day is taken when the dialog opens, so the check saves to that day.
    const int d = dia();
    dlg.setCheck([&]() -> Comprobacion { return TarifasEditor(*db_).nuevaFranja(d, fin->time(), cb->currentText()); });
    if (dlg.exec() == QDialog::Accepted)
        franjas_->reload();
}

void PaginaTarifas::modificarFranja()
{
    // Both times are shown disabled: only the band's tariff can change. The start and the current
    // tariff come from the band whose end equals the key.
    const QVariant fin = franjas_->currentKey();
    if (!fin.isValid())
        return;
    QString actual;
    QTime ini;
    for (const FranjaRow &f : TarifasEditor(*db_).franjas(dia()))
        if (f.fin == fin.toTime()) {
            actual = f.tarifa;
            ini = f.ini;
        }
    FormDialog dlg(QStringLiteral("FrmnFranjas"), str("TitFranja", "Franja horaria"), tr_.language(), this);
    dlg.addTime(QStringLiteral("DateTimePicker1"), str("LblDesde", "Desde :"), ini)->setEnabled(false);
    dlg.addTime(QStringLiteral("DateTimePicker2"), str("LblHasta", "Hasta :"), fin.toTime())->setEnabled(false);
    QStringList names;
    for (const TarifaRow &t : TarifasEditor(*db_).tarifas(0))
        names << t.nom;
    auto *cb = dlg.addCombo(QStringLiteral("CBTarifas"), str("LblTarifaFranja", "Tarifa :"), names);
    // indexOf gives -1 when the current tariff's name is not in the list, which leaves the combo
    // with no selection.
    cb->setCurrentIndex(int(names.indexOf(actual)));
    dlg.finish();
    const int d = dia();
    dlg.setCheck([&]() -> Comprobacion { return TarifasEditor(*db_).modificarFranja(d, fin.toTime(), cb->currentText()); });
    if (dlg.exec() == QDialog::Accepted)
        franjas_->reload();
}

void PaginaTarifas::borrarFranja()
{
    const QVariant fin = franjas_->currentKey();
    if (!fin.isValid())
        return;
    if (!MessageBox::confirm(this, str("MensajeEliminar", "¿Desea eliminar el registro?"), str("Atencion", "Atención")))
        return;
    try {
        TarifasEditor(*db_).borrarFranja(dia(), fin.toTime());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), str("Atencion", "Atención"));
    }
    franjas_->reload();
}

// Only the day's index is remembered; pegar reads that day's bands from the database at the moment
// of pasting.
void PaginaTarifas::copiar()
{
    copiado_ = dia();
    pegar_->setEnabled(true);
}

// Does nothing without a copied day or onto the same day; asks Yes/No only when the target day
// already has bands.
void PaginaTarifas::pegar()
{
    if (copiado_ < 0 || copiado_ == dia())
        return;
    try {
        TarifasEditor ed(*db_);
        if (ed.tieneFranjas(dia())
            && MessageBox::show(this, str("copy", "El día ya tiene franjas. ¿Desea reemplazarlas?"), str("Atencion", "Atención"),
                                MessageBox::Icon::Warning, MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
            return;
        // Copies from the remembered day (first argument) onto the day shown (second).
        ed.pegarDia(copiado_, dia());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), str("Atencion", "Atención"));
    }
    franjas_->reload();
}

} // namespace orv
