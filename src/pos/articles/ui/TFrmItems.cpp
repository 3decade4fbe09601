#include "pos/articles/ui/TFrmItems.h"
#include <QButtonGroup>
#include <cmath>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"

namespace orv {

namespace {

QString t(const Translator &tr, const char *key, const char *def)
{
    return tr.str(QString::fromLatin1(key), QString::fromUtf8(def));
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

// The family dialog TFrmnfamilia: a name and a picture.
bool dialogoFamilia(QWidget *parent, const Translator &tr, QString *nombre, QString *img)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("Frmnfamilia"));
    d.setWindowTitle(QStringLiteral("Familia"));
    auto *f = new QFormLayout(&d);
    auto *edit = new QLineEdit(*nombre, &d);
    edit->setObjectName(QStringLiteral("Editdes"));
    edit->setMaxLength(50);
    f->addRow(QStringLiteral("Descripción:"), edit);
    auto *ruta = new QLabel(*img, &d);
    ruta->setObjectName(QStringLiteral("Img"));
    auto *h = new QHBoxLayout;
    auto *add = boton(&d, "BtnImgAdd", QStringLiteral("Añadir"));
    auto *del = boton(&d, "BtnImgDel", QStringLiteral("Borrar"));
    h->addWidget(ruta, 1);
    h->addWidget(add);
    h->addWidget(del);
    f->addRow(QStringLiteral("Imagen"), h);
    QObject::connect(add, &QPushButton::clicked, &d, [&] {
        const QString file = QFileDialog::getOpenFileName(&d, QString(), ProgramPaths::home(), QStringLiteral("*.bmp *.png *.jpg"));
        if (!file.isEmpty())
            ruta->setText(file);
    });
    QObject::connect(del, &QPushButton::clicked, &d, [&] { ruta->clear(); });
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    f->addRow(bb);
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, [&] {
        if (edit->text().trimmed().isEmpty()) {
            MessageBox::info(&d, t(tr, "nofamilia", "Introduzca la descripción de la familia."), t(tr, "Atencion", "Atencion"));
            return;
        }
        d.accept();
    });
    if (d.exec() != QDialog::Accepted)
        return false;
    *nombre = edit->text().trimmed();
    *img = ruta->text();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
Tfrmnart::Tfrmnart(ArticulosStore &store, const Translator &tr, const ArticuloTPV *existente, bool puedeTasa,
                   bool puedeStock, QWidget *parent)
    : QDialog(parent), store_(store), tr_(tr), nuevo_(existente == nullptr)
{
    setObjectName(QStringLiteral("frmnart"));
    setWindowTitle(t(tr, "Articulo", "Artículo"));
    if (existente)
        a_ = *existente;
    auto *f = new QFormLayout(this);
    auto edit = [&](const char *name, int max, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        if (max > 0)
            e->setMaxLength(max);
        return e;
    };
    EditCodigo = edit("EditCodigo", 20, a_.codigo);
    EditArticulo = edit("EditArticulo", 16, a_.articulo);
    EditDes = edit("EditDes", 10, a_.des);
    EditBarCode = edit("EditBarCode", 20, a_.barCode);
    DBPrecio = edit("DBPrecio", 0, a_.precio.toString(2));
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
    f->addRow(QStringLiteral("Referencia"), EditCodigo);
    f->addRow(QStringLiteral("Descripción"), EditArticulo);
    f->addRow(QStringLiteral("Descripción corta"), EditDes);
    f->addRow(QStringLiteral("Código de barras"), EditBarCode);
    f->addRow(QStringLiteral("Precio Final"), DBPrecio);
    f->addRow(QStringLiteral("Stock"), DBStock);
    f->addRow(QStringLiteral("Impuesto"), DBLookupComboTax);
    f->addRow(QStringLiteral("Familia"), DBLookupComboFam);
    Img = new QLabel(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setMinimumSize(96, 96);
    Img->setAlignment(Qt::AlignCenter);
    auto *h = new QHBoxLayout;
    auto *add = boton(this, "BtnImgAdd", QStringLiteral("Añadir"));
    auto *chg = boton(this, "BtnImgChange", QStringLiteral("Cambiar"));
    auto *del = boton(this, "BtnImgDel", QStringLiteral("Borrar"));
    h->addWidget(Img, 1);
    h->addWidget(add);
    h->addWidget(chg);
    h->addWidget(del);
    f->addRow(QStringLiteral("Imagen"), h);
    connect(add, &QPushButton::clicked, this, &Tfrmnart::elegirImagen);
    connect(chg, &QPushButton::clicked, this, &Tfrmnart::elegirImagen);
    connect(del, &QPushButton::clicked, this, [this] {
        a_.img.clear();
        mostrarImagen();
    });
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bb->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    f->addRow(bb);
    connect(bb, &QDialogButtonBox::accepted, this, &Tfrmnart::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    mostrarImagen();
}

void Tfrmnart::elegirImagen()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), ProgramPaths::home(), QStringLiteral("*.bmp *.png *.jpg"));
    if (file.isEmpty())
        return;
    a_.img = file;
    mostrarImagen();
}

void Tfrmnart::mostrarImagen()
{
    // A picture that cannot be loaded shows nothing, but its path stays as stored.
    const QPixmap p(a_.img);
    Img->setPixmap(p.isNull() ? QPixmap() : p.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tfrmnart::accept()
{
    const QString atencion = t(tr_, "Atencion", "Atencion");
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
    const auto precio = numero(DBPrecio->text());
    if (!precio || std::fabs(*precio) > 1e7) {
        MessageBox::info(this, t(tr_, "PrecioNoValido", "El precio no es válido."), atencion);
        DBPrecio->setFocus();
        return;
    }
    const auto stock = numero(DBStock->text());
    if (!stock || std::fabs(*stock) > 1e9) {
        MessageBox::info(this, t(tr_, "CantidadNoValida", "La cantidad no es válida."), atencion);
        DBStock->setFocus();
        return;
    }
    a_.codigo = EditCodigo->text().trimmed();
    a_.articulo = EditArticulo->text().trimmed();
    a_.des = EditDes->text().trimmed();
    a_.barCode = EditBarCode->text().trimmed();
    a_.precio = Money::fromDouble(*precio);
    a_.stock = *stock;
    a_.idTax = DBLookupComboTax->currentData().toInt();
    a_.idFam = DBLookupComboFam->currentData().toInt();
    if (nuevo_) {
        try {
            const ArticulosStore::Duplicado d = store_.duplicado(a_);
            const struct { ArticulosStore::Duplicado d; QLineEdit *e; const char *key; const char *def; } dups[] = {
                {ArticulosStore::Duplicado::Codigo, EditCodigo, "codigo", "Ya existe un artículo con esa referencia."},
                {ArticulosStore::Duplicado::Articulo, EditArticulo, "articulo", "Ya existe un artículo con esa descripción."},
                {ArticulosStore::Duplicado::BarCode, EditBarCode, "barcode", "Ya existe un artículo con ese código de barras."},
            };
            for (const auto &x : dups)
                if (d == x.d) {
                    MessageBox::info(this, t(tr_, x.key, x.def), atencion);
                    x.e->setFocus();
                    return;
                }
        } catch (const std::exception &e) {
            MessageBox::error(this, QString::fromStdString(e.what()), atencion);
            return;
        }
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
TFrmbusqart::TFrmbusqart(ArticulosStore &store, const Translator &tr, QWidget *parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("Frmbusqart"));
    setWindowTitle(t(tr, "Buscar", "Buscar artículo"));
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
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({t(tr, "Col0", "Referencia"), t(tr, "Col3", "Código de barras"),
                                      t(tr, "Col1", "Artículo"), t(tr, "Col2", "Precio")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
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
    connect(grid_, &QTableWidget::doubleClicked, this, [this] {
        if (elegido())
            accept();
    });
    connect(Editfiltro, &QLineEdit::textChanged, this, &TFrmbusqart::filtrar);
    connect(cmb_1, &QComboBox::currentIndexChanged, this, &TFrmbusqart::filtrar);
    connect(cmb_2, &QComboBox::currentIndexChanged, this, &TFrmbusqart::filtrar);
    resize(640, 420);
    filtrar();
}

void TFrmbusqart::filtrar()
{
    try {
        filas_ = store_.buscar(cmb_1->currentIndex(), cmb_2->currentIndex() == 1, Editfiltro->text());
    } catch (const std::exception &e) {
        filas_.clear();
        MessageBox::error(this, QString::fromStdString(e.what()));
    }
    grid_->setRowCount(int(filas_.size()));
    for (int i = 0; i < filas_.size(); ++i) {
        const ArticuloTPV &a = filas_.at(i);
        const QStringList c = {a.codigo, a.barCode, a.articulo, a.precio.toCurrencyString()};
        for (int j = 0; j < 4; ++j)
            grid_->setItem(i, j, new QTableWidgetItem(c.at(j)));
    }
    if (!filas_.isEmpty())
        grid_->selectRow(0);
}

std::optional<ArticuloTPV> TFrmbusqart::elegido() const
{
    const int r = grid_->currentRow();
    if (r < 0 || r >= filas_.size())
        return std::nullopt;
    return filas_.at(r);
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
    DBGrid_articulos = new QTableWidget(0, 5, this);
    DBGrid_articulos->setObjectName(QStringLiteral("DBGrid_articulos"));
    DBGrid_articulos->setHorizontalHeaderLabels({QStringLiteral("Referencia"), QStringLiteral("Artículo"),
                                                 QStringLiteral("Descripcion"), QStringLiteral("Precio"),
                                                 QStringLiteral("Stock actual")});
    DBGrid_articulos->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_articulos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid_articulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_articulos->verticalHeader()->setVisible(false);
    DBGrid_articulos->horizontalHeader()->setStretchLastSection(true);
    DBGrid_articulos->setSortingEnabled(false);
    connect(DBGrid_articulos, &QTableWidget::doubleClicked, this, &TFrmItems::BtnModClick);
    v->addWidget(DBGrid_articulos, 1);
    auto *abajo = new QHBoxLayout;
    Panel_records = new QLabel(this);
    Panel_records->setObjectName(QStringLiteral("Panel_records"));
    abajo->addWidget(Panel_records);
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
    lenguaje_.apply(this);
    resize(900, 560);
    ejecutar([this] { CargarFamilias(); });
    connect(cmbFamilia, &QComboBox::currentIndexChanged, this, [this] { ejecutar([this] { recargar(); }); });
    ejecutar([this] { recargar(); });
}

bool TFrmItems::ejecutar(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        MessageBox::error(this, QString::fromStdString(e.what()), t(lenguaje_, "Atencion", "Atencion"));
    }
    return false;
}

void TFrmItems::setLanguage(int n)
{
    lenguaje_.setLanguage(n);
    lenguaje_.apply(this);
    const QSignalBlocker b(cmbFamilia);
    cmbFamilia->setItemText(0, t(lenguaje_, "all", "Todas"));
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

void TFrmItems::recargar()
{
    filas_ = store_.articulos(familiaFiltro());
    DBGrid_articulos->setRowCount(int(filas_.size()));
    for (int i = 0; i < filas_.size(); ++i) {
        const ArticuloTPV &a = filas_.at(i);
        const QStringList c = {a.codigo, a.articulo, a.des, a.precio.toCurrencyString(), QLocale().toString(a.stock)};
        for (int j = 0; j < 5; ++j) {
            auto *it = new QTableWidgetItem(c.at(j));
            if (j >= 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid_articulos->setItem(i, j, it);
        }
    }
    Panel_records->setText(QStringLiteral("of %1").arg(filas_.size()));
}

QList<int> TFrmItems::seleccionados() const
{
    QList<int> ids;
    for (const QModelIndex &i : DBGrid_articulos->selectionModel()->selectedRows())
        if (i.row() < filas_.size())
            ids << filas_.at(i.row()).id;
    return ids;
}

void TFrmItems::BtnAddClick()
{
    if (!tienePermiso_(6))
        return;
    Tfrmnart d(store_, lenguaje_, nullptr, columna_(QStringLiteral("EDITTAX")), columna_(QStringLiteral("EDITSTOCKS")), this);
    if (d.exec() != QDialog::Accepted)
        return;
    ejecutar([&] {
        store_.anadir(d.articulo());
        recargar();
    });
}

void TFrmItems::BtnModClick()
{
    const int r = DBGrid_articulos->currentRow();
    if (filas_.isEmpty() || r < 0 || r >= filas_.size() || !tienePermiso_(6))
        return;
    const ArticuloTPV antes = filas_.at(r);
    Tfrmnart d(store_, lenguaje_, &antes, columna_(QStringLiteral("EDITTAX")), columna_(QStringLiteral("EDITSTOCKS")), this);
    if (d.exec() != QDialog::Accepted)
        return;
    ejecutar([&] {
        store_.modificar(d.articulo(), antes.stock);
        recargar();
    });
}

void TFrmItems::BtnDelClick()
{
    const int r = DBGrid_articulos->currentRow();
    if (filas_.isEmpty() || r < 0 || r >= filas_.size() || !tienePermiso_(6))
        return;
    const ArticuloTPV a = filas_.at(r);
    if (!MessageBox::confirm(this, t(lenguaje_, "MensajeBorrar", "¿Desea eliminar el artículo") + QStringLiteral("\n\n") + a.codigo
                                       + u'\n' + a.articulo + QStringLiteral(" ?"),
                             t(lenguaje_, "Atencion", "Atencion")))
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
    if (const auto a = d.elegido())
        for (int i = 0; i < filas_.size(); ++i)
            if (filas_.at(i).id == a->id)
                DBGrid_articulos->selectRow(i);
}

void TFrmItems::BtnFamiliasClick()
{
    if (!tienePermiso_(5))
        return;
    QDialog d(this);
    d.setObjectName(QStringLiteral("FrmFamilias"));
    d.setWindowTitle(QStringLiteral("Familias de artículos"));
    auto *v = new QVBoxLayout(&d);
    auto *lista = new QListWidget(&d);
    lista->setObjectName(QStringLiteral("DBGrid1"));
    v->addWidget(lista);
    QList<FamiliaTPV> fams;
    auto llenar = [&] {
        ejecutar([&] {
            fams = store_.familias();
            lista->clear();
            for (const FamiliaTPV &f : fams)
                lista->addItem(f.familia);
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
    connect(add, &QPushButton::clicked, &d, [&] {
        QString nombre, img;
        if (dialogoFamilia(&d, lenguaje_, &nombre, &img))
            ejecutar([&] { store_.anadirFamilia(nombre, img); });
        llenar();
    });
    auto modificar = [&] {
        const int r = lista->currentRow();
        if (r < 0 || r >= fams.size())
            return;
        QString nombre = fams.at(r).familia, img = fams.at(r).img;
        if (dialogoFamilia(&d, lenguaje_, &nombre, &img))
            ejecutar([&] { store_.modificarFamilia(fams.at(r).id, nombre, img); });
        llenar();
    };
    connect(mod, &QPushButton::clicked, &d, modificar);
    connect(lista, &QListWidget::itemDoubleClicked, &d, modificar);
    connect(del, &QPushButton::clicked, &d, [&] {
        const int r = lista->currentRow();
        if (r < 0 || r >= fams.size())
            return;
        if (MessageBox::confirm(&d, fams.at(r).familia.trimmed() + QStringLiteral("\n\n")
                                        + t(lenguaje_, "MensajeBorrar", "¿Desea eliminar el registro?"),
                                t(lenguaje_, "Atencion", "Atencion")))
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

std::optional<Aplicar> dialogoBloque(QWidget *parent, const Translator &tr, Bulk tipo, const QList<TasaTPV> &tasas,
                                     const QList<FamiliaTPV> &familias)
{
    QDialog d(parent);
    d.setObjectName(tipo == Bulk::Tasa ? QStringLiteral("FrmIvaTPV") : tipo == Bulk::Familia ? QStringLiteral("FrmFamArt")
                                                                                            : QStringLiteral("FrmStockArt"));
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
        f->addRow(QStringLiteral("Impuesto"), valor);
    } else if (tipo == Bulk::Familia) {
        valor = new QComboBox(&d);
        valor->setObjectName(QStringLiteral("cmbFam"));
        valor->addItem(QString(), 0);
        for (const FamiliaTPV &x : familias)
            valor->addItem(x.familia, x.id);
        f->addRow(QStringLiteral("Familia"), valor);
    } else {
        spin = new QDoubleSpinBox(&d);
        spin->setObjectName(QStringLiteral("Spin"));
        spin->setRange(-1e6, 1e6);
        spin->setDecimals(2);
        f->addRow(QStringLiteral("Variar stock en : "), spin);
    }
    QComboBox *fam = nullptr;
    if (tipo != Bulk::Familia) {
        fam = new QComboBox(&d);
        fam->setObjectName(QStringLiteral("CmbFam"));
        fam->addItem(QString(), 0);
        for (const FamiliaTPV &x : familias)
            fam->addItem(x.familia, x.id);
        fam->setEnabled(false);
        f->addRow(QStringLiteral("Familia"), fam);
        QObject::connect(botones, &QButtonGroup::idClicked, fam, [fam](int id) { fam->setEnabled(id == 2); });
    }
    v->addLayout(f);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    v->addWidget(bb);
    Aplicar a;
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, [&] {
        const QString atencion = t(tr, "Atencion", "Atencion");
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
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return a;
}

} // namespace

void TFrmItems::BtnEditarTasasClick()
{
    if (filas_.isEmpty() || !tienePermiso_(1))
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
    if (filas_.isEmpty() || !tienePermiso_(2))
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
    if (filas_.isEmpty() || !tienePermiso_(3))
        return;
    const auto a = dialogoBloque(this, lenguaje_, Bulk::Stock, {}, familias_);
    if (a)
        ejecutar([&] {
            store_.cambiarStock(a->cambio, a->ambito, seleccionados(), a->familia);
            recargar();
        });
}

} // namespace orv
