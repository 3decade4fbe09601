/*
 * A search dialog for picking one article. The field combo (reference, barcode, article), the
 * match mode (starts with, contains) and the filter text make up a store query, and
 * ModeloArticulos pages its rows into the grid. Any change to the text or to either combo runs
 * filtrar again, which reopens the model and selects the first row. Arrow and page keys typed in
 * the filter are passed on to the grid, so focus stays in the edit. OK, Enter and double-click
 * close the dialog only when elegido() finds a current row.
 */
#include "pos/articles/ui/TFrmItems.h"
#include "pos/articles/ui/ArticulosUi.h"
#include <QPushButton>
#include <QLabel>
#include "platform/TextoSinControles.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "pos/articles/Imagenes.h"
#include "pos/articles/ModeloArticulos.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"

namespace orv {

using namespace articulos_ui;

TFrmbusqart::TFrmbusqart(ArticulosStore &store, const Translator &tr, QWidget *parent)
    : QDialog(parent), store_(store), tr_(propio("FrmBusqart", tr))
{
    setObjectName(QStringLiteral("FrmBusqart"));
    setWindowTitle(QStringLiteral("Buscar artículo"));
    auto *v = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    // The combo's index goes straight into Filtro::campo, so the item order must stay reference,
    // barcode, article (0, 1, 2).
    cmb_1 = new QComboBox(this);
    cmb_1->setObjectName(QStringLiteral("cmb_1"));
    cmb_1->addItems({QStringLiteral("Referencia"), QStringLiteral("BarCode"), QStringLiteral("Artículo")});
    cmb_2 = new QComboBox(this);
    cmb_2->setObjectName(QStringLiteral("cmb_2"));
    // filtrar reads index 1 as "contains" and any other index as "starts with".
    cmb_2->addItems({QStringLiteral("Empieza por"), QStringLiteral("Contiene")});
    Editfiltro = new QLineEdit(this);
    Editfiltro->setObjectName(QStringLiteral("Editfiltro"));
    h->addWidget(cmb_1);
    h->addWidget(cmb_2);
    h->addWidget(Editfiltro, 1);
    v->addLayout(h);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    modelo_ = new ModeloArticulos(this);
    // The translation keys do not follow display order: Col3 titles the second column and Col1 the
    // third.
    modelo_->setColumnas({0, 5, 1, 3}, {t(tr_, "Col0", "Referencia"), t(tr_, "Col3", "Código de barras"),
                                        t(tr_, "Col1", "Artículo"), t(tr_, "Col2", "Precio")});
    grid_->setModel(modelo_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Together with the event filter installed below, this keeps keyboard work in the filter edit
    // while the grid still moves its current row.
    grid_->setTabKeyNavigation(false);   // Tab goes on to the next control; arrows move in the list
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 140);
    grid_->setColumnWidth(1, 140);
    grid_->setColumnWidth(2, 220);
    v->addWidget(grid_);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bb->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    bb->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
    v->addWidget(bb);
    // With no current row, OK does nothing and the dialog stays open.
    connect(bb, &QDialogButtonBox::accepted, this, [this] {
        if (elegido())
            accept();
    });
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (elegido())
            accept();
    });
    // Every keystroke runs a new query; the model reads only the pages it shows, so the list can
    // stay large.
    connect(Editfiltro, &QLineEdit::textChanged, this, &TFrmbusqart::filtrar);
    connect(cmb_1, &QComboBox::currentIndexChanged, this, &TFrmbusqart::filtrar);
    connect(cmb_2, &QComboBox::currentIndexChanged, this, &TFrmbusqart::filtrar);
    resize(640, 420);
    tr_.apply(this);
    // The first fill uses empty text, so the list opens on every article in search order.
    filtrar();
    // The operator types the filter at once; Up/Down walk the list from there and Enter takes
    // the chosen row (the OK button is the default).
    bb->button(QDialogButtonBox::Ok)->setDefault(true);
    Editfiltro->installEventFilter(this);
    Editfiltro->setFocus();
}

// Up, Down, PageUp and PageDown typed in the filter go to the grid and are consumed, so the cursor
// in the edit does not move. All other keys, Enter among them, fall through, and Enter reaches the
// default OK button.
bool TFrmbusqart::eventFilter(QObject *o, QEvent *e)
{
    if (o == Editfiltro && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
            // The grid moves its current index, which is the row elegido() reads.
            QCoreApplication::sendEvent(grid_, e);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmbusqart::filtrar()
{
    // The database filters and sorts; the grid reads the pages it shows (100,000 articles open
    // at once).
    ArticulosStore::Filtro f;
    f.campo = cmb_1->currentIndex();
    f.contiene = cmb_2->currentIndex() == 1;
    f.texto = Editfiltro->text();
    // The sort column follows the search field, so with "starts with" the matches come out in the
    // order the operator is typing.
    modelo_->setOrden({ArticulosStore::ordenBusqueda(f.campo), false});
    try {
        modelo_->abrir(&store_, f);
    } catch (const std::exception &e) {
        // After a failed query the model is reopened with no store, giving an empty list instead
        // of stale rows, and then the error is shown.
        modelo_->abrir(nullptr, {});
        MessageBox::error(this, mensajeError(e));
    }
    // The top match is selected, so pressing Enter at once takes it.
    if (modelo_->rowCount() > 0)
        grid_->selectRow(0);
}

// Returns nullopt when the grid has no current index; otherwise it returns whatever the model
// gives for that row.
std::optional<ArticuloTPV> TFrmbusqart::elegido() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? modelo_->fila(i.row()) : std::nullopt;
}

} // namespace orv
