#include "platform/StartupTrace.h"
#include <QElapsedTimer>
#include <QtGlobal>
#include <cstdio>

namespace orv::StartupTrace {

namespace {
QElapsedTimer &clock()
{
    static QElapsedTimer c;
    return c;
}
} // namespace

void start() { clock().start(); }

bool enabled()
{
    static const bool on = qEnvironmentVariableIsSet("ORV_STARTUP_TRACE");
    return on;
}

void mark(const char *what)
{
    if (!enabled())
        return;
    const long long us = clock().isValid() ? static_cast<long long>(clock().nsecsElapsed() / 1000) : 0;
    std::fprintf(stderr, "orv-trace %s %lld\n", what, us);
    std::fflush(stderr);
}

} // namespace orv::StartupTrace
