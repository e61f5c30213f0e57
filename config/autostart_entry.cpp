#include "config/autostart_entry.h"

namespace {

// Characters that force quoting in an Exec argument.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#`()";

// Characters that stay special inside the quotes and take a backslash.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// The escapes of every string value in the entry file, applied last.
std::string EscapeValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string ExecArgument(std::string_view arg) {
  bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : arg) {
    if (c == '%') {
      out += "%%";  // a lone % would start a field code
      continue;
    }
    if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return EscapeValue(out);
}

std::string AutostartEntryText(const std::vector<std::string>& command) {
  std::string exec;
  for (const std::string& arg : command) {
    if (!exec.empty()) exec += ' ';
    exec += ExecArgument(arg);
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quintabelle\n"
         "Exec=" + exec + "\n"
         "Terminal=false\n";
}
