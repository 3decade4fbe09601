// The message box on screen: the presenter every program with windows uses. It installs itself
// as this file is linked in (the library's link line forces it in), so no program can forget it.
#include "platform/MessageBox.h"
#include "platform/ui/TitulosVentana.h"

#include <QGridLayout>
#include <QMessageBox>

namespace orv {

namespace {

MessageBox::Answer cajaEnVentana(QWidget *parent, const MessageBox::Request &r)
{
    QMessageBox box(parent);
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.icon) {
    case MessageBox::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageBox::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageBox::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageBox::Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageBox::Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (r.buttons) {
    case MessageBox::Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MessageBox::Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MessageBox::Buttons::OkCancel:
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
