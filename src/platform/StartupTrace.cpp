#include "platform/StartupTrace.h"
#include <QElapsedTimer>
#include <cstdio>

namespace orv {

namespace {
QElapsedTimer &clock()
{
    static QElapsedTimer c;
    return c;
}
// Set once, before the application object and any thread exist.
bool g_on = false;
} // namespace

void startupTraceBegin(bool on)
{
    g_on = on;
    clock().start();
}

bool startupTraceOn()
{
    return g_on;
}

void startupTrace(const char *what)
{
    if (!startupTraceOn())
        return;
    if (!clock().isValid())
        clock().start();
    std::fprintf(stderr, "orv-trace %s %lld\n", what, static_cast<long long>(clock().nsecsElapsed() / 1000));
    std::fflush(stderr);
}

} // namespace orv
