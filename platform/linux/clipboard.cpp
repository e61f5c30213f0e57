#include "platform/clipboard.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/wipe.h"

namespace platform {

namespace {

// A helper that has not taken the text by then is given up on.
constexpr int kHelperTimeoutMs = 3000;

// The programs of one desktop clipboard: the one that takes text on its
// input, the one that reads it back, and the one that empties it (empty:
// the first one, given no text).
struct ClipboardHelper {
  const char* display;  // the environment variable its desktop sets
  std::vector<std::string> copy;
  std::vector<std::string> paste;
  std::vector<std::string> clear;
};

std::vector<std::string> SplitCommand(std::string_view command) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < command.size()) {
    size_t start = command.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    size_t end = command.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = command.size();
    words.emplace_back(command.substr(start, end - start));
    pos = end;
  }
  return words;
}

bool HasVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

const ClipboardHelper* DesktopHelper() {
  static const ClipboardHelper kHelpers[] = {
      {"WAYLAND_DISPLAY", {"wl-copy"}, {"wl-paste", "--no-newline"}, {"wl-copy", "--clear"}},
      {"DISPLAY", {"xclip", "-selection", "clipboard"}, {"xclip", "-selection", "clipboard", "-o"}, {}},
      {"DISPLAY", {"xsel", "--clipboard", "--input"}, {"xsel", "--clipboard", "--output"},
       {"xsel", "--clipboard", "--clear"}},
  };
  for (const ClipboardHelper& helper : kHelpers)
    if (HasVariable(helper.display) && IsProgramAvailable(helper.copy[0])) return &helper;
  return nullptr;
}

}  // namespace

bool SetClipboardText(std::string_view text, std::string_view command) {
  if (!command.empty()) return RunWithInput(SplitCommand(command), text, kHelperTimeoutMs);
  const ClipboardHelper* helper = DesktopHelper();
  return helper != nullptr && RunWithInput(helper->copy, text, kHelperTimeoutMs);
}

bool ClearClipboardText(std::string_view text, std::string_view command) {
  if (!command.empty()) return RunWithInput(SplitCommand(command), "", kHelperTimeoutMs);
  const ClipboardHelper* helper = DesktopHelper();
  if (helper == nullptr) return false;
  // One byte more than the text tells a longer one apart.
  std::string held;
  bool read = RunForOutput(helper->paste, text.size() + 1, kHelperTimeoutMs, held);
  bool same = read && held == text;
  // What was read may be a password too.
  WipeString(held);
  if (!same) return read;
  return RunWithInput(helper->clear.empty() ? helper->copy : helper->clear, "", kHelperTimeoutMs);
}

}  // namespace platform
