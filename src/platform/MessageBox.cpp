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

MessageBox::Presenter &presenter()
{
    static MessageBox::Presenter p;
    return p;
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
    // The default caption is the program's "Atención" in the venue's language.
    const QString title = caption.isEmpty() || caption == QStringLiteral("Atención") ? ProgramLanguage::attentionCaption() : caption;
    if (hook())
        return hook()(Request{text, title, icon, buttons});

    // Without a window system (a command-line tool) the text still reaches the user.
    QCoreApplication *app = QCoreApplication::instance();
    if (!presenter() || !app || !app->inherits("QApplication")) {
        QTextStream(stderr) << title << ": " << text << Qt::endl;
        return cautiousAnswer(buttons);
    }

    // A traced program (tests, start-up benchmarks) is watched by nobody: a box that stops it
    // says so where the watcher reads.
    if (startupTraceOn())
        QTextStream(stderr) << "orv-trace box " << title << ": " << text << Qt::endl;
    return presenter()(parent, Request{text, title, icon, buttons});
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

} // namespace orv
