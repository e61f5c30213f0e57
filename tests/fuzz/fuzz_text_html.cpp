// Stored texts written into pages. Whatever the bytes (stray lead bytes,
// markup, references, addresses), no escaper's output holds a "<", ">",
// "\"" or "&" that the escaper did not write for its own entities, line
// breaks and links; a link shows the address it leads to. The escapers
// without links give the text back when their entities are read, and the
// text with links keeps no line end that a break should have replaced.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "server/core/char_reference.h"
#include "server/core/html_escape.h"
#include "server/core/html_text.h"
#include "server/core/sjis.h"

namespace {

constexpr std::string_view kEntities[][2] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "},
};

// The "&" at html[i] starts an entity or a reference passed on purpose;
// a link's end may cut off either's ";".
bool IsWrittenAmpersand(std::string_view html, size_t i) {
  std::string_view rest = html.substr(i);
  if (PassedReferenceLength(rest) > 0) return true;
  for (std::string_view entity : {"&amp", "&lt", "&gt", "&quot", "&nbsp", "&#"})
    if (rest.starts_with(entity)) return true;
  return false;
}

// Checks that html holds only markup the escapers write.
void CheckMarkup(std::string_view html, std::string_view input) {
  static constexpr std::string_view kLinkStart = "<a href=\"";
  static constexpr std::string_view kLinkMiddle = "\" target=\"_blank\">";
  for (size_t i = 0; i < html.size(); ++i) {
    std::string_view rest = html.substr(i);
    switch (html[i]) {
      case '&':
        FUZZ_CHECK(IsWrittenAmpersand(html, i), input);
        break;
      case '<': {
        if (rest.starts_with("<br>") || rest.starts_with("</a>")) {
          i += 3;
          break;
        }
        FUZZ_CHECK(rest.starts_with(kLinkStart), input);
        size_t end = rest.find('"', kLinkStart.size());
        FUZZ_CHECK(end != std::string_view::npos && rest.substr(end).starts_with(kLinkMiddle), input);
        std::string_view address = rest.substr(kLinkStart.size(), end - kLinkStart.size());
        FUZZ_CHECK(address.find_first_of("<>") == std::string_view::npos, input);
        std::string_view shown = rest.substr(end + kLinkMiddle.size(), address.size());
        FUZZ_CHECK(shown == address && rest.substr(end + kLinkMiddle.size() + address.size()).starts_with("</a>"),
                   input);
        // The address is checked as a link text too: go on inside it.
        i += end + kLinkMiddle.size() - 1;
        break;
      }
      case '>':
      case '"':
        FUZZ_CHECK(false && "stray > or quote", input);
        break;
      default:
        break;
    }
  }
}

// html with its entities read; references stay as they are.
std::string ReadEntities(std::string_view html) {
  std::string text;
  for (size_t i = 0; i < html.size(); ++i) {
    bool replaced = false;
    for (const auto& entity : kEntities) {
      if (html.substr(i).starts_with(entity[0])) {
        text += entity[1];
        i += entity[0].size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) text += html[i];
  }
  return text;
}

// What the escapers for names and fields give back: a lead byte that ends
// the text alone is written as the character a browser shows for it.
std::string ShownText(std::string_view text) {
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += sjis::CharLength(text, i)) last = i;
  bool lone = !text.empty() && last == text.size() - 1 && sjis::IsLeadByte(static_cast<unsigned char>(text[last]));
  if (!lone) return std::string(text);
  return std::string(text.substr(0, last)) + "&#65533;";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::string (*escape)(std::string_view) : {EscapeHtml, EscapeTextArea}) {
    std::string html = escape(text);
    CheckMarkup(html, text);
    FUZZ_CHECK(ReadEntities(html) == ShownText(text), text);
  }
  std::string entities = TextToEntities(text);
  CheckMarkup(entities, text);
  FUZZ_CHECK(ReadEntities(entities) == text, text);
  std::string html = TextToHtml(text);
  CheckMarkup(html, text);
  FUZZ_CHECK(html.find("\r\n") == std::string::npos, text);
  return 0;
}
