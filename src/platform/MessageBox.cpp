#include "platform/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTextStream>
#include "platform/ProgramLanguage.h"
#include "platform/StartupTrace.h"
#include "platform/TitulosVentana.h"

namespace orv {

namespace {

MessageBox::Hook &hook()
{
    static MessageBox::Hook h;
    return h;
}

// The safe answer when nobody can be asked: the one that changes nothing.
MessageBox::Answer cautiousAnswer(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Buttons::Ok: return MessageBox::Answer::Ok;
    case MessageBox::Buttons::YesNo: return MessageBox::Answer::No;
    case MessageBox::Buttons::OkCancel: return MessageBox::Answer::Cancel;
    }
    return MessageBox::Answer::Ok;
}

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

} // namespace

void MessageBox::setHook(Hook h)
{
    hook() = std::move(h);
}

MessageBox::Answer MessageBox::show(QWidget *parent, const QString &text, const QString &caption, Icon icon,
                                    Buttons buttons)
{
    // The default caption is the program's "Atención" in the venue's language.
    const QString title = caption.isEmpty() || caption == QStringLiteral("Atención") ? ProgramLanguage::attentionCaption() : caption;
    if (hook())
        return hook()(Request{text, title, icon, buttons, true});

    // Without a window system (a command-line tool) the text still reaches the user.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QTextStream(stderr) << title << ": " << text << Qt::endl;
        return cautiousAnswer(buttons);
    }

    // A traced program (tests, start-up benchmarks) is watched by nobody: a box that stops it
    // says so where the watcher reads.
    if (startupTraceOn())
        QTextStream(stderr) << "orv-trace box " << title << ": " << text << Qt::endl;

    QMessageBox box(parent);
    prepararCaja(box, title, text, icon, buttons);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default: return cautiousAnswer(buttons);
    }
}

void MessageBox::info(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, text, caption, Icon::Information);
}

void MessageBox::warning(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, text, caption, Icon::Warning);
}

void MessageBox::error(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, text, caption, Icon::Error);
}

bool MessageBox::confirm(QWidget *parent, const QString &text, const QString &caption)
{
    return show(parent, text, caption, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

void MessageBox::notice(QWidget *parent, const QString &text, const QString &caption, Icon icon)
{
    const QString title = caption.isEmpty() || caption == QStringLiteral("Atención") ? ProgramLanguage::attentionCaption() : caption;
    if (hook()) {
        hook()(Request{text, title, icon, Buttons::Ok, false});
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || startupTraceOn())
        QTextStream(stderr) << (startupTraceOn() ? "orv-trace notice " : "") << title << ": " << text << Qt::endl;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The box already up takes the new text instead of a pile of boxes.
    static QPointer<QMessageBox> abierta;
    if (!abierta) {
        abierta = new QMessageBox(parent);
        abierta->setAttribute(Qt::WA_DeleteOnClose);
        abierta->setWindowModality(Qt::NonModal);
        prepararCaja(*abierta, title, text, icon, Buttons::Ok);
    } else {
        abierta->setWindowTitle(title);
        abierta->setText(text);
    }
    abierta->show();
    abierta->raise();
}

} // namespace orv
