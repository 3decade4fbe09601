/*
 * Builds the articles window: a toolbar with the article and family actions, a family filter
 * combo, the paged article grid backed by ModeloArticulos, and a record box with navigators and
 * the list's count. Every database call runs through ejecutar, which turns a std::exception into
 * an error message instead of letting it leave the slot. recargar is the common path after any
 * change: it reopens the model with the family filter and the chosen order, then lands on an
 * article id through filaDe and irARegistro, which also refreshes the record box. The families
 * window is built on the fly and reloads the combo and the grid when it closes.
 */
#include "pos/articles/ui/TFrmItems.h"
#include "pos/articles/ui/ArticulosUi.h"
#include <QAction>
#include "platform/TextoSinControles.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "pos/articles/Imagenes.h"
#include "pos/articles/ModeloArticulos.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"

namespace orv {

using namespace articulos_ui;

TFrmItems::TFrmItems(ArticulosStore &store, std::function<bool(int)> tienePermiso,
                     std::function<bool(const QString &)> columnaOperador, QWidget *parent)
    : QDialog(parent), store_(store), tienePermiso_(std::move(tienePermiso)), columna_(std::move(columnaOperador)),
      lenguaje_(QStringLiteral("FrmItems"))
{
    setObjectName(QStringLiteral("FrmItems"));
    setWindowTitle(QStringLiteral("Artículos"));
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Each entry names a button, its default text and the slot its click calls; the text is read
    // as UTF-8 for the accents.
    const struct { const char *name, *text; void (TFrmItems::*slot)(); } botones[] = {
        {"BtnAdd", "Añadir", &TFrmItems::BtnAddClick},           {"BtnMod", "Modificar", &TFrmItems::BtnModClick},
        {"BtnDel", "Eliminar", &TFrmItems::BtnDelClick},         {"BtnSearch", "Buscar", &TFrmItems::BtnSearchClick},
        {"BtnFamilias", "Familias", &TFrmItems::BtnFamiliasClick},
    };
    for (const auto &b : botones) {
        auto *w = boton(this, b.name, QString::fromUtf8(b.text));
        connect(w, &QPushButton::clicked, this, b.slot);
        bar->addWidget(w);
    }
    auto *labels = boton(this, "BtnLabels", QStringLiteral("Etiquetas"));
    connect(labels, &QPushButton::clicked, this, [this] {
        // Labels are asked for only when the rights check passes, with the selected family id, 0
        // meaning every family.
        if (tienePermiso_(4))
            emit etiquetas(familiaFiltro());
    });
    bar->addWidget(labels);
    bar->addStretch();
    cmbFamilia = new QComboBox(this);
    cmbFamilia->setObjectName(QStringLiteral("cmbFamilia"));
    cmbFamilia->setMinimumWidth(180);
    bar->addWidget(cmbFamilia);
    v->addLayout(bar);
    v->addWidget(crearRejilla(), 1);
    auto *abajo = new QHBoxLayout;
    abajo->addLayout(crearRegistros());
    abajo->addStretch();
    const struct { const char *name, *text; void (TFrmItems::*slot)(); } bloque[] = {
        {"BtnEditarTasas", "Editar Impuestos", &TFrmItems::BtnEditarTasasClick},
        {"BtnEditarFamilias", "Editar Familia", &TFrmItems::BtnEditarFamiliasClick},
        {"BtnEditarStocks", "Editar Stocks", &TFrmItems::BtnEditarStocksClick},
    };
    for (const auto &b : bloque) {
        auto *w = boton(this, b.name, QString::fromUtf8(b.text));
        connect(w, &QPushButton::clicked, this, b.slot);
        abajo->addWidget(w);
    }
    auto *ok = boton(this, "BtnOK", QStringLiteral("&Aceptar"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    abajo->addWidget(ok);
    v->addLayout(abajo);
    // Tool buttons, as on a tool bar: Enter in the grid or the record box clicks none of them.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // The language file's texts are applied once every control exists with its object name.
    lenguaje_.apply(this);
    resize(900, 560);
    // Families are loaded before the first read, so familiaFiltro already sees a filled combo; the
    // combo's change signal is connected only after that load.
    ejecutar([this] { CargarFamilias(); });
    connect(cmbFamilia, &QComboBox::currentIndexChanged, this, [this] { ejecutar([this] { recargar(); }); });
    ejecutar([this] { recargar(); });
}

// The articles, sorted by the column whose title was clicked.
QTableView *TFrmItems::crearRejilla()
{
    DBGrid_articulos = new QTableView(this);
    DBGrid_articulos->setObjectName(QStringLiteral("DBGrid_articulos"));
    modelo_ = new ModeloArticulos(this);
    DBGrid_articulos->setModel(modelo_);
    DBGrid_articulos->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_articulos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid_articulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_articulos->setTabKeyNavigation(false);   // Tab goes on to the next control; arrows move in the list
    DBGrid_articulos->setAlternatingRowColors(true);
    DBGrid_articulos->verticalHeader()->setVisible(false);
    DBGrid_articulos->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid_articulos->verticalHeader()->setDefaultSectionSize(DBGrid_articulos->fontMetrics().height() + 6);
    DBGrid_articulos->horizontalHeader()->setStretchLastSection(true);
    DBGrid_articulos->horizontalHeader()->setSectionsClickable(true);
    DBGrid_articulos->horizontalHeader()->setSortIndicatorShown(true);
    // Sorted on the code upward at start; a title click sorts by its column, upward when the
    // marker points up and downward when it points down (the model asks the database for that
    // order). Qt draws DescendingOrder as the marker pointing up, hence the inversion; a column
    // clicked for the first time starts upward (the model's initial sort order).
    DBGrid_articulos->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    connect(DBGrid_articulos->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int col, Qt::SortOrder o) {
        // The current article is taken before the order changes, so the reload can return to it at
        // its new row.
        const std::optional<ArticuloTPV> a = actual();
        // The clicked section is kept within 0 to 4: a click on section 5 sorts as section 4.
        modelo_->setOrden({qBound(0, col, 4), o == Qt::AscendingOrder});
        ejecutar([&] { recargar(a ? a->id : 0); });
    });
    // Only the first four widths are set; the last column stretches to fill the grid.
    const struct { int col, ancho; } anchos[] = {{0, 150}, {1, 260}, {2, 130}, {3, 110}};
    for (const auto &x : anchos)
        DBGrid_articulos->setColumnWidth(x.col, x.ancho);
    connect(DBGrid_articulos, &QTableView::doubleClicked, this, &TFrmItems::BtnModClick);
    connect(DBGrid_articulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFrmItems::registroCambiado);
    return DBGrid_articulos;
}

// The navigators, the record box and its "of N" sit together as one control.
QHBoxLayout *TFrmItems::crearRegistros()
{
    // The record navigators around the record number and count.
    auto navegador = [this](const char *name, QStyle::StandardPixmap p1, const char *n1, const char *h1,
                            QStyle::StandardPixmap p2, const char *n2, const char *h2, std::function<int(int, int)> destino1,
                            std::function<int(int, int)> destino2) {
        // Builds one pair of tool buttons; each destino takes the current record number (0 when no
        // row is current) and the count, and returns the record to go to.
        auto *w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        const struct { QStyle::StandardPixmap p; const char *n, *hint; std::function<int(int, int)> destino; } bs[] = {
            {p1, n1, h1, destino1}, {p2, n2, h2, destino2}};
        for (const auto &b : bs) {
            auto *t = new QToolButton(w);
            t->setObjectName(QString::fromLatin1(b.n));
            t->setIcon(style()->standardIcon(b.p));
            t->setToolTip(QString::fromUtf8(b.hint));
            t->setAutoRaise(true);
            connect(t, &QToolButton::clicked, this, [this, d = b.destino] {
                // irARegistro clamps the result, so Prior on record 1 asks for 0 and stays on 1,
                // and Next on the last record stays there.
                irARegistro(d(DBGrid_articulos->currentIndex().row() + 1, modelo_->rowCount()));
            });
            h->addWidget(t);
        }
        return w;
    };
    auto *registros = new QHBoxLayout;
    registros->setSpacing(4);
    registros->addWidget(navegador("DBBackward", QStyle::SP_MediaSkipBackward, "BtnFirst", "Primer artículo",
                               QStyle::SP_MediaSeekBackward, "BtnPrior", "Artículo anterior",
                               [](int, int) { return 1; }, [](int n, int) { return n - 1; }));
    Edit_records = new QLineEdit(this);
    Edit_records->setObjectName(QStringLiteral("Edit_records"));
    // At most nine digits, so toInt cannot overflow: 999999999 fits in an int.
    Edit_records->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), Edit_records));
    Edit_records->setAlignment(Qt::AlignRight);
    Edit_records->setFixedWidth(80);
    // The filter catches Enter here before the dialog can treat it as a default-button press.
    Edit_records->installEventFilter(this);
    registros->addWidget(Edit_records);
    Panel_records = new QLabel(this);
    Panel_records->setObjectName(QStringLiteral("Panel_records"));
    Panel_records->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);   // as wide as its text
    registros->addWidget(Panel_records);
    registros->addWidget(navegador("DBForward", QStyle::SP_MediaSeekForward, "BtnNext", "Siguiente artículo",
                               QStyle::SP_MediaSkipForward, "BtnLast", "Último artículo",
                               [](int n, int) { return n + 1; }, [](int, int total) { return total; }));
    return registros;
}

bool TFrmItems::eventFilter(QObject *o, QEvent *e)
{
    // Enter in the record box moves to that record and goes no further (not to a default button).
    if (o == Edit_records && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // An empty box on Enter just shows the current record number again.
            if (Edit_records->text().isEmpty())
                registroCambiado();
            else
                irARegistro(Edit_records->text().toInt());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

bool TFrmItems::ejecutar(const std::function<void()> &f)
{
    // A std::exception from f is shown through mensajeError and false is returned; true means f
    // ran to the end.
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        MessageBox::error(this, mensajeError(e), t(lenguaje_, "Atencion", "Atención"));
    }
    return false;
}

void TFrmItems::setLanguage(int n)
{
    lenguaje_.setLanguage(n);
    lenguaje_.apply(this);
    // The titles follow the order of the model's default columns; only the header changes, and the
    // loaded rows stay.
    modelo_->setTitulos({t(lenguaje_, "Col0", "Referencia"), t(lenguaje_, "Col1", "Artículo"), t(lenguaje_, "ColDes", "Descripción"),
                         t(lenguaje_, "Col2", "Precio"), t(lenguaje_, "ColStock", "Stock actual")});
    // The combo's signals are blocked while its "all" entry is renamed, so no reload runs.
    const QSignalBlocker b(cmbFamilia);
    cmbFamilia->setItemText(0, t(lenguaje_, "all", "Todas"));
    // Redraws "of N" in the new language.
    mostrarTotal();
}

void TFrmItems::CargarFamilias()
{
    // The family selected before is restored after the refill; if it is gone, findData gives -1
    // and qMax falls back to entry 0, all families.
    const int antes = familiaFiltro();
    const QSignalBlocker b(cmbFamilia);
    familias_ = store_.familias();
    cmbFamilia->clear();
    cmbFamilia->addItem(t(lenguaje_, "all", "Todas"), 0);
    for (const FamiliaTPV &f : familias_)
        cmbFamilia->addItem(f.familia, f.id);
    cmbFamilia->setCurrentIndex(qMax(0, cmbFamilia->findData(antes)));
}

int TFrmItems::familiaFiltro() const
{
    // Entry 0 carries 0 for all families; an empty combo also gives 0, since an invalid variant
    // converts to 0.
    return cmbFamilia->currentData().toInt();
}

void TFrmItems::recargar(int idArticulo)
{
    // Reopening resets the model, which clears the current row, so it is set again below.
    modelo_->abrir(&store_, familiaFiltro());
    // An id of 0, or one the filter does not list, lands on record 1.
    const int fila = idArticulo > 0 ? modelo_->filaDe(idArticulo) : -1;
    irARegistro(fila >= 0 ? fila + 1 : 1);
    mostrarTotal();
}

void TFrmItems::mostrarTotal()
{
    Panel_records->setText(t(lenguaje_, "RegistrosDe", "de") + QLatin1Char(' ') + QString::number(modelo_->rowCount()));
}

void TFrmItems::irARegistro(int n)
{
    const int total = modelo_->rowCount();
    // With an empty list no row can be current, so only the record box is refreshed.
    if (total == 0) {
        registroCambiado();
        return;
    }
    // Record numbers start at 1 and are clamped to the list: 0 goes to row 0, and 999 in a list of
    // 50 goes to row 49.
    const QModelIndex i = modelo_->index(qBound(1, n, total) - 1, 0);
    DBGrid_articulos->setCurrentIndex(i);   // selects its row and scrolls to it
    DBGrid_articulos->scrollTo(i);
    registroCambiado();
}

void TFrmItems::registroCambiado()
{
    const QModelIndex i = DBGrid_articulos->currentIndex();
    // Shows the 1-based number of the current row, or nothing when no row is current.
    Edit_records->setText(i.isValid() ? QString::number(i.row() + 1) : QString());
}

std::optional<ArticuloTPV> TFrmItems::actual() const
{
    const QModelIndex i = DBGrid_articulos->currentIndex();
    return i.isValid() ? modelo_->fila(i.row()) : std::nullopt;
}

QList<int> TFrmItems::seleccionados() const
{
    // Rows whose page could not be read give no article and are skipped.
    QList<int> ids;
    for (const QModelIndex &i : DBGrid_articulos->selectionModel()->selectedRows())
        if (const auto a = modelo_->fila(i.row()))
            ids << a->id;
    return ids;
}

void TFrmItems::BtnAddClick()
{
    if (!tienePermiso_(6))
        return;
    // The two operator column checks decide whether the dialog lets the tax and the stock be
    // edited.
    Tfrmnart d(store_, lenguaje_, nullptr, columna_(QStringLiteral("EDITTAX")), columna_(QStringLiteral("EDITSTOCKS")), this);
    if (d.exec() != QDialog::Accepted)
        return;
    // The value anadir returns goes to recargar as the article id, so the grid lands on the new
    // article.
    ejecutar([&] { recargar(store_.anadir(d.articulo())); });
}

void TFrmItems::BtnModClick()
{
    const std::optional<ArticuloTPV> a = actual();
    if (!a || !tienePermiso_(6))
        return;
    // This copy outlives the dialog, which gets a pointer to it, and it keeps the stock as it was
    // when editing began, for modificar.
    const ArticuloTPV antes = *a;
    Tfrmnart d(store_, lenguaje_, &antes, columna_(QStringLiteral("EDITTAX")), columna_(QStringLiteral("EDITSTOCKS")), this);
    if (d.exec() != QDialog::Accepted)
        return;
    ejecutar([&] {
        store_.modificar(d.articulo(), antes.stock);
        recargar(antes.id);
    });
}

void TFrmItems::BtnDelClick()
{
    // The local name hides the method, hence this->actual().
    const std::optional<ArticuloTPV> actual = this->actual();
    if (!actual || !tienePermiso_(6))
        return;
    // Copied so the confirmation and the delete use the same article.
    const ArticuloTPV a = *actual;
    if (!MessageBox::confirm(this, t(lenguaje_, "MensajeBorrar", "¿Desea eliminar el artículo") + QStringLiteral("\n\n") + a.codigo
                                       + u'\n' + a.articulo + QStringLiteral(" ?"),
                             t(lenguaje_, "Atencion", "Atención")))
        return;
    ejecutar([&] {
        store_.borrar(a.id);
        // No id is passed: after a delete the grid goes back to record 1.
        recargar();
    });
}

void TFrmItems::BtnSearchClick()
{
    TFrmbusqart d(store_, lenguaje_, this);
    if (d.exec() != QDialog::Accepted)
        return;
    // Stays on the chosen article when the family filter lists it.
    if (const auto a = d.elegido())
        ejecutar([&] {
            // No reload: the chosen article is looked for in the list as it is, and the grid stays
            // put when the filter excludes it.
            const int fila = modelo_->filaDe(a->id);
            if (fila >= 0)
                irARegistro(fila + 1);
        });
}

void TFrmItems::BtnFamiliasClick()
{
    if (!tienePermiso_(5))
        return;
    QDialog d(this);
    d.setObjectName(QStringLiteral("FrmFamilias"));
    d.setWindowTitle(QStringLiteral("Familias de artículos"));
    const Translator trf = propio("FrmFamilias", lenguaje_);
    auto *v = new QVBoxLayout(&d);
    auto *lista = new QTableWidget(0, 1, &d);
    lista->setObjectName(QStringLiteral("DBGrid1"));
    lista->setHorizontalHeaderLabels({t(lenguaje_, "Titulo", "Familia")});
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->verticalHeader()->setVisible(false);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setTabKeyNavigation(false);   // Tab goes on to the next control; arrows move in the list
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(lista);
    // fams mirrors the list row for row; every action checks its row against it before use.
    QList<FamiliaTPV> fams;
    auto llenar = [&] {
        ejecutar([&] {
            fams = store_.familias();
            // Clearing to 0 rows first drops the old items before the new count is set.
            lista->setRowCount(0);
            lista->setRowCount(int(fams.size()));
            for (int i = 0; i < fams.size(); ++i)
                lista->setItem(i, 0, new QTableWidgetItem(fams.at(i).familia));
        });
    };
    auto *h = new QHBoxLayout;
    auto *add = boton(&d, "BtnAdd", QStringLiteral("Añadir"));
    auto *mod = boton(&d, "BtnMod", QStringLiteral("Modificar"));
    auto *del = boton(&d, "BtnDel", QStringLiteral("Eliminar"));
    auto *cerrar = boton(&d, "BtnClose", QStringLiteral("&Cerrar"));
    for (auto *b : {add, mod, del, cerrar})
        h->addWidget(b);
    v->addLayout(h);
    trf.apply(&d);   // before the keys' actions copy the buttons' texts
    connect(add, &QPushButton::clicked, &d, [&] {
        TFrmnfamilia f(lenguaje_, FamiliaTPV{}, &d);
        if (f.exec() == QDialog::Accepted)
            ejecutar([&] { store_.anadirFamilia(f.nombre(), f.RutaImagen); });
        // The list is refilled after the dialog closes, whether it was accepted or not.
        llenar();
    });
    auto modificar = [&] {
        const int r = lista->currentRow();
        if (r < 0 || r >= fams.size())
            return;
        TFrmnfamilia f(lenguaje_, fams.at(r), &d);
        if (f.exec() == QDialog::Accepted)
            ejecutar([&] { store_.modificarFamilia(fams.at(r).id, f.nombre(), f.RutaImagen); });
        llenar();
    };
    connect(mod, &QPushButton::clicked, &d, modificar);
    connect(lista, &QTableWidget::cellDoubleClicked, &d, modificar);
    // The same actions on Ctrl+A, Ctrl+M and Ctrl+E, and in the list's menu.
    lista->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (auto [b, tecla] : {std::pair{add, Qt::CTRL | Qt::Key_A}, std::pair{mod, Qt::CTRL | Qt::Key_M},
                            std::pair{del, Qt::CTRL | Qt::Key_E}}) {
        // Each action copies its button's text and clicks the button, so the key, the menu entry
        // and the button all run the same code.
        auto *a = new QAction(b->text(), &d);
        a->setShortcut(QKeySequence(tecla));
        // Window context: the keys work anywhere in the family dialog, not only in the list.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, b, &QPushButton::click);
        d.addAction(a);
        lista->addAction(a);
    }
    connect(del, &QPushButton::clicked, &d, [&] {
        const int r = lista->currentRow();
        if (r < 0 || r >= fams.size())
            return;
        // The family's trimmed name heads the question, asked in the families window's own
        // language.
        if (MessageBox::confirm(&d, fams.at(r).familia.trimmed() + QStringLiteral("\n\n")
                                        + t(trf, "MensajeBorrar", "¿Desea eliminar el registro?"),
                                t(trf, "Atencion", "Atención")))
            ejecutar([&] { store_.borrarFamilia(fams.at(r).id); });
        llenar();
    });
    connect(cerrar, &QPushButton::clicked, &d, &QDialog::accept);
    llenar();
    d.resize(360, 420);
    d.exec();
    // Families may have changed, so the combo is refilled, keeping its selection when it still
    // exists, and the grid is read again.
    ejecutar([this] {
        CargarFamilias();
        recargar();
    });
}

} // namespace orv
