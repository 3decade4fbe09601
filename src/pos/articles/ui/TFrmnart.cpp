/*
 * An article edit dialog for a new article (existente null) or an existing one. The constructor
 * copies the article into a_, fills the edits and the tax and family combos from the store, and
 * locks the code, name and barcode of an existing article. The stock and tax controls follow the
 * permission flags. accept checks the required text, the price and the stock, writes the values
 * back into a_, and for a new article asks the store for duplicates before closing. a_ holds the
 * result once the dialog is accepted.
 */
#include "pos/articles/ui/TFrmItems.h"
#include "pos/articles/ui/ArticulosUi.h"
#include <QPushButton>
#include <QLabel>
#include "platform/TextoSinControles.h"
#include <cmath>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "pos/articles/Imagenes.h"
#include "pos/articles/ModeloArticulos.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"

namespace orv {

using namespace articulos_ui;

// tasas() and familias() run here outside any try, so a database error leaves the constructor
// through the caller.
Tfrmnart::Tfrmnart(ArticulosStore &store, const Translator &tr, const ArticuloTPV *existente, bool puedeTasa,
                   bool puedeStock, QWidget *parent)
    : QDialog(parent), store_(store), tr_(propio("Frmnart", tr)), nuevo_(existente == nullptr)
{
    setObjectName(QStringLiteral("Frmnart"));
    setWindowTitle(QStringLiteral("Artículo"));
    // For a new article a_ keeps its default values, which then fill the edits.
    if (existente)
        a_ = *existente;
    auto *f = new QFormLayout(this);
    // A positive max sets the length limit and rejects control characters. Price and stock pass 0,
    // so they get neither and are checked only in accept.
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
    // EditDes is left out of this list, so an existing article's short description stays editable.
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
    // findData gives -1 when the article's ID is not among the loaded items, for example 0; qMax
    // then selects the blank first item, whose data is 0.
    DBLookupComboTax->setCurrentIndex(qMax(0, DBLookupComboTax->findData(a_.idTax)));
    DBLookupComboFam->setCurrentIndex(qMax(0, DBLookupComboFam->findData(a_.idFam)));
    // A disabled combo still keeps its selection, and accept writes that value back into a_.idTax.
    DBLookupComboTax->setEnabled(puedeTasa);
    f->addRow(namedLabel(this, "LblCodigo", QStringLiteral("Referencia")), EditCodigo);
    f->addRow(namedLabel(this, "LblArticulo", QStringLiteral("Descripción")), EditArticulo);
    f->addRow(namedLabel(this, "LblDes", QStringLiteral("Descripción corta")), EditDes);
    f->addRow(namedLabel(this, "LblBarCode", QStringLiteral("Código de barras")), EditBarCode);
    f->addRow(namedLabel(this, "LblPrecio", QStringLiteral("Precio Final")), DBPrecio);
    f->addRow(namedLabel(this, "LblStock", QStringLiteral("Stock")), DBStock);
    f->addRow(namedLabel(this, "LblTax", QStringLiteral("Impuesto")), DBLookupComboTax);
    f->addRow(namedLabel(this, "LblFam", QStringLiteral("Familia")), DBLookupComboFam);
    // The image row gets a pointer into a_, so an image chosen there lands in the article
    // directly.
    Img = filaImagen(this, f, tr_, &a_.img);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bb->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    f->addRow(bb);
    // Connected to the overridden accept, so validation runs before the dialog closes.
    connect(bb, &QDialogButtonBox::accepted, this, &Tfrmnart::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    tr_.apply(this);
}

void Tfrmnart::accept()
{
    const QString atencion = t(tr_, "Atencion", "Atención");
    // Checked in this order; the first empty field gets the message and the focus. The barcode is
    // not required.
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
    // An out-of-range price gets the message built from the typed limit; any other parse failure
    // gets the generic invalid-price text.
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
    // Rejects text that does not parse and any magnitude above 1e9; for example, "2000000000"
    // fails while "-5" passes.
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
    // isModified is set only by user edits. An untouched short description of an existing article
    // therefore keeps its stored text, even when that text is longer than the edit's 10
    // characters.
    if (EditDes->isModified() || nuevo_)
        a_.des = EditDes->text().trimmed();
    a_.precio = *precio.value;
    a_.stock = *stock;
    a_.idTax = DBLookupComboTax->currentData().toInt();
    a_.idFam = DBLookupComboFam->currentData().toInt();
    // Only new articles are checked. duplicado reports one kind, and the matching row names the
    // message and the field to focus.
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

} // namespace orv
