/*
 * Dialog that picks a range of articles for barcode labels. It previews the rendered sheet and
 * opens the label template in the designer. The articles are read once, when the dialog is built.
 * The two combo boxes list them in the same order, so a combo's index is the row index that
 * etiquetas::render takes. The template is opened again on every preview and design, so a saved
 * design shows in the next preview.
 */
#include "pos/labels/ui/TFrmBarCode.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/report/ui/PreviewDialog.h"
#include "shared/db/MensajesBD.h"

namespace orv {

// filas_ is filled in the initialiser list, before any widget exists, so the combos can be built
// from it.
TFrmBarCode::TFrmBarCode(Database &db, int idFam, int language, QWidget *parent)
    : QDialog(parent), filas_(etiquetas::leer(db, idFam)), language_(language)
{
    // The object name is set first because the Translator at the end is keyed by it.
    setObjectName(QStringLiteral("FrmBarCode"));
    setWindowTitle(QStringLiteral("[ Etiquetas ]"));
    auto *f = new QFormLayout(this);
    DBCombo1 = new QComboBox(this);
    DBCombo1->setObjectName(QStringLiteral("DBCombo1"));
    DBCombo2 = new QComboBox(this);
    DBCombo2->setObjectName(QStringLiteral("DBCombo2"));
    for (const FilaEtiqueta &e : filas_) {
        DBCombo1->addItem(e.articulo);
        DBCombo2->addItem(e.articulo);
    }
    // An empty list leaves both combos with no selection. Otherwise the default range covers every
    // article, from the first to the last.
    DBCombo1->setCurrentIndex(filas_.isEmpty() ? -1 : 0);
    DBCombo2->setCurrentIndex(int(filas_.size()) - 1);
    f->addRow(namedLabel(this, "LblDesde", QStringLiteral("Desde artículo ...")), DBCombo1);
    f->addRow(namedLabel(this, "LblHasta", QStringLiteral("Hasta artículo ...")), DBCombo2);
    auto *h = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&Vista previa"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto *design = new QPushButton(QStringLiteral("&Diseñar etiquetas"), this);
    design->setObjectName(QStringLiteral("BtnDesign"));
    auto *cancel = new QPushButton(QStringLiteral("&Cerrar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    h->addWidget(ok);
    h->addWidget(design);
    h->addWidget(cancel);
    f->addRow(h);
    connect(ok, &QPushButton::clicked, this, &TFrmBarCode::BtnOKClick);
    connect(design, &QPushButton::clicked, this, &TFrmBarCode::BtnDesignClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Translation comes after all widgets are created and named, so it reaches every label and
    // button.
    Translator lenguaje(objectName());
    lenguaje.setLanguage(language);
    lenguaje.apply(this);
}

report::Document TFrmBarCode::documento()
{
    const report::Resolved r = report::openTemplate(etiquetas::Plantilla);
    // The combo indexes are passed as they are; render swaps a reversed range.
    return etiquetas::render(r.tpl, filas_, DBCombo1->currentIndex(), DBCombo2->currentIndex(), locale());
}

void TFrmBarCode::BtnOKClick()
{
    // With no articles the combos hold index -1, so there is nothing to preview.
    if (filas_.isEmpty())
        return;
    try {
        // Template and render errors are shown to the operator rather than passed on.
        report::PreviewDialog(documento(), language_, this).exec();
    } catch (const std::exception &e) {
        MessageBox::error(this, mensajeError(e));
    }
}

report::DesignerOptions TFrmBarCode::opcionesDiseno(int language)
{
    using report::ItemKind;
    report::DesignerOptions o;
    o.palette = {ItemKind::Label, ItemKind::Image, ItemKind::Shape, ItemKind::Line, ItemKind::Barcode};
    // These are the label names that etiquetas::render binds, so a label placed with one of them
    // is filled with data.
    o.namesOffered[ItemKind::Label] = {QStringLiteral("ppRef"), QStringLiteral("ppCode"), QStringLiteral("ppFam"),
                                       QStringLiteral("ppItem"), QStringLiteral("ppShortItem"), QStringLiteral("ppPrice")};
    o.namesOffered[ItemKind::Image] = {QStringLiteral("photo")};
    o.namesOffered[ItemKind::Barcode] = {QStringLiteral("BarCode")};
    o.language = language;
    return o;
}

void TFrmBarCode::BtnDesignClick()
{
    try {
        const report::Resolved r = report::openTemplate(etiquetas::Plantilla);
        // The designer saves to the path that openTemplate resolved, which may differ from the
        // path it read.
        report::ReportDesigner(r.pathToSave, r.tpl, opcionesDiseno(language_), this).exec();
    } catch (const std::exception &e) {
        MessageBox::error(this, mensajeError(e));
    }
}

} // namespace orv
