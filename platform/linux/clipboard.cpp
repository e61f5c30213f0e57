#include "platform/clipboard.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/charset.h"
#include "platform/process.h"
#include "platform/wipe.h"

namespace platform {

namespace {

// A helper that has not taken the text by then is given up on.
constexpr int kHelperTimeoutMs = 3000;

struct ClipboardHelper {
  const char* display;  // the environment variable its desktop sets
  std::vector<std::string> argv;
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

std::vector<std::string> DesktopHelper() {
  static const ClipboardHelper kHelpers[] = {
      {"WAYLAND_DISPLAY", {"wl-copy"}},
      {"DISPLAY", {"xclip", "-selection", "clipboard"}},
      {"DISPLAY", {"xsel", "--clipboard", "--input"}},
  };
  for (const ClipboardHelper& helper : kHelpers)
    if (HasVariable(helper.display) && IsProgramAvailable(helper.argv[0])) return helper.argv;
  return {};
}

}  // namespace

bool SetClipboardText(std::string_view text, std::string_view command) {
  std::vector<std::string> argv = command.empty() ? DesktopHelper() : SplitCommand(command);
  if (argv.empty()) return false;
  std::optional<std::string> utf8 = ShiftJisToUtf8(text);
  if (!utf8) return false;
  bool ok = RunWithInput(argv, *utf8, kHelperTimeoutMs);
  // The clipboard text may be a password.
  WipeString(*utf8);
  return ok;
}

}  // namespace platform
