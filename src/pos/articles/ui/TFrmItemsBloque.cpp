// The bulk edits of the article list: tax, family or stock applied to the selected articles,
// to all of them or to a family.
#include "pos/articles/ui/TFrmItems.h"
#include "pos/articles/ui/ArticulosUi.h"
#include "platform/TextoSinControles.h"
#include <QButtonGroup>
#include <QLabel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "pos/articles/Imagenes.h"
#include "pos/articles/ModeloArticulos.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"

namespace orv {

using namespace articulos_ui;

namespace {

// The bulk dialogs: "Aplicar a..." (selected, all articles and, for tax and stock, a family) and
// the value to apply.
struct Aplicar {
    // Set by casting the checked radio's ID (0, 1 or 2) to Ambito, so the enumerator values must
    // follow the radio order.
    ArticulosStore::Ambito ambito = ArticulosStore::Ambito::Todos;
    int valor = 0;        // tax type or family
    int familia = 0;      // with Ambito::Familia
    // The signed amount from the spin box, from -1e6 to 1e6, so stock can go down as well as up.
    double cambio = 0;    // stock
};

// Chooses the form name, the window title, the value control and whether a family scope is
// offered.
enum class Bulk { Tasa, Familia, Stock };

// Returns nullopt on Cancel. The Aplicar is filled only inside the OK handler, after every check
// passes.
std::optional<Aplicar> dialogoBloque(QWidget *parent, const Translator &padre, Bulk tipo, const QList<TasaTPV> &tasas,
                                     const QList<FamiliaTPV> &familias)
{
    QDialog d(parent);
    // The form name serves both as the dialog's object name and as the translator context passed
    // to propio.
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
    // Changing the family offers only two scopes, so the IDs stay 0 and 1 and fam stays null.
    if (tipo != Bulk::Familia)
        items << QStringLiteral("Familia");
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i), group);
        r->setObjectName(QStringLiteral("Radio%1").arg(i));
        // Each ID equals the item's position, which is what checkedId() later returns.
        botones->addButton(r, i);
        gl->addWidget(r);
    }
    // "All articles" is checked first, and the exclusive group keeps one button checked, so
    // checkedId() never gives -1.
    botones->button(1)->setChecked(true);
    v->addWidget(group);
    auto *f = new QFormLayout;
    QComboBox *valor = nullptr;
    SpinCantidad *spin = nullptr;
    if (tipo == Bulk::Tasa) {
        valor = new QComboBox(&d);
        valor->setObjectName(QStringLiteral("cmbTax"));
        // A blank first item with data 0; the OK checks read 0 as "nothing chosen".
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
        spin = new SpinCantidad(&d);
        spin->setObjectName(QStringLiteral("Spin"));
        spin->setRange(-1e6, 1e6);
        f->addRow(namedLabel(&d, "LblStock", QStringLiteral("Variar stock en : ")), spin);
    }
    QComboBox *fam = nullptr;
    if (tipo != Bulk::Familia) {
        fam = new QComboBox(&d);
        fam->setObjectName(QStringLiteral("CmbFam"));
        fam->addItem(QString(), 0);
        for (const FamiliaTPV &x : familias)
            fam->addItem(x.familia, x.id);
        // Disabled to match the initial "All articles" choice, because idClicked fires only on
        // later clicks.
        fam->setEnabled(false);
        f->addRow(namedLabel(&d, "LblFamilia", QStringLiteral("Familia")), fam);
        QObject::connect(botones, &QButtonGroup::idClicked, fam, [fam](int id) { fam->setEnabled(id == 2); });
    }
    v->addLayout(f);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    v->addWidget(bb);
    Aplicar a;
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Captures by reference: a and the widgets live until exec() returns, and the handler runs
    // only while the dialog is open.
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, [&] {
        const QString atencion = t(tr, "Atencion", "Atención");
        const int ambito = botones->checkedId();
        // Stock has no value check, so a change of 0 is accepted.
        if (tipo == Bulk::Tasa && valor->currentData().toInt() == 0) {
            MessageBox::warning(&d, t(tr, "IVA", "Seleccione un impuesto."), atencion);
            return;
        }
        if (tipo == Bulk::Familia && valor->currentData().toInt() == 0) {
            MessageBox::info(&d, t(tr, "str_1", "Seleccione una familia."), atencion);
            return;
        }
        // In family mode fam is null, so this check never applies there.
        if (ambito == 2 && fam && fam->currentData().toInt() == 0) {
            MessageBox::info(&d, t(tr, "str_1", "Seleccione una familia."), atencion);
            return;
        }
        a.ambito = ArticulosStore::Ambito(ambito);
        a.valor = valor ? valor->currentData().toInt() : 0;
        // The family is read whatever the scope, and the store receives it either way.
        a.familia = fam ? fam->currentData().toInt() : 0;
        a.cambio = spin ? spin->value() : 0;
        d.accept();
    });
    // Called once every named widget exists.
    tr.apply(&d);
    // Wide enough for its title beside the title bar's buttons.
    d.setMinimumWidth(qMax(d.sizeHint().width(), d.fontMetrics().horizontalAdvance(d.windowTitle()) + 160));
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return a;
}

} // namespace

// Does nothing on an empty list or without permission. The tax list is read fresh, and a failed
// read stops here.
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
            // The selection is passed whatever the scope, and the store decides by ambito.
            store_.cambiarIva(a->valor, a->ambito, seleccionados(), a->familia);
            recargar();
        });
}

void TFrmItems::BtnEditarFamiliasClick()
{
    if (modelo_->rowCount() == 0 || !tienePermiso_(2))
        return;
    // The family dialog shows no tax combo, so an empty tax list is passed; the store call takes
    // no family filter.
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
            // cambio is a signed change applied to the stock, not a new stock value.
            store_.cambiarStock(a->cambio, a->ambito, seleccionados(), a->familia);
            recargar();
        });
}

} // namespace orv
