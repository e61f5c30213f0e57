// A module's commands as data: the value of "mode" and the operation it
// runs, looked up in one place for every module.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "server/core/command_error.h"
#include "server/core/request_info.h"

template <class Module>
struct ModeEntry {
  std::string_view mode;
  int (*run)(Module& module, const std::string& params, RequestInfo& request);
  // The operation changes stored data: its answer is the redirect to the
  // page itself, so a reload does not run it again.
  bool changesData = false;
};

// Runs the operation whose mode is the whole value (case matters) and
// gives 1 when it succeeded, else 0. A mode no entry names is handled by
// doing nothing: 1. A form that an operation turned down without saying
// why is answered with a general refusal, never with silence.
template <class Module, size_t N>
int RunMode(const ModeEntry<Module> (&modes)[N], std::string_view mode, Module& module,
            const std::string& params, RequestInfo& request) {
  for (const ModeEntry<Module>& entry : modes) {
    if (entry.mode != mode) continue;
    if (entry.changesData) request.redirectToPage = true;
    if (entry.run(module, params, request) != 0) return 1;
    if (request.method == "POST") RefuseCommand(request, kCommandRefused);
    return 0;
  }
  return 1;
}
