// Stop requests from the terminal or the service manager (SIGINT, SIGTERM).
#pragma once

namespace platform {

void InstallStopSignals();
bool StopSignalled();

}  // namespace platform
