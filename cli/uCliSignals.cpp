#include "cli/uCliSignals.h"

#include <csignal>

namespace eeb::cli {

namespace {

volatile std::sig_atomic_t Caught = 0;

extern "C" void NoteStop(int ASignal) {
  if (Caught == 0) {
    Caught = ASignal;
    return;
  }
  // Asked twice: whatever is in progress is given up.
  std::signal(ASignal, SIG_DFL);
  std::raise(ASignal);
}

}  // namespace

void CatchStopSignals() {
#ifdef _WIN32
  std::signal(SIGINT, NoteStop);
  std::signal(SIGTERM, NoteStop);
#else
  struct sigaction Stop {};
  Stop.sa_handler = NoteStop;
  sigemptyset(&Stop.sa_mask);
  Stop.sa_flags = SA_RESTART;  // a write in progress goes on instead of failing
  sigaction(SIGINT, &Stop, nullptr);
  sigaction(SIGTERM, &Stop, nullptr);
  struct sigaction Ignore {};
  Ignore.sa_handler = SIG_IGN;
  sigemptyset(&Ignore.sa_mask);
  sigaction(SIGPIPE, &Ignore, nullptr);
#endif
}

int StopSignal() { return Caught; }

}  // namespace eeb::cli
