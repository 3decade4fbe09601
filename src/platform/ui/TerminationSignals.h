// The system's requests to end the program (SIGTERM, SIGINT, SIGHUP: shutdown, Ctrl+C, the
// terminal closing) turned into a Qt signal on the main thread, so the program can close the way
// it does when the operator closes it instead of dying with unsaved work.
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace orv {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Catches the three signals while it lives (one at a time in a process); the previous
    // handlers come back when it goes. Without a socket pair the signals keep their defaults.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool active() const { return notifier_ != nullptr; }

    // The usual answer to a request: boxes are no longer shown (their texts go to the standard
    // error), the dialogs waiting for an answer are cancelled (each runs its own loop; a login
    // dialog cancelled ends the program by itself), then the main window closes as the operator's
    // close does and the event loop ends when it closed. Whatever still waits after MaxEndingMs,
    // or a second request, ends the event loops at once.
    void closeOnRequest(QWidget *mainWindow);
    static constexpr int MaxEndingMs = 4000;

signals:
    // Emitted from the event loop, once per signal received.
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier *notifier_ = nullptr;
    bool ending_ = false;
};

} // namespace orv
