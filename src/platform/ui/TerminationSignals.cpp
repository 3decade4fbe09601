#include "platform/ui/TerminationSignals.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr int Caught[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the notifier. A handler may only do
// async-signal-safe work, so it just passes the signal number on through the pair.
int gPair[2] = {-1, -1};
struct sigaction gPrevious[sizeof(Caught) / sizeof(Caught[0])];

void onSignal(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // Non-blocking: if the pair is full, enough signals are already waiting to close the program.
    [[maybe_unused]] const ssize_t n = ::write(gPair[0], &b, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (gPair[0] >= 0)
        return;   // another instance has them
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPair) != 0) {
        gPair[0] = gPair[1] = -1;
        return;
    }
    ::fcntl(gPair[0], F_SETFL, ::fcntl(gPair[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(gPair[1], F_SETFL, ::fcntl(gPair[1], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(gPair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &sa, &gPrevious[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &gPrevious[i], nullptr);
    delete notifier_;
    notifier_ = nullptr;
    ::close(gPair[0]);
    ::close(gPair[1]);
    gPair[0] = gPair[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char b = 0;
    while (::read(gPair[1], &b, 1) == 1)
        emit terminationRequested(int(b));
}

void TerminationSignals::closeOnRequest(QWidget *mainWindow)
{
    connect(this, &TerminationSignals::terminationRequested, mainWindow, [this, mainWindow] {
        // A second request while the first is under way: the program ends now.
        if (ending_) {
            QCoreApplication::exit(0);
            return;
        }
        ending_ = true;
        // Nobody is there to answer a box once the system asked the program to end: what the
        // close has to say goes to the standard error, answered the way that changes nothing.
        MessageBox::setHook([](const MessageBox::Request &r) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(r.text));
            std::fflush(stderr);
            switch (r.buttons) {
            case MessageBox::Buttons::YesNo: return MessageBox::Answer::No;
            case MessageBox::Buttons::OkCancel: return MessageBox::Answer::Cancel;
            default: return MessageBox::Answer::Ok;
            }
        });
        for (int i = 0; i < 8; ++i) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto *dlg = qobject_cast<QDialog *>(modal))
                dlg->reject();
            else
                modal->close();
        }
        QTimer::singleShot(0, mainWindow, [mainWindow] {
            if (mainWindow->close())
                QCoreApplication::exit(0);
        });
        // Whatever still waits (a window that refuses to close, a loop of its own), the program
        // ends within moments: what was recorded is in the database already.
        QTimer::singleShot(MaxEndingMs, this, [] { QCoreApplication::exit(0); });
    });
}

} // namespace orv
