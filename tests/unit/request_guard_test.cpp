#include "server/core/request_guard.h"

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
    const char* headers;
    bool crossSite;
  } cases[] = {
      {"", false},
      {"Sec-Fetch-Site: same-origin\r\n", false},
      {"Sec-Fetch-Site: none\r\n", false},
      {"Sec-Fetch-Site: cross-site\r\n", true},
      {"Sec-Fetch-Site: same-site\r\n", true},
      {"Origin: http://localhost:8080\r\n", false},
      {"Origin: http://evil.com\r\n", true},
      {"Origin: null\r\n", true},
      {"Origin: http://127.0.0.1:8080\r\n", true},  // another origin than the Host names
      {"Origin: https://localhost:8080\r\n", true},
  };
  for (const auto& c : cases) {
    std::string text = std::string("POST /index.html HTTP/1.1\r\nHost: localhost:8080\r\n") +
                       c.headers + "\r\n";
    EXPECT_EQ(IsCrossSiteRequest(text, "localhost:8080"), c.crossSite) << c.headers;
  }
}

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
  };
  for (const auto& c : cases) EXPECT_EQ(IsPortalPath(c.path), c.inside) << c.path;
}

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
