// For any input bytes, no escaper's output holds a "<", ">", "\"" or "&"
// that the escaper did not write itself: random texts, weighted towards
// the bytes that matter (lead bytes, markup, references, addresses), from
// a fixed seed so that a failure comes back the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "server/core/char_reference.h"
#include "server/core/html_escape.h"
#include "server/core/html_text.h"
#include "server/core/sjis.h"

namespace {

constexpr int kTexts = 200000;
constexpr unsigned kSeed = 20261216;

std::string RandomText(std::mt19937& random) {
  static const std::string_view kPieces[] = {
      "<", ">", "\"", "&", " ", "\r\n", "\r", "\n", "http://", "&#128512;", "&#60;", "&amp;",
      "\x81", "\x9F", "\xE0", "\xFC", "\x83", "表", "ソ", "あ", ";", "a", "(", "/", "=",
  };
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> coin(0, 2);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    if (coin(random) == 0)
      text += static_cast<char>(byte(random));
    else
      text += kPieces[piece(random)];
  }
  return text;
}

// The "&" at text[i] starts what an escaper writes: an entity, or a
// reference it passes on purpose; a link's end may cut off either's ";".
bool IsWrittenAmpersand(std::string_view text, size_t i) {
  if (PassedReferenceLength(text.substr(i)) > 0) return true;
  for (std::string_view entity : {"&amp", "&lt", "&gt", "&quot", "&nbsp", "&#"})
    if (text.substr(i).starts_with(entity)) return true;
  return false;
}

// Empty when html holds only what the escapers write; else where it went wrong.
std::string StrayMarkup(std::string_view html) {
  static constexpr std::string_view kLinkStart = "<a href=\"";
  static constexpr std::string_view kLinkMiddle = "\" target=\"_blank\">";
  for (size_t i = 0; i < html.size(); ++i) {
    std::string_view rest = html.substr(i);
    switch (html[i]) {
      case '&':
        if (!IsWrittenAmpersand(html, i)) return "stray & at " + std::to_string(i);
        break;
      case '<':
        if (rest.starts_with("<br>") || rest.starts_with("</a>")) {
          i += 3;
          break;
        }
        if (rest.starts_with(kLinkStart)) {
          size_t end = rest.find('"', kLinkStart.size());
          std::string_view address = rest.substr(kLinkStart.size(), end - kLinkStart.size());
          if (end == std::string_view::npos || address.find_first_of("<>") != std::string_view::npos ||
              !rest.substr(end).starts_with(kLinkMiddle))
            return "broken link at " + std::to_string(i);
          i += end + kLinkMiddle.size() - 1;
          break;
        }
        return "stray < at " + std::to_string(i);
      case '>':
      case '"':
        return std::string("stray ") + html[i] + " at " + std::to_string(i);
      default:
        break;
    }
  }
  return std::string();
}

std::string Hex(std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ' ';
  }
  return out;
}

TEST(EscaperProperty, NoInputBytesBringMarkupThroughAnyEscaper) {
  const struct {
    const char* name;
    std::string (*escape)(std::string_view);
  } escapers[] = {
      {"EscapeHtml", EscapeHtml},
      {"EscapeTextArea", EscapeTextArea},
      {"TextToEntities", TextToEntities},
      {"TextToHtml", TextToHtml},
  };
  std::mt19937 random(kSeed);
  for (int n = 0; n < kTexts; ++n) {
    std::string text = RandomText(random);
    for (const auto& escaper : escapers) {
      std::string stray = StrayMarkup(escaper.escape(text));
      ASSERT_EQ(stray, "") << escaper.name << " of " << Hex(text);
    }
  }
}

// A page goes on after an escaped name or text: the escaped text + "」"
// must end in a whole "」", whatever the text's last byte.
TEST(EscaperProperty, NoEscapedTextTakesTheNextCharacter) {
  const struct {
    const char* name;
    std::string (*escape)(std::string_view);
  } escapers[] = {
      {"EscapeHtml", EscapeHtml},
      {"EscapeTextArea", EscapeTextArea},
  };
  std::mt19937 random(kSeed);
  for (int n = 0; n < kTexts / 4; ++n) {
    std::string text = RandomText(random);
    for (const auto& escaper : escapers) {
      std::string page = escaper.escape(text) + "」";
      size_t last = 0;
      for (size_t i = 0; i < page.size(); i += sjis::CharLength(page, i)) last = i;
      ASSERT_EQ(page.substr(last), "」") << escaper.name << " of " << Hex(text);
    }
  }
  EXPECT_EQ(EscapeHtml("needle\x82"), "needle&#65533;");
  EXPECT_EQ(EscapeHtml("\x82\x82"), "\x82\x82");  // a whole character
  EXPECT_EQ(EscapeHtml("\x82\x82\x82"), "\x82\x82&#65533;");
  EXPECT_EQ(EscapeHtml("\x82<"), "\x82&lt;");  // "<" ends no character: the byte stays
}

// The faults that the property found, kept as plain cases: a lead byte
// before a byte that cannot end its character.
TEST(EscaperProperty, LeadByteBeforeMarkupDoesNotHideIt) {
  EXPECT_EQ(TextToEntities("\x81<"), "\x81&lt;");
  EXPECT_EQ(TextToHtml("\x81\""), "\x81&quot;");
  EXPECT_EQ(TextToHtml("\x81<img/src=x/onerror=alert(77)//\x81>"),
            "\x81&lt;img/src=x/onerror=alert(77)//\x81&gt;");
  EXPECT_EQ(TextToHtml("a\x9F\r\nb"), "a\x9F<br>b");
  // A real double-byte character whose second byte is "\\" stays whole.
  EXPECT_EQ(TextToEntities("表<"), "表&lt;");
}

}  // namespace
