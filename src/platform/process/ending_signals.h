// The signals whose default action ends the process. Whatever must be
// saved or given back before the end (the trace, the terminal) catches
// these, does its part with async-signal-safe calls, and hands the signal
// on to the action that was there before.
#pragma once

#include <signal.h>

#include <array>

namespace platform {

// By name, those of signal(7); the realtime signals come after them.
inline constexpr std::array kEndingSignals = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Every signal whose default action ends the process, realtime ones included.
template <class Action>
void forEachEndingSignal(Action action) {
    for (int sig : kEndingSignals) action(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) action(sig);
}

// A fault (a bad access, a bad instruction, a division by zero) recurs when
// its handler returns, and so reaches the previous action by itself; any
// other signal, a fault's number sent by kill(2) too, has to be raised again.
inline bool recursByItself(int sig, const siginfo_t* info) {
    const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
    return fault && info != nullptr && info->si_code > 0;
}

}  // namespace platform
