#include "server/core/html_escape.h"

#include "server/core/char_reference.h"
#include "server/core/sjis.h"

namespace {

// A browser shows a lead byte without its trail byte as this character.
constexpr char kNoCharacter[] = "&#65533;";

// True when text ends in a lead byte that stands alone: written as it is,
// the browser would join it to the next byte of the page.
bool EndsInLoneLeadByte(std::string_view text) {
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += sjis::CharLength(text, i)) last = i;
  return !text.empty() && last == text.size() - 1 && sjis::IsLeadByte(static_cast<unsigned char>(text[last]));
}

}  // namespace

// Byte by byte: none of the four is ever part of a double-byte character.
// Runs without one are copied whole.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        // A reference the browser sent passes as it is.
        if (size_t reference = PassedReferenceLength(text.substr(i)); reference > 0) {
          i += reference - 1;
          continue;
        }
        entity = "&amp;";
        break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    out.append(text.substr(run, i - run)).append(entity);
    run = i + 1;
  }
  out.append(text.substr(run));
  if (EndsInLoneLeadByte(text)) out.replace(out.size() - 1, 1, kNoCharacter);
  return out;
}

// A text area needs the same: references pass, the four are escaped.
std::string EscapeTextArea(std::string_view text) { return EscapeHtml(text); }
