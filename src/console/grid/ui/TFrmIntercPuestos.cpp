/*
 * Builds the session-swap dialog from three parts: a translated message naming the source station,
 * a combo box listing the target stations, and Accept and Cancel buttons. The buttons are wired to
 * accept and reject. After the dialog is run, destino() reads the chosen station from the combo's
 * item data.
 */
#include "console/grid/ui/TFrmIntercPuestos.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TFrmIntercPuestos::TFrmIntercPuestos(int language, int origen, const QList<int> &destinos, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmIntercPuestos"));
    setWindowTitle(QStringLiteral("Intercambiar puestos"));
    // The Translator lives only for the constructor. tr.str supplies the message's two parts, with
    // Spanish fallbacks. tr.apply runs last, once every child widget and its object name exist.
    Translator tr;
    tr.loadFile(ProgramPaths::languageFile(QStringLiteral("FrmIntercPuestos")));
    tr.setLanguage(language);
    msg_ = new QLabel(this);
    msg_->setObjectName(QStringLiteral("lbl_msg"));
    msg_->setWordWrap(true);
    msg_->setText(tr.str(QStringLiteral("MensajeIntercambio1"), QStringLiteral("La sesión del puesto "))
                  + QString::number(origen)
                  + tr.str(QStringLiteral("MensajeIntercambio2"), QStringLiteral(" pasará al puesto:")));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("ComboBox2"));
    // Each station number is both the text shown and the item data, so destino() returns the
    // station number, not the row.
    for (int n : destinos)
        combo_->addItem(QString::number(n), n);
    // With an empty list there is nothing to select, and destino() gives -1.
    if (combo_->count() > 0)
        combo_->setCurrentIndex(0);
    auto *box = new QDialogButtonBox(this);
    QPushButton *ok = box->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addWidget(msg_);
    l->addWidget(combo_);
    l->addWidget(box);
    tr.apply(this);
    setMinimumWidth(320);
    combo_->setFocus();
}

int TFrmIntercPuestos::destino() const
{
    // currentIndex is -1 only when nothing is selected. For example, with destinos {3, 7} and the
    // second row chosen, this returns 7.
    return combo_->currentIndex() >= 0 ? combo_->currentData().toInt() : -1;
}

} // namespace orv
