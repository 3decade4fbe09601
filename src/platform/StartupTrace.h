#pragma once
// The moments of a program's start ("login-shown", "login-ok", "main-shown" ...) printed on stderr
// as "orv-trace <what> <microseconds since startupTraceBegin>", when the program was started with
// its trace on (ArranquePrograma::traza): the start-up benchmarks and the tests that wait for a
// program to be up read them. Off, every call is a no-op.
namespace orv {

// Call first thing in the program's main routine: the clock the trace counts from, and whether
// the moments are printed.
void startupTraceBegin(bool on);
bool startupTraceOn();
void startupTrace(const char *what);

} // namespace orv
