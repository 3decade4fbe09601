/*
 * Builds the small modal entry forms. The constructor lays out a form above the Aceptar and
 * Cancelar buttons, and each add method appends one labelled row to the current form, which
 * beginGroup redirects into a group box until endGroup. finish is called last: it translates the
 * finished widgets, sizes the dialog to its title and places the cursor. OK runs the check given
 * to setCheck, in which money and number turn field texts into values or refusals. A refusal, or a
 * database error thrown by the check, is shown and the dialog stays open.
 */
#include "config/app/ui/FormDialog.h"
#include "platform/TextoSinControles.h"
#include "platform/MessageBox.h"
#include "shared/db/Database.h"
#include <QComboBox>
#include <algorithm>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

FormDialog::FormDialog(const QString &formName, const QString &caption, int language, QWidget *parent)
    : QDialog(parent), lenguaje_(formName)
{
    setObjectName(formName);
    setWindowTitle(caption);
    lenguaje_.setLanguage(language);
    auto *lay = new QVBoxLayout(this);
    form_ = new QFormLayout;
    lay->addLayout(form_);
    auto *buttons = new QDialogButtonBox(this);
    // As the default button, OK answers Enter; finish moves the focus into a field so that an
    // untouched form does not save on Enter.
    auto *ok = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // OK does not accept directly: onOk accepts only when the check refuses nothing.
    connect(ok, &QPushButton::clicked, this, &FormDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    lay->addWidget(buttons);
}

namespace {
// Each label is named after its field, e.g. field "Precio" gets label "LblPrecio", so it can be
// found by name.
QLabel *labelFor(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Lbl") + name);
    return l;
}
} // namespace

QLineEdit *FormDialog::addText(const QString &name, const QString &label, int maxLength)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    rechazarControles(e);
    form_->addRow(labelFor(this, name, label), e);
    return e;
}

QLineEdit *FormDialog::addMoney(const QString &name, const QString &label, Money value)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    // Up to nine whole digits, then optionally a point or comma and up to four decimals: "12,5"
    // and the empty text pass, "1234567890" does not.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}([.,][0-9]{0,4})?")), e));
    e->setText(value.toEditString());   // all the stored decimals: reading it back changes nothing
    e->setAlignment(Qt::AlignRight);
    form_->addRow(labelFor(this, name, label), e);
    return e;
}

QLineEdit *FormDialog::addNumber(const QString &name, const QString &label, double value)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    // Allows a sign, six whole digits and four decimals, but the value is shown with two decimals
    // in the current locale, so 3.14159 appears as "3.14" or "3,14" and is read back as 3.14.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,6}([.,][0-9]{0,4})?")), e));
    e->setText(QLocale().toString(value, 'f', 2));
    e->setAlignment(Qt::AlignRight);
    form_->addRow(labelFor(this, name, label), e);
    return e;
}

QSpinBox *FormDialog::addSpin(const QString &name, const QString &label, int min, int max, int value)
{
    auto *s = new QSpinBox(this);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setValue(value);
    form_->addRow(labelFor(this, name, label), s);
    return s;
}

QComboBox *FormDialog::addCombo(const QString &name, const QString &label, const QStringList &items)
{
    auto *c = new QComboBox(this);
    c->setObjectName(name);
    c->addItems(items);
    form_->addRow(labelFor(this, name, label), c);
    return c;
}

QGroupBox *FormDialog::beginGroup(const QString &name, const QString &title, const QString &text)
{
    auto *g = new QGroupBox(title, this);
    g->setObjectName(name);
    auto *campos = new QFormLayout(g);
    auto *t = new QLabel(text, g);
    t->setObjectName(name + QStringLiteral("Texto"));
    t->setWordWrap(true);
    // The explanatory text takes a whole row of the group's own form, above the group's fields.
    campos->addRow(t);
    form_->addRow(g);
    // The dialog's form is saved and the following add calls go into the group's form; principal_
    // holds a single saved form.
    principal_ = form_;
    form_ = campos;
    return g;
}

void FormDialog::endGroup()
{
    // Without an open group this does nothing, so a stray endGroup leaves the current form as it
    // is.
    if (principal_)
        form_ = principal_;
    principal_ = nullptr;
}

QTimeEdit *FormDialog::addTime(const QString &name, const QString &label, const QTime &value)
{
    auto *t = new QTimeEdit(value, this);
    t->setObjectName(name);
    // Hours and minutes on a 24-hour clock; seconds are not shown.
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    form_->addRow(labelFor(this, name, label), t);
    return t;
}

Comprobacion FormDialog::money(const QString &name, Money &out) const
{
    auto *e = findChild<QLineEdit *>(name);
    // A field not found by that name reads as empty text.
    const QString text = e ? e->text().trimmed() : QString();
    // An empty field means a default amount with no error instead of a refusal.
    const Money::Input m = text.isEmpty() ? Money::Input{Money(), Money::InputError::None} : Money::parseBounded(text);
    // The out-of-range text is already translated here, through this dialog's translator and with
    // the typed limit, so its key is left empty.
    if (m.error == Money::InputError::OutOfRange)
        return Rechazo{QString(), Money::inputErrorText(m.error, Money::typedLimit(),
                                                        [this](const QString &k, const QString &d) { return lenguaje_.str(k, d); }),
                       name};
    if (!m.ok())
        return Rechazo{QStringLiteral("ValorNoValido"), QStringLiteral("Introduzca un importe válido."), name};
    // out is written only when the text is accepted; after a refusal it keeps its old value.
    out = *m.value;
    return std::nullopt;
}

Comprobacion FormDialog::number(const QString &name, double &out) const
{
    auto *e = findChild<QLineEdit *>(name);
    QString text = e ? e->text().trimmed() : QString();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return Rechazo{QStringLiteral("valor"), QStringLiteral("Introduzca un valor igual o mayor que 0."), name};
    out = v;
    return std::nullopt;
}

void FormDialog::refuse(const Rechazo &r)
{
    // The message is looked up by the refusal's key with its Spanish text as the default, under
    // the translated title "Atencion".
    MessageBox::info(this, lenguaje_.str(r.key, r.texto), lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
    // An empty control name, or a name no child has, shows the message without moving the focus.
    if (!r.control.isEmpty())
        if (auto *w = findChild<QWidget *>(r.control))
            w->setFocus();
}

void FormDialog::finish()
{
    // Translates the children that exist now, so it must run after every field has been added.
    lenguaje_.apply(this);
    anchoParaTitulo(this);
    // The cursor starts in the first field the operator can change (the buttons come first in
    // the focus chain), so typing goes there and Enter never saves an untouched form.
    for (int i = 0; i < form_->rowCount(); ++i) {
        // A row added whole, such as a group box, has no field item and is skipped, so fields
        // inside a group are never picked here.
        QLayoutItem *item = form_->itemAt(i, QFormLayout::FieldRole);
        QWidget *w = item ? item->widget() : nullptr;
        if (!w || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        w->setFocus(Qt::TabFocusReason);
        // The whole text is selected so that typing replaces the shown value.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        break;
    }
}

void anchoParaTitulo(QWidget *dialogo, int minimo)
{
    // The title's pixel width plus 160 for the frame's icon and buttons: a 200-pixel title asks
    // for 360, so the 380 minimum wins.
    const int titulo = dialogo->fontMetrics().horizontalAdvance(dialogo->windowTitle()) + 160;
    dialogo->setMinimumWidth(std::max({minimo, titulo, dialogo->minimumSizeHint().width()}));
    // Height is the preferred height at that width.
    dialogo->resize(dialogo->minimumWidth(), dialogo->sizeHint().height());
}

void FormDialog::onOk()
{
    // With no check set, r stays empty and OK accepts at once.
    Comprobacion r;
    try {
        if (check_)
            r = check_();
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return;
    }
    if (r) {
        refuse(*r);
        return;
    }
    accept();
}

} // namespace orv
