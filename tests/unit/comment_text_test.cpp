#include "server/core/comment_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeWithLineBreaks, BreaksAfter1001BytesWithoutLineFeed) {
  const std::string a1001(1001, 'a');
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a+b%0D%0Ac", "a b\r\nc"},
      {"%26%3D", "&="},
      {"", ""},
      {std::string(1000, 'a'), std::string(1000, 'a')},
      {a1001, a1001 + "\r\n"},
      {std::string(2500, 'a'), a1001 + "\r\n" + a1001 + "\r\n" + std::string(498, 'a')},
      // The line feed itself counts as the first byte of the next line.
      {std::string(5, 'a') + "%0A" + std::string(1000, 'b'),
       std::string(5, 'a') + "\n" + std::string(1000, 'b') + "\r\n"},
      {std::string(999, 'a') + "%0D%0A" + "b", std::string(999, 'a') + "\r\n" + "b"},
      // Counted in bytes: the break may split a double-byte character.
      {std::string(1000, 'a') + "%82%A0", std::string(1000, 'a') + "\x82\r\n\xA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeWithLineBreaks(c.in), c.out) << c.in.substr(0, 40);
}

TEST(DecodeCommentText, ValueEndsAtNextAmpersand) {
  const struct {
    std::string params;
    std::optional<std::string> comment;
  } cases[] = {
      {"system=ToDo&mode=regist&table=WRITE1&comment=a+b%0D%0A&color=%23FF0000", "a b\r\n"},
      {"comment=&color=x", ""},
      {"comment=last", ""},  // no "&" behind it: empty
      {"mode=regist&color=x", std::nullopt},
      {"xcommenty=zz&", "=zz"},  // a plain search, as for every parameter
      {"comment", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeCommentText(c.params), c.comment) << c.params;
}

}  // namespace
