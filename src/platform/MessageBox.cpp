#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QTextStream>
#include "platform/ProgramLanguage.h"
#include "platform/StartupTrace.h"

namespace orv {

namespace {

MessageBox::Hook &hook()
{
    static MessageBox::Hook h;
    return h;
}

MessageBox::Presenter &presenter()
{
    static MessageBox::Presenter p;
    return p;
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

// The default caption is the program's "Atención" in the venue's language.
QString tituloDe(const QString &caption)
{
    return caption.isEmpty() || caption == QStringLiteral("Atención") ? ProgramLanguage::attentionCaption() : caption;
}

// Boxes reach the screen when a window presenter is installed and the program runs a QApplication.
bool enPantalla()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return presenter() && app && app->inherits("QApplication");
}

} // namespace

void MessageBox::setPresenter(Presenter p)
{
    presenter() = std::move(p);
}

void MessageBox::setHook(Hook h)
{
    hook() = std::move(h);
}

MessageBox::Answer MessageBox::show(QWidget *parent, const QString &text, const QString &caption, Icon icon,
                                    Buttons buttons)
{
    const Request r{text, tituloDe(caption), icon, buttons, true};
    if (hook())
        return hook()(r);

    // Without a window system (a command-line tool) the text still reaches the user.
    if (!enPantalla()) {
        QTextStream(stderr) << r.caption << ": " << text << Qt::endl;
        return cautiousAnswer(buttons);
    }

    // A traced program (tests, start-up benchmarks) is watched by nobody: a box that stops it
    // says so where the watcher reads.
    if (startupTraceOn())
        QTextStream(stderr) << "orv-trace box " << r.caption << ": " << text << Qt::endl;
    return presenter()(parent, r);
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
    const Request r{text, tituloDe(caption), icon, Buttons::Ok, false};
    if (hook()) {
        hook()(r);
        return;
    }
    const bool ventanas = enPantalla();
    if (!ventanas || startupTraceOn())
        QTextStream(stderr) << (startupTraceOn() ? "orv-trace notice " : "") << r.caption << ": " << text << Qt::endl;
    if (ventanas)
        presenter()(parent, r);
}

} // namespace orv
