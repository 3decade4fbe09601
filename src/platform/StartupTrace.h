#pragma once
// ORV_STARTUP_TRACE: the moments of a program's start ("login-shown", "login-ok", "main-shown"
// ...) printed on stderr as "orv-trace <what> <microseconds since startupTraceBegin>", for the
// start-up benchmarks and the tests that wait for a program to be up.
namespace orv {

// Call first thing in main(): the clock the trace counts from.
void startupTraceBegin();
bool startupTraceOn();
void startupTrace(const char *what);

} // namespace orv
