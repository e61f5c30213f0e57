#include "server/core/html_text.h"

#include <gtest/gtest.h>

#include "server/core/char_reference.h"
#include "server/core/html_escape.h"

namespace {

std::string Link(const std::string& address) {
  return "<a href=\"" + address + "\" target=\"_blank\">" + address + "</a>";
}

TEST(TextToHtml, EscapesLinksAndBreaks) {
  const std::string longAddress = "http://example.com/" + std::string(300, 'x');
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a<b & c", "a&lt;b&nbsp;&amp;&nbsp;c"},
      {"say \"hi\">", "say&nbsp;&quot;hi&quot;&gt;"},
      {"&lt;", "&amp;lt;"},
      {"line1\r\nline2", "line1<br>line2"},
      {"lone\rcr\nlf", "lone\rcr\nlf"},
      {"see http://example.com/a\r\nnext",
       "see&nbsp;" + Link("http://example.com/a") + "<br>next"},
      {"(http://example.com/a)", "(" + Link("http://example.com/a") + ")"},
      {"[http://example.com/b]c", "[" + Link("http://example.com/b") + "]c"},
      {"http://a.jp,http://b.jp;", Link("http://a.jp") + "," + Link("http://b.jp") + ";"},
      // An address ends before an entity the escaping wrote for a blank,
      // a quote, "<" or ">"; its own "&" stays in it as "&amp;".
      {"http://x.jp http://x.jp", Link("http://x.jp") + "&nbsp;" + Link("http://x.jp")},
      {"go http://ex.com/x now", "go&nbsp;" + Link("http://ex.com/x") + "&nbsp;now"},
      {"http://ex.com/?a=1&b=2 x", Link("http://ex.com/?a=1&amp;b=2") + "&nbsp;x"},
      {"\"http://ex.com/q\"", "&quot;" + Link("http://ex.com/q") + "&quot;"},
      {"<http://ex.com/t>", "&lt;" + Link("http://ex.com/t") + "&gt;"},
      {"http://ex.com/&#128512;;x", Link("http://ex.com/&#128512;") + ";x"},
      {"http://", Link("http://")},
      {"https://example.com", "https://example.com"},
      {longAddress, Link(longAddress.substr(0, 256)) + longAddress.substr(256)},
      {"日本語 テキスト", "日本語&nbsp;テキスト"},
      // "ド" ends in the byte "h": no address starts inside a character.
      {"ドttp://x", "ドttp://x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToHtml(c.in), c.out) << c.in;
}

// An address is cut at 256 bytes of the escaped text: before an entity
// or a reference that the cut would split, never inside it.
TEST(TextToHtml, AddressLimitKeepsEntitiesWhole) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      // "&amp;" from byte 253 on: ";" would be the 258th byte.
      {"http://" + std::string(246, 'a') + "&b", Link("http://" + std::string(246, 'a')) + "&amp;b"},
      {"http://" + std::string(247, 'a') + " x", Link("http://" + std::string(247, 'a')) + "&nbsp;x"},
      {"http://" + std::string(245, 'a') + "&#128512;", Link("http://" + std::string(245, 'a')) + "&#128512;"},
      // Whole up to its ";" within the limit: the address's own "&" stays in it.
      {"http://" + std::string(244, 'a') + "&b", Link("http://" + std::string(244, 'a') + "&amp;") + "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToHtml(c.in), c.out) << c.in.size();
}

TEST(TextToHtml, AddressKeepsDoubleByteCharactersWhole) {
  // "表" ends in the byte "\"; "ソ" too. Neither ends the address.
  EXPECT_EQ(TextToHtml("http://a.jp/表ソ"), Link("http://a.jp/表ソ"));
  // A double-byte character straddling the 256th byte stays out of the link.
  std::string address = "http://" + std::string(248, 'a');  // 255 bytes
  std::string html = TextToHtml(address + "表");
  EXPECT_EQ(html, Link(address) + "表");
}

}  // namespace

// The one-pass escape must give what five whole-text replacements in turn
// give, also for bytes that are not well-formed code page 932.
TEST(TextToEntities, MatchesReplacingEachCharacterInTurn) {
  std::string cases[] = {
      "a<b & \"c\" >",       "日本語 テキスト", "\x83<x", "x\x83",  "\x83\x83<",
      "& &amp; &&", "表\" ソ<", "\x81 \x81", "", "",
  };
  // A long text, which is measured before it is written.
  for (int i = 0; i < 500; ++i) cases[9] += "日本 <b>&\"x\"";
  for (const std::string& text : cases) {
    std::string expected = ReplaceAllMb(text, "&", "&amp;");
    expected = ReplaceAllMb(expected, "\"", "&quot;");
    expected = ReplaceAllMb(expected, "<", "&lt;");
    expected = ReplaceAllMb(expected, ">", "&gt;");
    expected = ReplaceAllMb(expected, " ", "&nbsp;");
    EXPECT_EQ(TextToEntities(text), expected) << text;
  }
}

// A character reference that a browser sends for a character outside the
// code page shows as that character wherever stored text goes into a
// page; everything else stays text.
TEST(PassedReferenceLength, PassesWellFormedReferencesToCharactersOutsideTheCodePage) {
  const struct {
    std::string text;
    bool passed;
  } cases[] = {
      {"&#128512;", true},    // an emoji, as browsers send it
      {"&#x1F600;", true},    {"&#X1f600;", true},   {"&#134071;", true},  // 𠮷
      {"&#9829;", true},      {"&#54620;", true},    // ♥, Hangul
      {"&#65374;", true},     {"&#160;", true},      {"&#1114111;", true},  // full-width tilde, U+00A0, U+10FFFF
      {"&#0000128512;", true},
      // Malformed.
      {"&#128512", false},    {"&#;", false},        {"&#x;", false},      {"&#-65;", false},
      {"&#12a;", false},      {"&#xG;", false},      {"&128512;", false},  {"&#", false},
      // Out of range, surrogates, and what the page's own bytes carry.
      {"&#1114112;", false},  {"&#x110000;", false}, {"&#99999999999999999999;", false},
      {"&#55357;", false},    {"&#xDFFF;", false},
      {"&#60;", false},       {"&#x3C;", false},     {"&#38;", false},     {"&#0;", false},
      {"&#128;", false},      {"&#159;", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PassedReferenceLength(c.text + "rest") == c.text.size(), c.passed) << c.text;
    EXPECT_EQ(PassedReferenceLength(c.text + "rest") == 0, !c.passed) << c.text;
    std::string escaped = "&amp;" + c.text.substr(1);
    if (c.passed) {
      EXPECT_EQ(TextToHtml("a " + c.text), "a&nbsp;" + c.text);
      EXPECT_EQ(TextToEntities(c.text + "<"), c.text + "&lt;");
      EXPECT_EQ(EscapeTextArea("<" + c.text), "&lt;" + c.text);
    } else {
      EXPECT_EQ(TextToHtml(c.text), escaped) << c.text;
      EXPECT_EQ(TextToEntities(c.text), escaped) << c.text;
      EXPECT_EQ(EscapeTextArea(c.text), escaped) << c.text;
    }
  }
  // Names and form field values show the character as well, and an
  // attribute keeps its quotes escaped.
  EXPECT_EQ(EscapeHtml("&#128512;\".txt"), "&#128512;&quot;.txt");
  EXPECT_EQ(EscapeHtml("&#60;&#38;"), "&amp;#60;&amp;#38;");
  // References among other text, one after the other, and behind an "&".
  EXPECT_EQ(TextToHtml("&&#128512;&#128512;&amp;"), "&amp;&#128512;&#128512;&amp;amp;");
  EXPECT_EQ(TextToHtml("あ&#128512;\r\nい"), "あ&#128512;<br>い");
}

// The search and the clipboard take the character a passed reference names.
TEST(PassedReferenceLength, GivesTheCodePointOfAPassedReference) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"&#128512;", 0x1F600}, {"&#x1F600;", 0x1F600}, {"&#X1f600;", 0x1F600}, {"&#0000128512;", 0x1F600},
      {"&#160;", 0xA0},       {"&#1114111;", 0x10FFFF},
  };
  for (const auto& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(PassedReferenceLength(std::string(c.text) + "rest", value), std::string_view(c.text).size()) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // A reference that is not passed leaves value as it was.
  uint32_t untouched = 7;
  EXPECT_EQ(PassedReferenceLength("&#60;", untouched), 0u);
  EXPECT_EQ(untouched, 7u);
}
