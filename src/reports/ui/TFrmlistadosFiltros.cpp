// The listings window's filter pages: each kind's page as built, how its choices enable the
// boxes beside them, and the filters they hold.
#include "reports/ui/TFrmlistados.h"
#include "reports/ui/ControlesListados.h"
#include "reports/Catalogue.h"
#include "reports/ui/RadioGroup.h"
#include "reports/ui/TPBReorderListBox.h"
#include "platform/MessageBox.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"
#include <QFormLayout>
#include <QListWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orv::reports {

using namespace controles;

namespace {

// A lookup box attached to a list or detached (disabled, empty).
void attach(QComboBox *box, const QStringList &texts, const QVariantList &data)
{
    // Clearing first makes a repeated attach replace the items instead of adding to them. Each
    // text gets the data entry at the same index, and QVariantList::value gives an invalid
    // QVariant where data is shorter, as with the empty list tab5OpcionesClick passes.
    box->clear();
    for (int i = 0; i < texts.size(); ++i)
        box->addItem(texts.at(i), data.value(i));
    box->setEnabled(true);
    // Selecting the first item makes currentData usable at once, so currentFilters finds a choice
    // without the user touching the box; an empty list leaves the index at -1.
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

void detach(QComboBox *box)
{
    // Clearing as well as disabling leaves currentData invalid, which currentFilters reads as no
    // article, family or voucher chosen.
    box->clear();
    box->setEnabled(false);
}

} // namespace

// Builds one page: a bold title taken from the page's first kind, a form for date and lookup rows,
// then option groups and lists below. Pages the switch does not name get only the title and the
// stretch. The widgets are stored in the Tab members that currentFilters reads later.
QWidget *TFrmlistados::buildPage(int page)
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("Tab%1").arg(page));
    auto *v = new QVBoxLayout(w);
    auto *title = label(QStringLiteral("Tab%1Title").arg(page), kindInfo(kindsOfPage(page).value(0)).pageTitle, w);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setWordWrap(true);
    v->addWidget(title);
    auto *form = new QFormLayout;
    v->addLayout(form);
    // Pages 0 and 1 share these two choices, so RadioGroup index 1 means details for both in
    // currentFilters.
    const QStringList tipoListado{QStringLiteral("Listado de totales"), QStringLiteral("Listado de detalles")};
    // The lambda carries page, w and form, so each case names only the two members to fill;
    // dateRange writes them through the references.
    auto dates = [&](QDateEdit *&a, QDateEdit *&b) { dateRange(page, w, form, a, b); };
    switch (page) {
    case 0:
        Tab0DateTime1 = dateEdit(QStringLiteral("Tab0DateTime1"), w);
        form->addRow(label(QStringLiteral("Tab0LblDia"), QStringLiteral("Día:"), w), Tab0DateTime1);
        Tab0Turno = comboBox(QStringLiteral("Tab0Turno"), w);
        form->addRow(label(QStringLiteral("Tab0LblTurno"), QStringLiteral("Turno:"), w), Tab0Turno);
        Tab0operador = comboBox(QStringLiteral("Tab0operador"), w);
        form->addRow(label(QStringLiteral("Tab0LblOperador"), QStringLiteral("Operador:"), w), Tab0operador);
        Tab0DateTime2 = new QTimeEdit(w);
        Tab0DateTime2->setObjectName(QStringLiteral("Tab0DateTime2"));
        Tab0DateTime3 = new QTimeEdit(w);
        Tab0DateTime3->setObjectName(QStringLiteral("Tab0DateTime3"));
        for (QTimeEdit *t : {Tab0DateTime2, Tab0DateTime3})
            t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        form->addRow(label(QStringLiteral("Tab0Desde"), QStringLiteral("Desde:"), w), Tab0DateTime2);
        form->addRow(label(QStringLiteral("Tab0Hasta"), QStringLiteral("Hasta:"), w), Tab0DateTime3);
        Tab0Opciones = new RadioGroup(QStringLiteral("Tab0Opciones"), QStringLiteral(" Tipo de listado "), tipoListado, w);
        v->addWidget(Tab0Opciones);
        // activated is emitted only for a user's choice, not when the index is set in code, so
        // filling the shift combo does not overwrite the times below.
        connect(Tab0Turno, &QComboBox::activated, this, [this] { turnoChosen(); });
        break;
    case 1:
        Tab1operador = comboBox(QStringLiteral("Tab1operador"), w);
        form->addRow(label(QStringLiteral("Tab1LblOperador"), QStringLiteral("Operador:"), w), Tab1operador);
        dates(Tab1DateTime1, Tab1DateTime2);
        Tab1Opciones = new RadioGroup(QStringLiteral("Tab1Opciones"), QStringLiteral(" Tipo de listado "), tipoListado, w);
        v->addWidget(Tab1Opciones);
        break;
    case 2:
        dates(Tab2DateTime1, Tab2DateTime2);
        Tab2Opciones = new RadioGroup(QStringLiteral("Tab2Opciones"), QStringLiteral(" Tipo de listado "),
                                      {QStringLiteral("Todos los equipos"), QStringLiteral("En equipo número:")}, w);
        v->addWidget(Tab2Opciones);
        Tab2CmbPuestos = new QListWidget(w);
        Tab2CmbPuestos->setObjectName(QStringLiteral("Tab2CmbPuestos"));
        // Stretch 1 lets the station list take the page's spare height.
        v->addWidget(Tab2CmbPuestos, 1);
        connect(Tab2Opciones, &RadioGroup::clicked, this, &TFrmlistados::tab2OpcionesClick);
        break;
    case 3:
        v->addWidget(label(QStringLiteral("Tab3LblOrden"), QStringLiteral("Ordenado por:"), w));
        PBReorderListBox = new TPBReorderListBox(w);
        // The list starts in the default order; currentFilters reads back whatever order the user
        // leaves.
        PBReorderListBox->setTexts(CuentasFilter::defaultOrder());
        v->addWidget(PBReorderListBox, 1);
        Tab3Opciones = new RadioGroup(QStringLiteral("Tab3Opciones"), QStringLiteral(" Tipo de listado  "),
                                      {QStringLiteral("Crédito disponible"), QStringLiteral("Datos personales")}, w);
        v->addWidget(Tab3Opciones);
        break;
    case 5:
        Label45 = label(QStringLiteral("Label45"), QStringLiteral("(crédito de tiempo)"), w);
        // Index 1 places the note between the title (index 0) and the form added earlier.
        v->insertWidget(1, Label45);
        dates(Tab5DateTime1, Tab5DateTime2);
        // currentFilters casts the index straight to MovimientosFilter::Movimiento, so these items
        // must keep the enum's order.
        Tab5cmbMovimientos = comboBox(QStringLiteral("Tab5cmbMovimientos"), w,
                                      {QStringLiteral("Todos"), QStringLiteral("Cargos"), QStringLiteral("Abonos")});
        form->addRow(label(QStringLiteral("Tab5LblMov"), QStringLiteral("Movimientos:"), w), Tab5cmbMovimientos);
        Tab5Opciones = new RadioGroup(QStringLiteral("Tab5Opciones"), QStringLiteral(" Tipo de listado  "),
                                      {QStringLiteral("Todas las cuentas"), QStringLiteral("Seleccionar cuenta:")}, w);
        v->addWidget(Tab5Opciones);
        Tab5CmbCuentas = comboBox(QStringLiteral("Tab5CmbCuentas"), w);
        v->addWidget(Tab5CmbCuentas);
        connect(Tab5Opciones, &RadioGroup::clicked, this, &TFrmlistados::tab5OpcionesClick);
        break;
    case 6:
    case 7:
        buildArticleFilters(page, w, v, form);
        break;
    case 8:
        dates(Tab8DateTime1, Tab8DateTime2);
        break;
    case 9:
        dates(Tab9DateTime1, Tab9DateTime2);
        Tab9CmbFormato = comboBox(QStringLiteral("Tab9CmbFormato"), w,
                                  {QStringLiteral("Ventas detalladas"), QStringLiteral("Estadística de ventas")});
        form->addRow(label(QStringLiteral("Tab9LblFormato"), QStringLiteral("Formato:"), w), Tab9CmbFormato);
        Tab9Opciones = new RadioGroup(QStringLiteral("Tab9Opciones"), QStringLiteral(" Tipo de listado  "),
                                      {QStringLiteral("Todos"), QStringLiteral("Bono de tiempo:"),
                                       QStringLiteral("Recarga en metálico:"), QStringLiteral("Bono de copias:")}, w);
        v->addWidget(Tab9Opciones);
        Tab9aCmbArts = comboBox(QStringLiteral("Tab9aCmbArts"), w);
        Tab9bCmbArts = comboBox(QStringLiteral("Tab9bCmbArts"), w);
        Tab9cCmbArts = comboBox(QStringLiteral("Tab9cCmbArts"), w);
        // The three boxes follow radio items 1 to 3 in order; tab9OpcionesClick and currentFilters
        // pick a box by item minus one.
        for (QComboBox *c : {Tab9aCmbArts, Tab9bCmbArts, Tab9cCmbArts})
            v->addWidget(c);
        connect(Tab9Opciones, &RadioGroup::clicked, this, &TFrmlistados::tab9OpcionesClick);
        break;
    case 11:
        dates(Tab11DateTime1, Tab11DateTime2);
        Tab11Opciones = new RadioGroup(QStringLiteral("Tab11Opciones"), QStringLiteral(" Tipo de estadística "),
                                       {QStringLiteral("Tiempo de utilización"), QStringLiteral("Copias utilizadas")}, w);
        v->addWidget(Tab11Opciones);
        break;
    case 12:
        dates(Tab12DateTime1, Tab12DateTime2);
        Tab12CmbOrden = comboBox(QStringLiteral("Tab12CmbOrden"), w, {QStringLiteral("Tiempo")});
        form->addRow(label(QStringLiteral("Tab12LblOrden"), QStringLiteral("Ordenado por:"), w), Tab12CmbOrden);
        break;
    default:
        break;
    }
    v->addStretch(1);
    return w;
}

void TFrmlistados::dateRange(int page, QWidget *w, QFormLayout *form, QDateEdit *&from, QDateEdit *&to)
{
    // The edits are named Tab<page>DateTime1 and Tab<page>DateTime2, and from and to are
    // references, so the new pointers land in the caller's members.
    from = dateEdit(QStringLiteral("Tab%1DateTime1").arg(page), w);
    to = dateEdit(QStringLiteral("Tab%1DateTime2").arg(page), w);
    form->addRow(label(QStringLiteral("Tab%1Desde").arg(page), QStringLiteral("Desde:"), w), from);
    form->addRow(label(QStringLiteral("Tab%1Hasta").arg(page), QStringLiteral("Hasta:"), w), to);
}

// Stock movements (6) and sales (7): dates, the movement or the format, and all articles, one
// article or a family.
void TFrmlistados::buildArticleFilters(int page, QWidget *w, QVBoxLayout *v, QFormLayout *form)
{
    // References to the members, not copies, so dateRange's assignments reach the Tab6 or Tab7
    // fields.
    QDateEdit *&d1 = page == 6 ? Tab6DateTime1 : Tab7DateTime1;
    QDateEdit *&d2 = page == 6 ? Tab6DateTime2 : Tab7DateTime2;
    dateRange(page, w, form, d1, d2);
    if (page == 6) {
        Tab6cmbMovimientos = comboBox(QStringLiteral("Tab6cmbMovimientos"), w,
                                      {QStringLiteral("Estado actual"), QStringLiteral("Entradas detalladas"),
                                       QStringLiteral("Salidas detalladas"), QStringLiteral("Entradas resumidas"),
                                       QStringLiteral("Salidas resumidas")});
        form->addRow(label(QStringLiteral("Tab6LblMov"), QStringLiteral("Movimiento:"), w), Tab6cmbMovimientos);
        // currentIndexChanged is also emitted when the index is set in code, so the dates follow
        // the movement however it changes.
        connect(Tab6cmbMovimientos, &QComboBox::currentIndexChanged, this, &TFrmlistados::tab6cmbMovimientosChange);
    } else {
        Tab7CmbFormato = comboBox(QStringLiteral("Tab7CmbFormato"), w,
                                  {QStringLiteral("Ventas detalladas"), QStringLiteral("Estadística de ventas")});
        form->addRow(label(QStringLiteral("Tab7LblFormato"), QStringLiteral("Formato:"), w), Tab7CmbFormato);
    }
    auto *opts = new RadioGroup(QStringLiteral("Tab%1Opciones").arg(page), QStringLiteral(" Tipo de listado  "),
                                {QStringLiteral("Todos los artículos"), QStringLiteral("Un artículo:"), QStringLiteral("Familia:")}, w);
    v->addWidget(opts);
    auto *arts = comboBox(QStringLiteral("Tab%1CmbArts").arg(page), w);
    auto *fam = comboBox(QStringLiteral("Tab%1CmbFam").arg(page), w);
    v->addWidget(arts);
    v->addWidget(fam);
    (page == 6 ? Tab6Opciones : Tab7Opciones) = opts;
    (page == 6 ? Tab6CmbArts : Tab7CmbArts) = arts;
    (page == 6 ? Tab6CmbFam : Tab7CmbFam) = fam;
    // Capturing page lets one handler serve both pages.
    connect(opts, &RadioGroup::clicked, this, [this, page](int item) { articleOpcionesClick(page, item); });
}

void TFrmlistados::turnoChosen()
{
    // The combo's index matches lists_.shifts. A -1 from an empty combo, or an index past the
    // list, returns and leaves both times as they were.
    const int i = Tab0Turno->currentIndex();
    if (i < 0 || i >= lists_.shifts.size())
        return;
    Tab0DateTime2->setTime(lists_.shifts.at(i).from);
    Tab0DateTime3->setTime(lists_.shifts.at(i).to);
}

void TFrmlistados::tab2OpcionesClick(int item)
{
    // Item 1 enables the list and preselects row 0. Any other item clears the selection and the
    // current row, so currentItem becomes null.
    if (item == 1) {
        Tab2CmbPuestos->setEnabled(true);
        if (Tab2CmbPuestos->count() > 0)
            Tab2CmbPuestos->setCurrentRow(0);
    } else {
        Tab2CmbPuestos->clearSelection();
        Tab2CmbPuestos->setCurrentRow(-1);
        Tab2CmbPuestos->setEnabled(false);
    }
}

void TFrmlistados::tab5OpcionesClick(int item)
{
    // Any item other than 1, or no database, empties and disables the accounts box. Item 1 rereads
    // the accounts from the database each time it is chosen.
    if (item != 1 || !db_) {
        detach(Tab5CmbCuentas);
        return;
    }
    try {
        lists_.accounts = loadAccountLogins(*db_);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
    }
    // The data list is empty, so no item carries data; currentFilters takes the account from the
    // box's text.
    attach(Tab5CmbCuentas, lists_.accounts, {});
}

void TFrmlistados::tab6cmbMovimientosChange(int item)
{
    // Index 0 disables both date edits, and any other movement enables them.
    Tab6DateTime1->setEnabled(item != 0);
    Tab6DateTime2->setEnabled(item != 0);
}

void TFrmlistados::articleOpcionesClick(int page, int item)
{
    QComboBox *arts = page == 6 ? Tab6CmbArts : Tab7CmbArts;
    QComboBox *fam = page == 6 ? Tab6CmbFam : Tab7CmbFam;
    // Item 1 fills the article box, item 2 the family box, and any other item, 0 or -1, empties
    // both. The data is the index into lists_.articles or lists_.families, not the code, so
    // currentFilters looks the entry up again.
    if (item == 1) {
        QStringList texts;
        QVariantList data;
        for (int i = 0; i < lists_.articles.size(); ++i) {
            // A code "A1" with name "Café" shows as "A1  Café", with two spaces between.
            texts << lists_.articles.at(i).code + QStringLiteral("  ") + lists_.articles.at(i).name;
            data << i;
        }
        attach(arts, texts, data);
        detach(fam);
    } else if (item == 2) {
        QStringList texts;
        QVariantList data;
        for (int i = 0; i < lists_.families.size(); ++i) {
            texts << lists_.families.at(i).name;
            data << i;
        }
        attach(fam, texts, data);
        detach(arts);
    } else {
        detach(arts);
        detach(fam);
    }
}

void TFrmlistados::tab9OpcionesClick(int item)
{
    QComboBox *boxes[] = {Tab9aCmbArts, Tab9bCmbArts, Tab9cCmbArts};
    const QList<Voucher> *lists[] = {&lists_.bonos, &lists_.recargas, &lists_.copias};
    // Item k from 1 to 3 fills box k-1 from bonos, recargas or copias and detaches the other two;
    // item 0 detaches all three.
    for (int i = 0; i < 3; ++i) {
        if (item == i + 1) {
            QStringList texts;
            QVariantList data;
            for (int j = 0; j < lists[i]->size(); ++j) {
                texts << lists[i]->at(j).code + QStringLiteral("  ") + lists[i]->at(j).description;
                data << j;
            }
            attach(boxes[i], texts, data);
        } else {
            detach(boxes[i]);
        }
    }
}

Filters TFrmlistados::currentFilters() const
{
    // Every page's widgets are read, whatever kind is chosen, so each of these pages must be built
    // before this runs.
    Filters f;
    f.caja.day = Tab0DateTime1->date();
    f.caja.from = Tab0DateTime2->time();
    f.caja.to = Tab0DateTime3->time();
    // Index 0, or -1 when the combo is empty, gives AllOperators, so the first item stands for
    // all; any other index takes the operator's text.
    f.caja.operador = Tab0operador->currentIndex() <= 0 ? AllOperators : Tab0operador->currentText();
    f.caja.details = Tab0Opciones->itemIndex() == 1;

    f.tickets.operador = Tab1operador->currentIndex() <= 0 ? AllOperators : Tab1operador->currentText();
    f.tickets.from = Tab1DateTime1->date();
    f.tickets.to = Tab1DateTime2->date();
    f.tickets.details = Tab1Opciones->itemIndex() == 1;

    f.actividad.from = Tab2DateTime1->date();
    f.actividad.to = Tab2DateTime2->date();
    if (Tab2Opciones->itemIndex() == 1)
        f.actividad.station = Tab2CmbPuestos->currentItem() ? Tab2CmbPuestos->currentItem()->text() : QString();

    f.cuentas.order = PBReorderListBox->texts();
    f.cuentas.personal = Tab3Opciones->itemIndex() == 1;

    f.movimientos.from = Tab5DateTime1->date();
    f.movimientos.to = Tab5DateTime2->date();
    // qMax turns the -1 of an empty combo into the enum's first value.
    f.movimientos.movimiento = MovimientosFilter::Movimiento(qMax(0, Tab5cmbMovimientos->currentIndex()));
    if (Tab5Opciones->itemIndex() == 1)
        f.movimientos.account = Tab5CmbCuentas->currentText();

    auto scope = [this](RadioGroup *opts, QComboBox *arts, QComboBox *fam) {
        ArticleScope s;
        // The radio index is clamped to 0 and cast to the scope kind, so no choice means all
        // articles.
        s.kind = ArticleScope::Kind(qMax(0, opts->itemIndex()));
        if (s.kind == ArticleScope::Article) {
            // An invalid or out-of-range index leaves the code and name empty; with five articles
            // and data 2, both come from lists_.articles.at(2).
            const int i = arts->currentData().isValid() ? arts->currentData().toInt() : -1;
            if (i >= 0 && i < lists_.articles.size()) {
                s.articleCode = lists_.articles.at(i).code;
                s.articleName = lists_.articles.at(i).name;
            }
        } else if (s.kind == ArticleScope::Family) {
            const int i = fam->currentData().isValid() ? fam->currentData().toInt() : -1;
            // With no valid family the id is 0 and the name is empty.
            s.family = i >= 0 && i < lists_.families.size() ? lists_.families.at(i).id : 0;
            s.familyName = i >= 0 && i < lists_.families.size() ? lists_.families.at(i).name : QString();
        }
        return s;
    };
    f.stocks.from = Tab6DateTime1->date();
    f.stocks.to = Tab6DateTime2->date();
    f.stocks.movimiento = StocksFilter::Movimiento(qMax(0, Tab6cmbMovimientos->currentIndex()));
    f.stocks.scope = scope(Tab6Opciones, Tab6CmbArts, Tab6CmbFam);

    f.ventas.from = Tab7DateTime1->date();
    f.ventas.to = Tab7DateTime2->date();
    // Only index 1, "Estadística de ventas", asks for statistics; index 0 or -1 gives detailed
    // sales.
    f.ventas.statistics = Tab7CmbFormato->currentIndex() == 1;
    f.ventas.scope = scope(Tab7Opciones, Tab7CmbArts, Tab7CmbFam);

    f.contador.from = Tab8DateTime1->date();
    f.contador.to = Tab8DateTime2->date();

    f.recargas.from = Tab9DateTime1->date();
    f.recargas.to = Tab9DateTime2->date();
    f.recargas.statistics = Tab9CmbFormato->currentIndex() == 1;
    f.recargas.voucher = RecargasFilter::Voucher(qMax(0, Tab9Opciones->itemIndex()));
    if (f.recargas.voucher != RecargasFilter::Todos) {
        const int v = int(f.recargas.voucher) - 1;
        QComboBox *boxes[] = {Tab9aCmbArts, Tab9bCmbArts, Tab9cCmbArts};
        const QList<Voucher> *lists[] = {&lists_.bonos, &lists_.recargas, &lists_.copias};
        const int i = boxes[v]->currentData().isValid() ? boxes[v]->currentData().toInt() : -1;
        if (i >= 0 && i < lists[v]->size()) {
            f.recargas.code = lists[v]->at(i).code;
            f.recargas.description = lists[v]->at(i).description;
        }
    }

    f.estClientes.from = Tab11DateTime1->date();
    f.estClientes.to = Tab11DateTime2->date();
    // Only index 1, "Copias utilizadas", sets copies.
    f.estClientes.copies = Tab11Opciones->itemIndex() == 1;
    f.estPuestos.from = Tab12DateTime1->date();
    f.estPuestos.to = Tab12DateTime2->date();
    return f;
}

} // namespace orv::reports
