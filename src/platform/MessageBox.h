#pragma once
// The application's message box. Logic raises boxes through it without knowing of windows: a
// program with windows shows them on screen (platform/ui installs that presenter as it is linked
// in), a program without writes them to the standard error. Tests install a hook that sees every
// box and answers it, so no window ever blocks a test.
#include <QString>
#include <functional>

class QWidget;

namespace orv {

class MessageBox {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, OkCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    struct Request {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
        bool waits = true;   // false for notice(): the caller goes on at once
    };
    using Hook = std::function<Answer(const Request &)>;
    using Presenter = std::function<Answer(QWidget *parent, const Request &)>;

    static Answer show(QWidget *parent, const QString &text, const QString &caption,
                       Icon icon, Buttons buttons = Buttons::Ok);
    static void info(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Atención"));
    static void warning(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Atención"));
    static void error(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Atención"));
    static bool confirm(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Atención"));
    // A box that does not wait for its click, for what a timer or a socket has to say: the event
    // loop, and the stations or the till behind it, go on. One such box at a time, the latest text
    // in it.
    static void notice(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Atención"),
                       Icon icon = Icon::Error);

    // Test hook: every box goes to the hook instead of the screen. Pass {} to remove it.
    static void setHook(Hook hook);
    // How boxes reach the screen while a QApplication runs. Without one (or without a window
    // system) the text goes to the standard error, answered the way that changes nothing.
    static void setPresenter(Presenter presenter);
};

} // namespace orv
