/*
 * A family edit dialog holding a description edit and an image row. RutaImagen starts from the
 * family's stored path and is changed in place through filaImagen. nombre() gives the trimmed
 * description, and accept refuses to close while it is empty. The caller reads nombre() and
 * RutaImagen after the dialog is accepted.
 */
#include "pos/articles/ui/TFrmItems.h"
#include "pos/articles/ui/ArticulosUi.h"
#include <QPushButton>
#include <QLabel>
#include "platform/TextoSinControles.h"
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
    // nombre() trims, so a description of spaces only counts as empty.
    if (nombre().isEmpty()) {
        MessageBox::info(this, t(tr_, "nofamilia", "Introduzca la descripción de la familia."), t(tr_, "Atencion", "Atención"));
        Editdes->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace orv
