#include "server/core/html_escape.h"

#include "server/core/char_reference.h"

// Byte by byte: none of the four is ever part of a double-byte character.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&': {
        size_t reference = PassedReferenceLength(text.substr(i));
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
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A text area needs the same: references pass, the four are escaped.
std::string EscapeTextArea(std::string_view text) { return EscapeHtml(text); }
