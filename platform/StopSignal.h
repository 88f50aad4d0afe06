// The signals that ask a run to stop (interrupt, terminate and, where there
// is one, hang-up). The first one sets a flag the shell's loop reads, so the
// run closes through its normal path and exits with 128 + the signal's
// number; a second one of the same kind ends the process at once, as it
// would have without the catching.
#pragma once

// Installs the handlers; called before the window system starts, so that it
// leaves them in place.
void CatchStopSignals();
// The number of the first stop signal received, 0 while none came.
int StopSignalReceived();
// A write past the file size limit (ulimit -f) fails with an error the
// writer reports instead of ending the process with SIGXFSZ; called first
// thing, before any output is written. Nothing to do where there is no such signal.
void IgnoreFileSizeSignal();
