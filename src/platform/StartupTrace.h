#pragma once
// ORV_STARTUP_TRACE: the moments of a program's start on stderr ("orv-trace <what> <us>"), for the
// start-up benchmarks and the unattended start tests.
namespace orv::StartupTrace {

void start();                  // the clock's zero: the first thing main() does
bool enabled();
void mark(const char *what);   // prints when ORV_STARTUP_TRACE is set

} // namespace orv::StartupTrace
