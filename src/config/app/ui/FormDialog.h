#pragma once
// The small entry dialogs of the program (tariffs, intervals, bands, vouchers, taxes, printers):
// labelled fields in a form, OK and Cancel. OK runs the dialog's check-and-save; a refusal shows
// its message, focuses the control it names and keeps the dialog open.
#include <QDialog>
#include <QStringList>
#include <functional>
#include "config/app/Rechazo.h"
#include "platform/Translator.h"
#include "shared/money/Money.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

namespace orv {

// Opens a small dialog wide enough for its (translated) title, whose frame adds the window's
// icon and buttons, and for its fields.
void anchoParaTitulo(QWidget *dialogo, int minimo = 380);

class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(const QString &formName, const QString &caption, int language, QWidget *parent = nullptr);

    QLineEdit *addText(const QString &name, const QString &label, int maxLength = 50);
    QLineEdit *addMoney(const QString &name, const QString &label, Money value = {});
    QLineEdit *addNumber(const QString &name, const QString &label, double value = 0);
    QSpinBox *addSpin(const QString &name, const QString &label, int min, int max, int value = 0);
    QComboBox *addCombo(const QString &name, const QString &label, const QStringList &items);
    QTimeEdit *addTime(const QString &name, const QString &label, const QTime &value);
    // The fields added until endGroup() stand in a framed group under a text that explains them
    // (its label is `name` + "Texto").
    QGroupBox *beginGroup(const QString &name, const QString &title, const QString &text);
    void endGroup();

    // The check run by OK: nothing refused closes the dialog accepted.
    void setCheck(std::function<Comprobacion()> check) { check_ = std::move(check); }
    // Reads a money field; a refusal when the text is no amount.
    Comprobacion money(const QString &name, Money &out) const;
    Comprobacion number(const QString &name, double &out) const;
    // Shows a refusal (translated by this dialog's file) and focuses its control.
    void refuse(const Rechazo &r);
    const Translator &lenguaje() const { return lenguaje_; }
    // Translates the texts once the fields are added.
    void finish();

    void onOk();

private:
    Translator lenguaje_;
    QFormLayout *form_ = nullptr;
    QFormLayout *principal_ = nullptr;   // the dialog's own form while a group takes the fields
    std::function<Comprobacion()> check_;
};

} // namespace orv
