// Request paths decoded to the program's names.
#include <gtest/gtest.h>

#include "server/core/page_path.h"
#include "server/http/request_path.h"

namespace {

TEST(RequestPath, DecodesUtf8AndShiftJisToTheProgramsCodePage) {
  const struct {
    const char* path;
    std::string decoded;
  } cases[] = {
      {"index.html", "index.html"},
      {"my%20page.html", "my page.html"},
      {"%E4%BA%88%E5%AE%9A.html", "予定.html"},           // UTF-8, as a browser sends a name
      {"%e4%ba%88%e5%ae%9a.html", "予定.html"},           // either case of hexadecimal digits
      {"Icon/%83n%81%5B%83g.png", "Icon/ハート.png"},      // Shift-JIS, from links of stored names
      {"%F0%9F%98%80.txt", "&#128512;.txt"},              // a character Shift-JIS lacks
      {"%ED%A0%80%C0%AF.txt", "\xED\xA0\x80\xC0\xAF.txt"},   // a surrogate, an overlong "/": no UTF-8
      {"100%.html", "100%.html"},                         // "%" without two digits stays
      {"a%2.html", "a%2.html"},
      {"a%zz.html", "a%zz.html"},
      {"a%00.html", "a%00.html"},                         // no name holds a zero byte
      {"%2E%2E/x", "../x"},                               // decoded, then checked by the caller
      {"a%2Fb", "a/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeRequestPath(c.path), c.decoded) << c.path;
  EXPECT_FALSE(IsPortalPath(DecodeRequestPath("%2e%2e/secret")));
  EXPECT_FALSE(IsPortalPath(DecodeRequestPath("%2Fetc/passwd")));
}

TEST(RequestPath, IconLinksFromPagesInSubFoldersStartAtTheRoot) {
  EXPECT_EQ(IconFolderLink("index.html"), "./QuintabelleData/Icon/");
  EXPECT_EQ(IconFolderLink("sub/index.html"), "/QuintabelleData/Icon/");
  EXPECT_EQ(IconFolderLink("a/b/c.html"), "/QuintabelleData/Icon/");
}

}  // namespace
