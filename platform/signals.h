// Stop requests from the terminal or the service manager (SIGINT, SIGTERM).
#pragma once

namespace platform {

void InstallStopSignals();
bool StopSignalled();
// A stop asked for from inside the process (the end of the desktop
// session), taken like a signal.
void RequestStop();

}  // namespace platform
