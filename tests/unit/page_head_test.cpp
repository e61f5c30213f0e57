/*
 * Checks CopyPageHead. It skips a page's first line and copies each later line, with CRLF, into
 * out until a line holds a lower-case or upper-case body tag closed on the same line. From that
 * line it writes only the tag. Long lines are written in pieces no longer than the line limit. A
 * page with no such line fails and leaves the lines copied so far.
 */
#include "server/core/page_head.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Text before and after the tag on its line is dropped. A mixed-case "<Body>" is not taken as the
// tag, and neither is a tag whose ">" is on the next line.
TEST(CopyPageHead, CopiesFromSecondLineThroughBodyTag) {
  const struct {
    std::string page;
    bool ok;
    std::string head;
  } cases[] = {
      {"<html>\r\n<head><title>t</title></head>\r\n<body bgcolor=white>rest\r\nmore\r\n", true,
       "<head><title>t</title></head>\r\n<body bgcolor=white>\r\n"},
      {"<!--qb-->\n<html><head>\nx <BODY>\n", true, "<html><head>\r\n<BODY>\r\n"},
      {"first\n<html><body>", true, "<body>\r\n"},  // last line without a line end
      {"first\n<Body>\nnext\n", false, "<Body>\r\nnext\r\n"},
      {"first\n<body\n>\n", false, ""},
      {"<body>\n", false, ""},  // the first line is never looked at
      {"only", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    qbtest::TempDir dir;
    dir.Write("page.html", c.page);
    std::string out;
    EXPECT_EQ(CopyPageHead(out, dir.In("page.html"), kPageLineLimit, false), c.ok) << c.page;
    EXPECT_EQ(out, c.head) << c.page;
  }
}

TEST(CopyPageHead, LongLinesComeInPieces) {
  qbtest::TempDir dir;
  dir.Write("page.html", "x\n" + std::string(2500, 'h') + "\n<body>\n");
  std::string out;
  ASSERT_TRUE(CopyPageHead(out, dir.In("page.html")));
  // With the default limit the 2500-byte line comes out as 2047 + 453 bytes.
  EXPECT_EQ(out, std::string(2047, 'h') + "\r\n" + std::string(453, 'h') + "\r\n<body>\r\n");

  out.clear();
  // A limit of 1023 cuts the first piece at 1023 bytes.
  ASSERT_TRUE(CopyPageHead(out, dir.In("page.html"), 1023, false));
  EXPECT_EQ(out.substr(0, 1025), std::string(1023, 'h') + "\r\n");
}

TEST(CopyPageHead, MissingPageOrFolderFails) {
  qbtest::TempDir dir;
  dir.Write("sub/page.html", "x\n<body>\n");
  std::string out;
  EXPECT_FALSE(CopyPageHead(out, dir.In("absent.html"), kPageLineLimit, false));
  // A folder path fails just as a missing file does, and nothing is written to out.
  EXPECT_FALSE(CopyPageHead(out, dir.In("sub"), kPageLineLimit, false));
  EXPECT_EQ(out, "");
}

}  // namespace
