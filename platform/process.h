// Helper programs: found on the search path and run with a fixed argument
// list, never through a shell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when name is an executable file in one of the folders of PATH (or,
// for a name with a "/", that file itself).
bool IsProgramAvailable(const std::string& name);

// Runs argv[0] (looked up in PATH) with the arguments argv[1..], input on
// its standard input and its output and errors discarded. Waits for it up
// to timeoutMs, then kills it. True when it ran and exited with status 0.
bool RunWithInput(const std::vector<std::string>& argv, std::string_view input, int timeoutMs);

// Runs argv as RunWithInput does, with empty input, and collects what it
// writes on its standard output, at most limit bytes (a helper with more
// to say is killed). True when it exited with status 0 within timeoutMs.
bool RunForOutput(const std::vector<std::string>& argv, size_t limit, int timeoutMs, std::string& output);

}  // namespace platform
