#include "server/core/html_text.h"

#include <gtest/gtest.h>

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
      {"http://x.jp http://x.jp",
       Link("http://x.jp&nbsp") + ";" + Link("http://x.jp")},  // the blank is an entity by then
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
  const std::string cases[] = {
      "a<b & \"c\" >",       "日本語 テキスト", "\x83<x", "x\x83",  "\x83\x83<",
      "& &amp; &&", "表\" ソ<", "\x81 \x81", "",
  };
  for (const std::string& text : cases) {
    std::string expected = ReplaceAllMb(text, "&", "&amp;");
    expected = ReplaceAllMb(expected, "\"", "&quot;");
    expected = ReplaceAllMb(expected, "<", "&lt;");
    expected = ReplaceAllMb(expected, ">", "&gt;");
    expected = ReplaceAllMb(expected, " ", "&nbsp;");
    EXPECT_EQ(TextToEntities(text), expected) << text;
  }
}
