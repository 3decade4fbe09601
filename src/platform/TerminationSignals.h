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

signals:
    // Emitted from the event loop, once per signal received.
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier *notifier_ = nullptr;
};

// Closes the program's main window as the operator's close does when the system asks the program
// to end: a dialog waiting for an answer is cancelled first (a cancelled login ends the program by
// itself), then the window is closed, and the program ends with code 0 when it accepted the close.
void closeOnTermination(TerminationSignals &termination, QWidget *mainWindow);

} // namespace orv
