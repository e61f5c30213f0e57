#include "platform/signals.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> g_stop{false};

// Runs on a thread of its own. Ctrl+C and Ctrl+Break ask the loop to stop;
// closing the console, logging off or shutting down end the process once
// the handler returns, so it gives the loop a moment to finish first.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_stop = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_stop = true;
      Sleep(2000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallStopSignals() {
  // A Windows-subsystem program starts with Ctrl+C ignored: take it again,
  // for a console the program was started from (--notify console).
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool StopSignalled() { return g_stop; }

void RequestStop() { g_stop = true; }

}  // namespace platform
