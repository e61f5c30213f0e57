#include "server/core/html_escape.h"

#include "server/core/char_reference.h"

namespace {

std::string Escape(std::string_view text, bool quotes, bool passReferences) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&': {
        size_t reference = passReferences ? PassedReferenceLength(text.substr(i)) : 0;
        if (reference == 0) {
          out += "&amp;";
          break;
        }
        out.append(text.substr(i, reference));
        i += reference - 1;
        break;
      }
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (quotes) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string EscapeHtml(std::string_view text) { return Escape(text, true, true); }

std::string EscapeTextArea(std::string_view text) { return Escape(text, false, true); }
