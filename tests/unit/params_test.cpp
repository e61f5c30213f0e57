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
    {"a=1&xmode=b&mode=c", "mode", 5, 16, "b"},                        // first match counts
    {"/system.html?system=Week", "system", 7, 12, "html?system"},      // matches in the path, cut to 11
    {"/system.html?system=Week", "system", 7, 64, "html?system=Week"},
    {"newdir=abc&dir=5", "dir=", 4, 64, "abc"},                        // name ending in "="
    {"OldDir=a&Dir=b", "&Dir=", 5, 64, "b"},                           // "&" keeps it out of OldDir
    {"color=%23FF0000&x=1", "color", 9, 16, "FF0000"},                 // skip passes "=%23"
    {"a=1&mode=", "mode", 5, 16, ""},                                  // empty value
    {"a=1&mode", "mode", 5, 16, ""},                                   // fewer than skip bytes follow
    {"a=1", "mode", 5, 16, ""},                                        // absent
    {"system=ToDoListLonger", "system", 7, 12, "ToDoListLon"},         // cut to capacity - 1
    {"mode=a+b%20c&", "mode", 5, 16, "a+b%20c"},                       // not decoded
};

TEST(GetParam, LooksUpByPlainTextSearch) {
  for (const LookupCase& c : kLookups) {
    EXPECT_EQ(GetParam(c.text, c.name, c.skip, c.capacity), c.value)
        << c.text << " / " << c.name;
  }
}

TEST(HexDigitValue, AcceptsDigitsAndCapitalsOnly) {
  const std::string digits = "0123456789ABCDEF";
  for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(HexDigitValue(digits[i]), static_cast<int>(i));
  for (char c : std::string("abcdefG/:@`g \0", 14)) EXPECT_EQ(HexDigitValue(c), -1) << int(c);
}

TEST(DecodeFormValue, DecodesPercentAndPlus) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"%E3%81%82", "\xE3\x81\x82"},
      {"%e3", "\xF3"},            // 16 x (-1) + 3, modulo 256
      {"%ee", "\xEF"},            // 16 x (-1) + (-1)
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
