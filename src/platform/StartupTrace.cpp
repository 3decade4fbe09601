#include "platform/StartupTrace.h"
#include <QElapsedTimer>
#include <QtGlobal>
#include <cstdio>

namespace orv {

namespace {
QElapsedTimer &clock()
{
    static QElapsedTimer c;
    return c;
}
} // namespace

void startupTraceBegin()
{
    clock().start();
}

bool startupTraceOn()
{
    static const bool on = qEnvironmentVariableIsSet("ORV_STARTUP_TRACE");
    return on;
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
