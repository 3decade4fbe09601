/*
 * A group-name dialog and the helper that runs it. The dialog only asks AdministracionPuestos
 * whether the typed name is acceptable. After an accepted dialog, EditarGrupo creates the group or
 * renames it with the trimmed name. A refusal keeps the dialog open with the focus back on the
 * name box, and an unchanged name closes the dialog as cancelled, so nothing is written.
 */
#include "console/admin/ui/TFrmNGrupo.h"
#include "console/admin/Administracion.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {
const Translator &traductor(int language)
{
    static Translator tr(QStringLiteral("FrmNGrupo"));
    tr.setLanguage(language);
    return tr;
}
}

TFrmNGrupo::TFrmNGrupo(AdministracionPuestos &admin, int language, int idGrupo, const QString &nombreOriginal,
                       QWidget *parent)
    : QDialog(parent), IdGrupo(idGrupo), NombreOriginal(nombreOriginal), admin_(admin), language_(language)
{
    setObjectName(QStringLiteral("FrmNGrupo"));
    setWindowTitle(QStringLiteral("Grupo"));
    resize(256, 146);
    auto *l = new QVBoxLayout(this);
    auto *lab = new QLabel(QStringLiteral("Nombre del grupo:"), this);
    lab->setObjectName(QStringLiteral("LabelNombre"));
    l->addWidget(lab);
    edit_ = new QLineEdit(nombreOriginal, this);
    edit_->setObjectName(QStringLiteral("EditNombre"));
    // Names are limited to 49 characters in the box.
    edit_->setMaxLength(49);
    l->addWidget(edit_);
    l->addStretch(1);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    b->addWidget(ok);
    b->addWidget(cancel);
    l->addLayout(b);
    connect(ok, &QPushButton::clicked, this, &TFrmNGrupo::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    traductor(language).apply(this);
    // The title is set again after the translator runs, so the new-group or rename wording
    // replaces the title set above.
    setWindowTitle(idGrupo == 0 ? t("NuevoGrupo", "Nuevo grupo") : t("ModificarGrupo", "Modificar grupo"));
}

QString TFrmNGrupo::t(const char *key, const char *def) const
{
    return traductor(language_).str(QString::fromLatin1(key), QString::fromUtf8(def));
}

QString TFrmNGrupo::nombre() const
{
    return edit_->text().trimmed();
}

void TFrmNGrupo::BtnOKClick()
{
    QString clave;
    AdministracionPuestos::Grupo r;
    try {
        // The check gets the raw box text, while nombre() hands EditarGrupo the trimmed text.
        r = admin_.ValidarGrupo(IdGrupo, NombreOriginal, edit_->text(), &clave);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), t("Atencion", "Atención"));
        return;
    }
    switch (r) {
    case AdministracionPuestos::Grupo::Aceptar: accept(); break;
    case AdministracionPuestos::Grupo::Cancelar: reject(); break;
    case AdministracionPuestos::Grupo::Rechazar:
        // The refusal key doubles as its own fallback text when the language file lacks it.
        MessageBox::warning(this, t(clave.toLatin1().constData(), clave.toLatin1().constData()), t("Atencion", "Atención"));
        edit_->setFocus();
        break;
    }
}

int EditarGrupo(AdministracionPuestos &admin, int language, int idGrupo, const QString &nombre, QWidget *parent)
{
    TFrmNGrupo d(admin, language, idGrupo, nombre, parent);
    // A cancelled dialog, including one closed because the name was unchanged, returns 0 without
    // writing anything.
    if (d.exec() != QDialog::Accepted)
        return 0;
    try {
        if (idGrupo == 0)
            return admin.CrearGrupo(d.nombre());
        admin.RenombrarGrupo(idGrupo, d.nombre());
        return idGrupo;
    } catch (const DbError &e) {
        // The caption here is fixed text rather than a translated one; the dialog's translator is
        // not used in this helper.
        MessageBox::error(parent, mensajeBD(e), QStringLiteral("Atención"));
        return 0;
    }
}

} // namespace orv
