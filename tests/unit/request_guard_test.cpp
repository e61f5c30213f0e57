/*
 * Tests the request guards, each as a table of inputs and expected results with the input printed
 * on failure. IsLoopbackHost decides which Host values name this machine. IsCrossSiteRequest
 * judges Origin and Sec-Fetch-Site against the Host. HeadRefusal refuses a parsed head whose path
 * exceeds its field. IsPortalPath and PageOfPath keep page paths inside the portal folder.
 */
#include "server/http/request_guard.h"

#include <gtest/gtest.h>

#include "server/core/page_path.h"

namespace {

TEST(RequestGuard, LoopbackHostNames) {
  const struct {
    const char* host;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true},        {"127.0.0.1:8080", true},    {"localhost", true},
      {"localhost:80", true},     {"LocalHost:8080", true},    {"[::1]", true},
      {"[::1]:8080", true},       {"localhost:", false},       {"localhost:80a", false},
      {"localhost.evil.com", false}, {"127.0.0.1.nip.io", false}, {"evil.com", false},
      {"127.0.0.2", false},       {"localhost:1234567", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(RequestGuard, CrossSiteRequests) {
  const struct {
    const char* origin;
    const char* fetchSite;
    bool crossSite;
  } cases[] = {
      {"", "", false},
      {"", "same-origin", false},
      {"", "none", false},
      {"", "cross-site", true},
      {"", "same-site", true},
      {"", "Cross-Site", true},
      {"http://localhost:8080", "", false},
      {"http://evil.com", "", true},
      {"null", "", true},
      {"http://127.0.0.1:8080", "", true},  // another origin than the Host names
      {"https://localhost:8080", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsCrossSiteRequest(c.origin, c.fetchSite, "localhost:8080"), c.crossSite)
        << c.origin << " " << c.fetchSite;
}

// A path longer than its field is refused, never cut to another page's
// name; a long query behind a path that fits goes on.
TEST(RequestGuard, PathsOverTheirCapacityAreRefused) {
  // The path part after '/' may hold 511 bytes, and 512 gives 414. The query does not count toward
  // this. The fourth path is 502 + 15 = 517 bytes, so it is refused rather than cut to a different
  // page name.
  const struct {
    std::string target;
    std::string host;
    const char* refusal;  // nullptr: goes on
  } cases[] = {
      {"/" + std::string(511, 'a'), "localhost", nullptr},
      {"/" + std::string(512, 'a'), "localhost", "414 URI Too Long"},
      {"/" + std::string(511, 'a') + "?system=Cale&pad=" + std::string(2000, 'p'), "localhost", nullptr},
      {"/" + std::string(502, 'a') + "/plain.html.bak", "localhost", "414 URI Too Long"},
      {"/" + std::string(512, 'a'), "evil.example", "403 Forbidden"},  // the host is checked first
  };
  for (const auto& c : cases) {
    RequestHead head;
    // Only the request line and Host are given, so HeadRefusal judges a GET with nothing else.
    ParseRequestHead("GET " + c.target + " HTTP/1.1\r\nHost: " + c.host, head);
    const char* refusal = HeadRefusal(head);
    if (c.refusal == nullptr)
      EXPECT_EQ(refusal, nullptr) << c.target.size();
    else
      EXPECT_STREQ(refusal, c.refusal) << c.target.size();
  }
}

// A path passes only if it is relative, non-empty and has no '..' step. '/' and '\' both split
// steps, and 'a..b' is no step. A '\' right after the byte \x81 belongs to that character. In
// 'a\x81\\\\..\\x' the second '\' splits, so '..' becomes a step.
TEST(PagePath, StaysInsideThePortalFolder) {
  const struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"index.html", true},     {"sub/page.htm", true},       {"a..b.html", true},
      {"tmp", true},            {"..", false},                {"../secret", false},
      {"sub/../../x", false},   {"sub\\..\\x", false},        {"/etc/passwd", false},
      {"\\x", false},           {"C:/x", false},              {"", false},
      {"sub/..", false},
      // "表" ends in the byte "\", which splits no step; a lone "\" does.
      {"表..", true},            {"\x81\\..", true},          {"\x81/..", false},
      {"a\x81\\..\\x", true},        {"a\x81\\\\..\\x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPortalPath(c.path), c.inside) << c.path;
}

// An empty path or one ending in '/' gets index.html appended; any other path is unchanged, so
// 'sub' stays 'sub'. The last check shows the appended page from '../' is still refused.
TEST(PagePath, AFolderPathNamesItsIndexPage) {
  const struct {
    const char* path;
    const char* page;
  } cases[] = {
      {"", "index.html"},          {"sub/", "sub/index.html"}, {"a/b/", "a/b/index.html"},
      {"page.html", "page.html"},  {"sub", "sub"},             {"../", "../index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(PageOfPath(c.path), c.page) << c.path;
  EXPECT_FALSE(IsPortalPath(PageOfPath("../")));
}

}  // namespace
