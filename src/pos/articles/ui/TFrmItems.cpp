#include "pos/articles/ui/TFrmItems.h"
#include <QAction>
#include "platform/TextoSinControles.h"
#include <QButtonGroup>
#include <cmath>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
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

namespace {

QString t(const Translator &tr, const char *key, const char *def)
{
    return tr.str(QString::fromLatin1(key), QString::fromUtf8(def));
}

// A window's own language file, in the language of the window that opens it.
Translator propio(const char *formName, const Translator &padre)
{
    Translator tr(QString::fromLatin1(formName));
    tr.setLanguage(padre.language());
    return tr;
}

QPushButton *boton(QWidget *p, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, p);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Reads a number typed with "." or the locale's separator.
std::optional<double> numero(const QString &texto)
{
    QString s = texto.trimmed();
    bool ok = false;
    double v = QLocale().toDouble(s, &ok);
    if (!ok) {
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        v = QLocale::c().toDouble(s, &ok);
    }
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The picture box of the article and family dialogs: the picture, or a short note when the
// stored file cannot be shown (its path is kept until the operator changes or clears it).
void mostrarImagen(QLabel *img, const QString &ruta, const Translator &tr)
{
    const QPixmap p = imagenes::cargar(ruta, QSize(96, 96));
    img->setPixmap(p);
    if (p.isNull())
        img->setText(ruta.trimmed().isEmpty() ? QString() : t(tr, "SinImagen", "(sin imagen)"));
    img->setToolTip(imagenes::archivo(ruta));
}

// "Añadir" and "Cambiar": a picture file chosen in the programs' folder. A file that is not a
// picture is refused with a message, and the picture shown stays as it was.
std::function<QString()> &selectorPruebas()
{
    static std::function<QString()> f;
    return f;
}

std::optional<QString> elegirImagen(QWidget *parent, const Translator &tr)
{
    const QString file = selectorPruebas() ? selectorPruebas()()
                                           : QFileDialog::getOpenFileName(parent, QString(), ProgramPaths::home(),
                                                                          t(tr, "FiltroImagenes", "Imágenes") + QStringLiteral(" (*.bmp *.png *.jpg *.jpeg);;* (*)"));
    if (file.isEmpty())
        return std::nullopt;
    const QString porque = imagenes::motivo(file);
    if (!porque.isEmpty()) {
        MessageBox::info(parent, t(tr, "ImagenNoValida", "No se puede cargar la imagen") + QStringLiteral(":\n")
                                     + QDir::toNativeSeparators(file) + QStringLiteral("\n\n") + porque,
                         t(tr, "Atencion", "Atención"));
        return std::nullopt;
    }
    return file;
}

// The picture row of both dialogs: the picture and "Añadir", "Cambiar", "Borrar".
QLabel *filaImagen(QDialog *d, QFormLayout *f, const Translator &tr, QString *ruta)
{
    auto *img = new QLabel(d);
    img->setObjectName(QStringLiteral("Img"));
    img->setFixedSize(100, 100);
    img->setAlignment(Qt::AlignCenter);
    img->setFrameShape(QFrame::StyledPanel);
    auto *h = new QHBoxLayout;
    auto *add = boton(d, "BtnImgAdd", QStringLiteral("Añadir"));
    auto *chg = boton(d, "BtnImgChange", QStringLiteral("Cambiar"));
    auto *del = boton(d, "BtnImgDel", QStringLiteral("Borrar"));
    auto *botones = new QVBoxLayout;
    for (QPushButton *b : {add, chg, del})
        botones->addWidget(b);
    botones->addStretch();
    h->addWidget(img);
    h->addLayout(botones);
    h->addStretch();
    f->addRow(namedLabel(d, "LblImagen", QStringLiteral("Imagen")), h);
    auto elegir = [d, img, ruta, &tr] {
        if (const auto file = elegirImagen(d, tr)) {
            *ruta = *file;
            mostrarImagen(img, *ruta, tr);
        }
    };
    QObject::connect(add, &QPushButton::clicked, d, elegir);
    QObject::connect(chg, &QPushButton::clicked, d, elegir);
    QObject::connect(del, &QPushButton::clicked, d, [img, ruta, &tr] {
        ruta->clear();
        mostrarImagen(img, *ruta, tr);
    });
    mostrarImagen(img, *ruta, tr);
    return img;
}

} // namespace

// ---------------------------------------------------------------------------------------------
Tfrmnart::Tfrmnart(ArticulosStore &store, const Translator &tr, const ArticuloTPV *existente, bool puedeTasa,
                   bool puedeStock, QWidget *parent)
    : QDialog(parent), store_(store), tr_(propio("Frmnart", tr)), nuevo_(existente == nullptr)
{
    setObjectName(QStringLiteral("Frmnart"));
    setWindowTitle(QStringLiteral("Artículo"));
    if (existente)
        a_ = *existente;
    auto *f = new QFormLayout(this);
    auto edit = [&](const char *name, int max, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        if (max > 0) {
            e->setMaxLength(max);
            rechazarControles(e);
        }
        return e;
    };
    EditCodigo = edit("EditCodigo", 20, a_.codigo);
    EditArticulo = edit("EditArticulo", 16, a_.articulo);
    EditDes = edit("EditDes", 10, a_.des);
    EditBarCode = edit("EditBarCode", 20, a_.barCode);
    DBPrecio = edit("DBPrecio", 0, a_.precio.toEditString());
    DBStock = edit("DBStock", 0, QLocale().toString(a_.stock));
    for (QLineEdit *e : {EditCodigo, EditArticulo, EditBarCode})
        e->setEnabled(nuevo_);
    DBStock->setEnabled(puedeStock);
    DBLookupComboTax = new QComboBox(this);
    DBLookupComboTax->setObjectName(QStringLiteral("DBLookupComboTax"));
    DBLookupComboFam = new QComboBox(this);
    DBLookupComboFam->setObjectName(QStringLiteral("DBLookupComboFam"));
    tasas_ = store.tasas();
    familias_ = store.familias();
    DBLookupComboTax->addItem(QString(), 0);
    for (const TasaTPV &x : tasas_)
        DBLookupComboTax->addItem(x.nombre, x.id);
    DBLookupComboFam->addItem(QString(), 0);
    for (const FamiliaTPV &x : familias_)
        DBLookupComboFam->addItem(x.familia, x.id);
    DBLookupComboTax->setCurrentIndex(qMax(0, DBLookupComboTax->findData(a_.idTax)));
    DBLookupComboFam->setCurrentIndex(qMax(0, DBLookupComboFam->findData(a_.idFam)));
    DBLookupComboTax->setEnabled(puedeTasa);
    f->addRow(namedLabel(this, "LblCodigo", QStringLiteral("Referencia")), EditCodigo);
    f->addRow(namedLabel(this, "LblArticulo", QStringLiteral("Descripción")), EditArticulo);
    f->addRow(namedLabel(this, "LblDes", QStringLiteral("Descripción corta")), EditDes);
    f->addRow(namedLabel(this, "LblBarCode", QStringLiteral("Código de barras")), EditBarCode);
    f->addRow(namedLabel(this, "LblPrecio", QStringLiteral("Precio Final")), DBPrecio);
    f->addRow(namedLabel(this, "LblStock", QStringLiteral("Stock")), DBStock);
    f->addRow(namedLabel(this, "LblTax", QStringLiteral("Impuesto")), DBLookupComboTax);
    f->addRow(namedLabel(this, "LblFam", QStringLiteral("Familia")), DBLookupComboFam);
    Img = filaImagen(this, f, tr_, &a_.img);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bb->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    f->addRow(bb);
    connect(bb, &QDialogButtonBox::accepted, this, &Tfrmnart::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    tr_.apply(this);
}

void Tfrmnart::accept()
{
    const QString atencion = t(tr_, "Atencion", "Atención");
    const struct { QLineEdit *e; const char *key; const char *def; } requeridos[] = {
        {EditCodigo, "IntroducirCodigo", "Introduzca la referencia."},
        {EditArticulo, "IntroducirArticulo", "Introduzca la descripción."},
        {EditDes, "IntroducirDes", "Introduzca la descripción corta."},
    };
    for (const auto &r : requeridos)
        if (r.e->text().trimmed().isEmpty()) {
            MessageBox::info(this, t(tr_, r.key, r.def), atencion);
            r.e->setFocus();
            return;
        }
    const Money::Input precio = Money::parseBounded(DBPrecio->text());
    if (!precio.ok()) {
        MessageBox::info(this, precio.error == Money::InputError::OutOfRange
                                   ? Money::inputErrorText(precio.error, Money::typedLimit(),
                                                           [this](const QString &k, const QString &d) { return tr_.str(k, d); })
                                   : t(tr_, "PrecioNoValido", "El precio no es válido."),
                         atencion);
        DBPrecio->setFocus();
        return;
    }
    const auto stock = numero(DBStock->text());
    if (!stock || std::fabs(*stock) > 1e9) {
        MessageBox::info(this, t(tr_, "CantidadNoValida", "La cantidad no es válida."), atencion);
        DBStock->setFocus();
        return;
    }
    // An existing article's code, name and barcode are not editable: they keep what is stored,
    // never what the edits' limits showed of it.
    if (nuevo_) {
        a_.codigo = EditCodigo->text().trimmed();
        a_.articulo = EditArticulo->text().trimmed();
        a_.barCode = EditBarCode->text().trimmed();
    }
    if (EditDes->isModified() || nuevo_)
        a_.des = EditDes->text().trimmed();
    a_.precio = *precio.value;
    a_.stock = *stock;
    a_.idTax = DBLookupComboTax->currentData().toInt();
    a_.idFam = DBLookupComboFam->currentData().toInt();
    if (nuevo_) {
        try {
            const ArticulosStore::Duplicado d = store_.duplicado(a_);
            const struct { ArticulosStore::Duplicado d; QLineEdit *e; const char *key; const char *def; } dups[] = {
                {ArticulosStore::Duplicado::Codigo, EditCodigo, "codigo", "Ya existe un artículo con esa referencia."},
                {ArticulosStore::Duplicado::Articulo, EditArticulo, "ArticuloExiste", "Ya existe un artículo con esa descripción."},
                {ArticulosStore::Duplicado::BarCode, EditBarCode, "barcode", "Ya existe un artículo con ese código de barras."},
            };
            for (const auto &x : dups)
                if (d == x.d) {
                    MessageBox::info(this, t(tr_, x.key, x.def), atencion);
                    x.e->setFocus();
                    return;
                }
        } catch (const std::exception &e) {
            MessageBox::error(this, mensajeError(e), atencion);
            return;
        }
    }
    QDialog::accept();
}

void setImageChooserForTests(std::function<QString()> f)
{
    selectorPruebas() = std::move(f);
}

// ---------------------------------------------------------------------------------------------
TFrmnfamilia::TFrmnfamilia(const Translator &tr, const FamiliaTPV &fam, QWidget *parent)
    : QDialog(parent), tr_(propio("Frmnfamilia", tr))
{
    setObjectName(QStringLiteral("Frmnfamilia"));
    setWindowTitle(QStringLiteral("Familia"));
    RutaImagen = fam.img;
    auto *f = new QFormLayout(this);
    Editdes = new QLineEdit(fam.familia, this);
    Editdes->setObjectName(QStringLiteral("Editdes"));
    Editdes->setMaxLength(50);
    rechazarControles(Editdes);
    Editdes->setMinimumWidth(260);
    f->addRow(namedLabel(this, "LblDes", QStringLiteral("Descripción:")), Editdes);
    Img = filaImagen(this, f, tr_, &RutaImagen);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bb->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    f->addRow(bb);
    connect(bb, &QDialogButtonBox::accepted, this, &TFrmnfamilia::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    tr_.apply(this);
}

QString TFrmnfamilia::nombre() const
{
    return Editdes->text().trimmed();
}

void TFrmnfamilia::accept()
{
    if (nombre().isEmpty()) {
        MessageBox::info(this, t(tr_, "nofamilia", "Introduzca la descripción de la familia."), t(tr_, "Atencion", "Atención"));
        Editdes->setFocus();
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
TFrmbusqart::TFrmbusqart(ArticulosStore &store, const Translator &tr, QWidget *parent)
    : QDialog(parent), store_(store), tr_(propio("FrmBusqart", tr))
{
    setObjectName(QStringLiteral("FrmBusqart"));
    setWindowTitle(QStringLiteral("Buscar artículo"));
    auto *v = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    cmb_1 = new QComboBox(this);
    cmb_1->setObjectName(QStringLiteral("cmb_1"));
    cmb_1->addItems({QStringLiteral("Referencia"), QStringLiteral("BarCode"), QStringLiteral("Artículo")});
    cmb_2 = new QComboBox(this);
    cmb_2->setObjectName(QStringLiteral("cmb_2"));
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
    modelo_->setColumnas({0, 5, 1, 3}, {t(tr_, "Col0", "Referencia"), t(tr_, "Col3", "Código de barras"),
                                        t(tr_, "Col1", "Artículo"), t(tr_, "Col2", "Precio")});
    grid_->setModel(modelo_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    connect(bb, &QDialogButtonBox::accepted, this, [this] {
        if (elegido())
            accept();
    });
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (elegido())
            accept();
    });
    connect(Editfiltro, &QLineEdit::textChanged, this, &TFrmbusqart::filtrar);
    connect(cmb_1, &QComboBox::currentIndexChanged, this, &TFrmbusqart::filtrar);
    connect(cmb_2, &QComboBox::currentIndexChanged, this, &TFrmbusqart::filtrar);
    resize(640, 420);
    tr_.apply(this);
    filtrar();
    // The operator types the filter at once; Up/Down walk the list from there and Enter takes
    // the chosen row (the OK button is the default).
    bb->button(QDialogButtonBox::Ok)->setDefault(true);
    Editfiltro->installEventFilter(this);
    Editfiltro->setFocus();
}

bool TFrmbusqart::eventFilter(QObject *o, QEvent *e)
{
    if (o == Editfiltro && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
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
    modelo_->setOrden({ArticulosStore::ordenBusqueda(f.campo), false});
    try {
        modelo_->abrir(&store_, f);
    } catch (const std::exception &e) {
        modelo_->abrir(nullptr, {});
        MessageBox::error(this, mensajeError(e));
    }
    if (modelo_->rowCount() > 0)
        grid_->selectRow(0);
}

std::optional<ArticuloTPV> TFrmbusqart::elegido() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? modelo_->fila(i.row()) : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
TFrmItems::TFrmItems(ArticulosStore &store, std::function<bool(int)> tienePermiso,
                     std::function<bool(const QString &)> columnaOperador, QWidget *parent)
    : QDialog(parent), store_(store), tienePermiso_(std::move(tienePermiso)), columna_(std::move(columnaOperador)),
      lenguaje_(QStringLiteral("FrmItems"))
{
    setObjectName(QStringLiteral("FrmItems"));
    setWindowTitle(QStringLiteral("Artículos"));
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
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
    DBGrid_articulos = new QTableView(this);
    DBGrid_articulos->setObjectName(QStringLiteral("DBGrid_articulos"));
    modelo_ = new ModeloArticulos(this);
    DBGrid_articulos->setModel(modelo_);
    DBGrid_articulos->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_articulos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid_articulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
        const std::optional<ArticuloTPV> a = actual();
        modelo_->setOrden({qBound(0, col, 4), o == Qt::AscendingOrder});
        ejecutar([&] { recargar(a ? a->id : 0); });
    });
    const struct { int col, ancho; } anchos[] = {{0, 150}, {1, 260}, {2, 130}, {3, 110}};
    for (const auto &x : anchos)
        DBGrid_articulos->setColumnWidth(x.col, x.ancho);
    connect(DBGrid_articulos, &QTableView::doubleClicked, this, &TFrmItems::BtnModClick);
    connect(DBGrid_articulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFrmItems::registroCambiado);
    v->addWidget(DBGrid_articulos, 1);
    auto *abajo = new QHBoxLayout;
    // The record navigators around the record number and count.
    auto navegador = [this](const char *name, QStyle::StandardPixmap p1, const char *n1, const char *h1,
                            QStyle::StandardPixmap p2, const char *n2, const char *h2, std::function<int(int, int)> destino1,
                            std::function<int(int, int)> destino2) {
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
                irARegistro(d(DBGrid_articulos->currentIndex().row() + 1, modelo_->rowCount()));
            });
            h->addWidget(t);
        }
        return w;
    };
    // The navigators, the record box and its "of N" sit together as one control.
    auto *registros = new QHBoxLayout;
    registros->setSpacing(4);
    abajo->addLayout(registros);
    registros->addWidget(navegador("DBBackward", QStyle::SP_MediaSkipBackward, "BtnFirst", "Primer artículo",
                               QStyle::SP_MediaSeekBackward, "BtnPrior", "Artículo anterior",
                               [](int, int) { return 1; }, [](int n, int) { return n - 1; }));
    Edit_records = new QLineEdit(this);
    Edit_records->setObjectName(QStringLiteral("Edit_records"));
    Edit_records->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), Edit_records));
    Edit_records->setAlignment(Qt::AlignRight);
    Edit_records->setFixedWidth(80);
    Edit_records->installEventFilter(this);
    registros->addWidget(Edit_records);
    Panel_records = new QLabel(this);
    Panel_records->setObjectName(QStringLiteral("Panel_records"));
    Panel_records->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);   // as wide as its text
    registros->addWidget(Panel_records);
    registros->addWidget(navegador("DBForward", QStyle::SP_MediaSeekForward, "BtnNext", "Siguiente artículo",
                               QStyle::SP_MediaSkipForward, "BtnLast", "Último artículo",
                               [](int n, int) { return n + 1; }, [](int, int total) { return total; }));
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
    lenguaje_.apply(this);
    resize(900, 560);
    ejecutar([this] { CargarFamilias(); });
    connect(cmbFamilia, &QComboBox::currentIndexChanged, this, [this] { ejecutar([this] { recargar(); }); });
    ejecutar([this] { recargar(); });
}

bool TFrmItems::eventFilter(QObject *o, QEvent *e)
{
    // Enter in the record box moves to that record and goes no further (not to a default button).
    if (o == Edit_records && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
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
    modelo_->setTitulos({t(lenguaje_, "Col0", "Referencia"), t(lenguaje_, "Col1", "Artículo"), t(lenguaje_, "ColDes", "Descripción"),
                         t(lenguaje_, "Col2", "Precio"), t(lenguaje_, "ColStock", "Stock actual")});
    const QSignalBlocker b(cmbFamilia);
    cmbFamilia->setItemText(0, t(lenguaje_, "all", "Todas"));
    mostrarTotal();
}

void TFrmItems::CargarFamilias()
{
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
    return cmbFamilia->currentData().toInt();
}

void TFrmItems::recargar(int idArticulo)
{
    modelo_->abrir(&store_, familiaFiltro());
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
    if (total == 0) {
        registroCambiado();
        return;
    }
    const QModelIndex i = modelo_->index(qBound(1, n, total) - 1, 0);
    DBGrid_articulos->setCurrentIndex(i);   // selects its row and scrolls to it
    DBGrid_articulos->scrollTo(i);
    registroCambiado();
}

void TFrmItems::registroCambiado()
{
    const QModelIndex i = DBGrid_articulos->currentIndex();
    Edit_records->setText(i.isValid() ? QString::number(i.row() + 1) : QString());
}

std::optional<ArticuloTPV> TFrmItems::actual() const
{
    const QModelIndex i = DBGrid_articulos->currentIndex();
    return i.isValid() ? modelo_->fila(i.row()) : std::nullopt;
}

QList<int> TFrmItems::seleccionados() const
{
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
    Tfrmnart d(store_, lenguaje_, nullptr, columna_(QStringLiteral("EDITTAX")), columna_(QStringLiteral("EDITSTOCKS")), this);
    if (d.exec() != QDialog::Accepted)
        return;
    ejecutar([&] { recargar(store_.anadir(d.articulo())); });
}

void TFrmItems::BtnModClick()
{
    const std::optional<ArticuloTPV> a = actual();
    if (!a || !tienePermiso_(6))
        return;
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
    const std::optional<ArticuloTPV> actual = this->actual();
    if (!actual || !tienePermiso_(6))
        return;
    const ArticuloTPV a = *actual;
    if (!MessageBox::confirm(this, t(lenguaje_, "MensajeBorrar", "¿Desea eliminar el artículo") + QStringLiteral("\n\n") + a.codigo
                                       + u'\n' + a.articulo + QStringLiteral(" ?"),
                             t(lenguaje_, "Atencion", "Atención")))
        return;
    ejecutar([&] {
        store_.borrar(a.id);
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
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(lista);
    QList<FamiliaTPV> fams;
    auto llenar = [&] {
        ejecutar([&] {
            fams = store_.familias();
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
        auto *a = new QAction(b->text(), &d);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, b, &QPushButton::click);
        d.addAction(a);
        lista->addAction(a);
    }
    connect(del, &QPushButton::clicked, &d, [&] {
        const int r = lista->currentRow();
        if (r < 0 || r >= fams.size())
            return;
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
    ejecutar([this] {
        CargarFamilias();
        recargar();
    });
}

namespace {

// The bulk dialogs: "Aplicar a..." (selected, all articles and, for tax and stock, a family) and
// the value to apply.
struct Aplicar {
    ArticulosStore::Ambito ambito = ArticulosStore::Ambito::Todos;
    int valor = 0;        // tax type or family
    int familia = 0;      // with Ambito::Familia
    double cambio = 0;    // stock
};

enum class Bulk { Tasa, Familia, Stock };

std::optional<Aplicar> dialogoBloque(QWidget *parent, const Translator &padre, Bulk tipo, const QList<TasaTPV> &tasas,
                                     const QList<FamiliaTPV> &familias)
{
    QDialog d(parent);
    const char *const form = tipo == Bulk::Tasa ? "FrmIvaTPV" : tipo == Bulk::Familia ? "FrmFamArt" : "FrmStockArt";
    d.setObjectName(QString::fromLatin1(form));
    const Translator tr = propio(form, padre);
    d.setWindowTitle(tipo == Bulk::Tasa ? QStringLiteral("Cambiar el impuesto") : tipo == Bulk::Familia
                                                                                   ? QStringLiteral("Cambiar la familia")
                                                                                   : QStringLiteral("Variar el stock"));
    auto *v = new QVBoxLayout(&d);
    auto *group = new QGroupBox(QStringLiteral("Aplicar a..."), &d);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto *gl = new QVBoxLayout(group);
    auto *botones = new QButtonGroup(&d);
    QStringList items = {QStringLiteral("Seleccionado(s)"), QStringLiteral("Todos los artículos")};
    if (tipo != Bulk::Familia)
        items << QStringLiteral("Familia");
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i), group);
        r->setObjectName(QStringLiteral("Radio%1").arg(i));
        botones->addButton(r, i);
        gl->addWidget(r);
    }
    botones->button(1)->setChecked(true);
    v->addWidget(group);
    auto *f = new QFormLayout;
    QComboBox *valor = nullptr;
    QDoubleSpinBox *spin = nullptr;
    if (tipo == Bulk::Tasa) {
        valor = new QComboBox(&d);
        valor->setObjectName(QStringLiteral("cmbTax"));
        valor->addItem(QString(), 0);
        for (const TasaTPV &x : tasas)
            valor->addItem(x.nombre, x.id);
        f->addRow(namedLabel(&d, "LblTax", QStringLiteral("Impuesto")), valor);
    } else if (tipo == Bulk::Familia) {
        valor = new QComboBox(&d);
        valor->setObjectName(QStringLiteral("cmbFam"));
        valor->addItem(QString(), 0);
        for (const FamiliaTPV &x : familias)
            valor->addItem(x.familia, x.id);
        f->addRow(namedLabel(&d, "LblFam", QStringLiteral("Familia")), valor);
    } else {
        spin = new QDoubleSpinBox(&d);
        spin->setObjectName(QStringLiteral("Spin"));
        spin->setRange(-1e6, 1e6);
        spin->setDecimals(2);
        f->addRow(namedLabel(&d, "LblStock", QStringLiteral("Variar stock en : ")), spin);
    }
    QComboBox *fam = nullptr;
    if (tipo != Bulk::Familia) {
        fam = new QComboBox(&d);
        fam->setObjectName(QStringLiteral("CmbFam"));
        fam->addItem(QString(), 0);
        for (const FamiliaTPV &x : familias)
            fam->addItem(x.familia, x.id);
        fam->setEnabled(false);
        f->addRow(namedLabel(&d, "LblFamilia", QStringLiteral("Familia")), fam);
        QObject::connect(botones, &QButtonGroup::idClicked, fam, [fam](int id) { fam->setEnabled(id == 2); });
    }
    v->addLayout(f);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    v->addWidget(bb);
    Aplicar a;
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, [&] {
        const QString atencion = t(tr, "Atencion", "Atención");
        const int ambito = botones->checkedId();
        if (tipo == Bulk::Tasa && valor->currentData().toInt() == 0) {
            MessageBox::warning(&d, t(tr, "IVA", "Seleccione un impuesto."), atencion);
            return;
        }
        if (tipo == Bulk::Familia && valor->currentData().toInt() == 0) {
            MessageBox::info(&d, t(tr, "str_1", "Seleccione una familia."), atencion);
            return;
        }
        if (ambito == 2 && fam && fam->currentData().toInt() == 0) {
            MessageBox::info(&d, t(tr, "str_1", "Seleccione una familia."), atencion);
            return;
        }
        a.ambito = ArticulosStore::Ambito(ambito);
        a.valor = valor ? valor->currentData().toInt() : 0;
        a.familia = fam ? fam->currentData().toInt() : 0;
        a.cambio = spin ? spin->value() : 0;
        d.accept();
    });
    tr.apply(&d);
    // Wide enough for its title beside the title bar's buttons.
    d.setMinimumWidth(qMax(d.sizeHint().width(), d.fontMetrics().horizontalAdvance(d.windowTitle()) + 160));
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return a;
}

} // namespace

void TFrmItems::BtnEditarTasasClick()
{
    if (modelo_->rowCount() == 0 || !tienePermiso_(1))
        return;
    QList<TasaTPV> tasas;
    if (!ejecutar([&] { tasas = store_.tasas(); }))
        return;
    const auto a = dialogoBloque(this, lenguaje_, Bulk::Tasa, tasas, familias_);
    if (a)
        ejecutar([&] {
            store_.cambiarIva(a->valor, a->ambito, seleccionados(), a->familia);
            recargar();
        });
}

void TFrmItems::BtnEditarFamiliasClick()
{
    if (modelo_->rowCount() == 0 || !tienePermiso_(2))
        return;
    const auto a = dialogoBloque(this, lenguaje_, Bulk::Familia, {}, familias_);
    if (a)
        ejecutar([&] {
            store_.cambiarFamilia(a->valor, a->ambito, seleccionados());
            recargar();
        });
}

void TFrmItems::BtnEditarStocksClick()
{
    if (modelo_->rowCount() == 0 || !tienePermiso_(3))
        return;
    const auto a = dialogoBloque(this, lenguaje_, Bulk::Stock, {}, familias_);
    if (a)
        ejecutar([&] {
            store_.cambiarStock(a->cambio, a->ambito, seleccionados(), a->familia);
            recargar();
        });
}

} // namespace orv
