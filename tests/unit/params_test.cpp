#include "server/core/params.h"

#include <gtest/gtest.h>

namespace {

struct LookupCase {
  const char* text;
  const char* name;
  size_t skip;
  size_t capacity;
  const char* value;
};

const LookupCase kLookups[] = {
    {"/index.html?system=Cale&mode=edit", "system", 7, 12, "Cale"},
    {"/index.html?system=Cale&mode=edit", "mode", 5, 16, "edit"},      // last: runs to the end
    {"mode=c&a=1", "mode", 5, 16, "c"},                                // the start of a body
    {"a=1&xmode=b&mode=c", "mode", 5, 16, "c"},                        // never the end of another name
    {"/system.html?system=Week", "system", 7, 12, "Week"},             // never in the path
    {"/mode=a.html?system=Memo", "mode", 5, 16, ""},
    {"color=%23FF0000&x=1", "color", 9, 16, "FF0000"},                 // skip passes "=%23"
    {"a=1&mode=", "mode", 5, 16, ""},                                  // empty value
    {"a=1&mode", "mode", 5, 16, ""},                                   // no "=": no field
    {"a=1&modes=x", "mode", 5, 16, ""},                                // a longer name
    {"a=1", "mode", 5, 16, ""},                                        // absent
    {"system=ToDoListLonger", "system", 7, 12, "ToDoListLon"},         // cut to capacity - 1
    {"mode=a+b%20c&", "mode", 5, 16, "a+b%20c"},                       // not decoded
    // Words of a typed text are never fields, even when a browser sends
    // the text first.
    {"table=WRITE1&comment=new+icons+for+the+site&color=%2377CCFF&icon=star.png", "icon", 5, 256, "star.png"},
    {"table=WRITE1&comment=color+of+the+walls&color=%2377CCFF&icon=", "color", 9, 12, "77CCFF"},
    {"comment=colorful+balloons+for+the+party&color=%23000000", "color", 9, 12, "000000"},
    {"comment=a+mode=del&mode=rewrite", "mode", 5, 16, "rewrite"},
};

TEST(GetParam, FindsOnlyWholeFieldNames) {
  for (const LookupCase& c : kLookups) {
    EXPECT_EQ(GetParam(c.text, c.name, c.skip, c.capacity), c.value)
        << c.text << " / " << c.name;
  }
}

TEST(HexDigitValue, AcceptsDigitsAndLettersOfEitherCase) {
  const std::string digits = "0123456789ABCDEF";
  const std::string small = "0123456789abcdef";
  for (size_t i = 0; i < digits.size(); ++i) {
    EXPECT_EQ(HexDigitValue(digits[i]), static_cast<int>(i));
    EXPECT_EQ(HexDigitValue(small[i]), static_cast<int>(i));
  }
  for (char c : std::string("gG/:@`[ \0", 9)) EXPECT_EQ(HexDigitValue(c), -1) << int(c);
}

TEST(DecodeFormValue, DecodesPercentAndPlus) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"%E3%81%82", "\xE3\x81\x82"},
      {"%e3%81%82", "\xE3\x81\x82"},
      {"a%5cb.txt", "a\\b.txt"},    // small letters as browsers and tools may send them
      {"%95%5c.txt", "\x95\\.txt"},
      {"x%0d%0a.txt", "x\r\n.txt"},
      {"%3cscript%3e", "<script>"},
      {"%Gg", "\xEF"},            // no digits: 16 x (-1) + (-1), modulo 256
      {"a+b", "a b"},
      {"%2B", "+"},
      {"100%25", "100%"},
      {"%0D%0A", "\r\n"},
      {"plain", "plain"},
      {"%4", "@"},                // cut short: the missing digit counts 0
      {"%", std::string(1, '\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeFormValue(c.in), c.out) << c.in;
}

}  // namespace
