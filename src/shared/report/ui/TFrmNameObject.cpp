/*
 * Modal dialog that names one report item. The combo lists namesOffered(candidates, template), and
 * picking one copies it into the edit field, where any other name may be typed. Accept checks the
 * trimmed text with nameAcceptable against the template and the item. If the check fails, an error
 * box appears and the dialog stays open. pick runs the dialog and writes the name into the item
 * only when it is accepted.
 */
#include "shared/report/ui/TFrmNameObject.h"

#include "platform/MessageBox.h"
#include "shared/report/NameObject.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::report {

TFrmNameObject::TFrmNameObject(const QStringList &candidates, const Template &t, const Item *self, QWidget *parent,
                               int language)
    : QDialog(parent), t_(t), self_(self), lenguaje_(QStringLiteral("FrmNameObject"))
{
    lenguaje_.setLanguage(language);
    setObjectName(QStringLiteral("FrmNameObject"));
    setWindowTitle(QStringLiteral("Report Designer"));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Nombre de objeto "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(group);
    cmbopciones_ = new QComboBox(group);
    cmbopciones_->setObjectName(QStringLiteral("cmbopciones"));
    edit1_ = new QLineEdit(group);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    form->addRow(namedLabel(group, "Label1", QStringLiteral("Objetos predefinidos")), cmbopciones_);
    form->addRow(namedLabel(group, "Label2", QStringLiteral("Otro nombre ........")), edit1_);
    lay->addWidget(group);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrmNameObject::accept);
    connect(cancel, &QPushButton::clicked, this, &TFrmNameObject::reject);
    lenguaje_.apply(this);

    // The item's current name is the start value, replaced below by the first offered name when
    // there is one.
    edit1_->setText(self ? self->name : QString());
    const QStringList offered = namesOffered(candidates, t);
    cmbopciones_->addItems(offered);
    // The combo is disabled when nothing is offered, leaving only the free edit field.
    cmbopciones_->setEnabled(!offered.isEmpty());
    if (!offered.isEmpty()) {
        cmbopciones_->setCurrentIndex(0);
        edit1_->setText(offered.first());
    }
    // Connected only after filling, so adding the items does not fire it; later picks overwrite
    // whatever was typed.
    connect(cmbopciones_, &QComboBox::currentTextChanged, edit1_, &QLineEdit::setText);
    edit1_->selectAll();
    edit1_->setFocus();
}

// Trimmed, so "  Total " is checked and stored as "Total".
QString TFrmNameObject::chosenName() const { return edit1_->text().trimmed(); }

void TFrmNameObject::accept()
{
    // The item being named is passed along with the template, so the check can tell its own name
    // apart from the others.
    if (!nameAcceptable(chosenName(), t_, self_)) {
        MessageBox::show(this, lenguaje_.str(QStringLiteral("NombreNoValido"),
                                             QStringLiteral("Nombre de objeto no es válido.\rIntroduzca un nombre válido")),
                         lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")), MessageBox::Icon::Error);
        edit1_->setFocus();
        // Returning without QDialog::accept leaves the dialog open for another try.
        return;
    }
    QDialog::accept();
}

void TFrmNameObject::pick(Item &item, const QStringList &candidates, const Template &t, QWidget *parent, int language)
{
    TFrmNameObject dlg(candidates, t, &item, parent, language);
    // On cancel the item's name is left as it was.
    if (dlg.exec() == QDialog::Accepted)
        item.name = dlg.chosenName();
}

} // namespace orv::report
