/*
 * Builds the address-label dialog, and provides the account card's preview and designer for the
 * account editor. The dialog fills two combo boxes with the logins from loginsEtiquetas. Its
 * preview button passes the two chosen logins to etiquetas and shows the resulting document in a
 * PreviewDialog. The label designer and the card designer both go through disenar, which opens a
 * template and runs the report designer with the item names that template offers. Database and
 * report errors become error messages instead of escaping the slots.
 */
#include "console/accounts/ui/TFrmLabelUsr.h"
#include "platform/Translator.h"
#include "console/accounts/InformesCuentas.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/report/ui/PreviewDialog.h"
#include "shared/report/ui/ReportDesigner.h"
#include "console/accounts/ui/Controles.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {

// Opens the template and runs the designer modally. The palette is limited to labels, images,
// shapes and lines, and labels may take the names the caller passes in. Only the card template
// also offers an image named "photo" and the printed texts with their prefix. A report::Error from
// opening or designing is shown as an error message.
void disenar(const QString &plantilla, const QStringList &nombres, QWidget *parent, int idioma)
{
    try {
        // r.pathToSave is where the designer will save, and r.tpl is the template it edits.
        const report::Resolved r = report::openTemplate(plantilla);
        report::DesignerOptions o;
        o.caption = QStringLiteral("Template");
        o.palette = {report::ItemKind::Label, report::ItemKind::Image, report::ItemKind::Shape, report::ItemKind::Line};
        o.namesOffered[report::ItemKind::Label] = nombres;
        if (plantilla == PlantillaCarnet)
            o.namesOffered[report::ItemKind::Image] = {QStringLiteral("photo")};
        o.language = idioma;
        // The account card's texts as it prints them (the labels print theirs as written).
        Translator textos(QStringLiteral("FrmMain"));
        textos.setLanguage(idioma);
        if (plantilla == PlantillaCarnet) {
            // textos is declared before d in the same block, so it outlives the designer and the
            // pointer stays valid for the whole exec.
            o.printTexts = &textos;
            o.printTextsPrefix = QStringLiteral("Plantilla.");
        }
        report::ReportDesigner d(r.pathToSave, r.tpl, o, parent);
        d.exec();
    } catch (const report::Error &e) {
        MessageBox::error(parent, QString::fromUtf8(e.what()));
    }
}

} // namespace

// The object name is set first because the language file is looked up by it. lang_.apply runs last
// so that every named child created here, including the rotulo labels, is already in place.
TFrmLabelUsr::TFrmLabelUsr(Database &db, int idioma, QWidget *parent) : QDialog(parent), db_(db), idioma_(idioma)
{
    setObjectName(QStringLiteral("FrmLabelUsr"));
    lang_.loadFile(ProgramPaths::languageFile(objectName()));
    lang_.setLanguage(idioma);
    setWindowTitle(QStringLiteral("Etiquetas"));
    auto *g = new QGroupBox(QStringLiteral(" Imprimir etiquetas"), this);
    g->setObjectName(QStringLiteral("GroupBox1"));
    auto *fl = new QFormLayout(g);
    DBLookupComboBox1 = new QComboBox(g);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox2 = new QComboBox(g);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    fl->addRow(rotulo(this, "Label1", QStringLiteral("Desde usuario:")), DBLookupComboBox1);
    fl->addRow(rotulo(this, "Label2", QStringLiteral("Hasta usuario:")), DBLookupComboBox2);
    try {
        // Both boxes get the same list, and the second starts on its last entry, so the default
        // range covers every login. With an empty list the index is -1, which leaves both boxes
        // with no selection.
        const QStringList l = loginsEtiquetas(db);
        DBLookupComboBox1->addItems(l);
        DBLookupComboBox2->addItems(l);
        DBLookupComboBox2->setCurrentIndex(int(l.size()) - 1);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
    BtnOK = new QPushButton(QStringLiteral("&Vista previa"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnDesign = new QPushButton(QStringLiteral("&Diseñar etiquetas"), this);
    BtnDesign->setObjectName(QStringLiteral("BtnDesign"));
    BtnCancel = new QPushButton(QStringLiteral("&Cerrar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmLabelUsr::BtnOKClick);
    connect(BtnDesign, &QPushButton::clicked, this, &TFrmLabelUsr::BtnDesignClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *b = new QHBoxLayout;
    b->addWidget(BtnOK);
    b->addWidget(BtnDesign);
    b->addStretch();
    b->addWidget(BtnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(g);
    lay->addLayout(b);
    lang_.apply(this);
}

void TFrmLabelUsr::BtnOKClick()
{
    try {
        // The range is the two boxes' current texts, so a hand-picked reversed range is passed as
        // chosen.
        const report::Document doc = etiquetas(db_, DBLookupComboBox1->currentText(), DBLookupComboBox2->currentText());
        report::PreviewDialog(doc, idioma_, this).exec();
    } catch (const report::Error &e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void TFrmLabelUsr::BtnDesignClick()
{
    disenar(PlantillaEtiquetas, nombresEtiquetas(), this, idioma_);
}

// Reads the editor's widgets directly, so the card shows unsaved edits: the password as typed and
// the picture path the editor currently holds.
void VistaPreviaCarnet(TFrmModusr *w, int idioma)
{
    DatosCarnet d;
    d.login = w->EDITCUENTA->text();
    d.password = w->EditPass1->text();
    d.nombre = w->editnombre->text();
    d.direccion = w->Editdir->text();
    d.alta = w->Datealta->date();
    d.foto = w->RutaFoto;
    try {
        // The card's texts are the console's: its main window's language file holds them.
        Translator textos(QStringLiteral("FrmMain"));
        textos.setLanguage(idioma);
        // Only report errors are caught here. The card uses the default QLocale and the main
        // window's texts in the given language.
        report::PreviewDialog(carnetCuenta(d, QLocale(), &textos), idioma, w).exec();
    } catch (const report::Error &e) {
        MessageBox::error(w, QString::fromUtf8(e.what()));
    }
}

void DisenarCarnet(QWidget *parent, int idioma)
{
    disenar(PlantillaCarnet, nombresCarnet(), parent, idioma);
}

} // namespace orv
