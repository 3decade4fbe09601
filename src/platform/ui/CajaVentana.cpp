// The message box on screen: the presenter every program with windows uses. It installs itself
// as this file is linked in (the library's link line forces it in), so no program can forget it.
#include "platform/MessageBox.h"
#include "platform/ui/TitulosVentana.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>

namespace orv {

namespace {

// Title, text, icon and buttons; the box sizes itself to its text.
void prepararCaja(QMessageBox &box, const QString &title, const QString &text, MessageBox::Icon icon,
                  MessageBox::Buttons buttons)
{
    using Icon = MessageBox::Icon;
    using Buttons = MessageBox::Buttons;
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // The box sizes itself to its text: a row as wide as the title bar needs keeps the title whole
    // (added last: setting the icon or the buttons lays the box out anew).
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(anchoParaTitulo(&box) - grid->contentsMargins().left() - grid->contentsMargins().right(), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// A notice does not wait for its click: the box already up takes the new text instead of a pile
// of boxes.
void aviso(QWidget *parent, const MessageBox::Request &r)
{
    static QPointer<QMessageBox> abierta;
    if (!abierta) {
        abierta = new QMessageBox(parent);
        abierta->setAttribute(Qt::WA_DeleteOnClose);
        abierta->setWindowModality(Qt::NonModal);
        prepararCaja(*abierta, r.caption, r.text, r.icon, MessageBox::Buttons::Ok);
    } else {
        abierta->setWindowTitle(r.caption);
        abierta->setText(r.text);
    }
    abierta->show();
    abierta->raise();
}

MessageBox::Answer cajaEnVentana(QWidget *parent, const MessageBox::Request &r)
{
    if (!r.waits) {
        aviso(parent, r);
        return MessageBox::Answer::Ok;
    }
    QMessageBox box(parent);
    prepararCaja(box, r.caption, r.text, r.icon, r.buttons);
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageBox::Answer::Yes;
    case QMessageBox::No: return MessageBox::Answer::No;
    case QMessageBox::Cancel: return MessageBox::Answer::Cancel;
    case QMessageBox::Ok: return MessageBox::Answer::Ok;
    default: break;
    }
    // Closed by the window manager: the answer that changes nothing.
    switch (r.buttons) {
    case MessageBox::Buttons::YesNo: return MessageBox::Answer::No;
    case MessageBox::Buttons::OkCancel: return MessageBox::Answer::Cancel;
    case MessageBox::Buttons::Ok: break;
    }
    return MessageBox::Answer::Ok;
}

} // namespace

} // namespace orv

// Named on the link line of every program with windows (CMake), so this file is always linked in.
extern "C" const bool orv_cajas_en_ventana = (orv::MessageBox::setPresenter(&orv::cajaEnVentana), true);
