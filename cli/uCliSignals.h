#pragma once

namespace eeb::cli {

// SIGINT and SIGTERM ask a batch to stop after the request in progress: the first one is noted, a second
// one ends the program at once. A closed pipe on standard output becomes a failed write (SIGPIPE ignored),
// which the program reports with its own status.
void CatchStopSignals();
// The signal that asked to stop; 0 for none.
int StopSignal();

}  // namespace eeb::cli
