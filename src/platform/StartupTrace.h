#pragma once
// ORV_STARTUP_TRACE: the moments of a program's start on stderr ("orv-trace <what> <µs>"), for
// the start-up benchmarks and the tests that start a built program. Silent without the variable.
namespace orv::StartupTrace {

// Starts the clock the moments are measured from (call first thing in main).
void start();
void mark(const char *what);
bool enabled();

} // namespace orv::StartupTrace
