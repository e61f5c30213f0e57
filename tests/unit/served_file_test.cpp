#include "server/http/served_file.h"

#include <gtest/gtest.h>

namespace {

// Real paths: every link already followed.
TEST(MayServeRealPath, OnlyPortalFilesOutsideTheStoresAndNotTheSettings) {
  const std::string portal = "/home/u/portal/";
  const std::string settings = "/home/u/portal/Quintabelle.ini";
  const struct {
    const char* real;
    bool served;
  } cases[] = {
      {"/home/u/portal/index.html", true},
      {"/home/u/portal/sub/page.html", true},
      {"/home/u/portal/QuintabelleData/Icon/a.png", true},
      {"/home/u/portal/QuintabelleData/Icon/sub/a.png", true},
      {"/home/u/portal/QuintabelleData/ToDo.log", false},
      {"/home/u/portal/QuintabelleData/PasswordMgr.log", false},
      {"/home/u/portal/QuintabelleData/202612.log", false},
      {"/home/u/portal/QuintabelleData/Iconx/a.png", false},
      {"/home/u/portal/QuintabelleData/Icon", false},
      {"/home/u/portal/Quintabelle.ini", false},
      {"/home/u/portal/QuintabelleDataX/a.html", true},
      {"/etc/passwd", false},
      {"/home/u/portal2/index.html", false},  // a neighbour whose name starts alike
      {"/home/u/portalindex.html", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MayServeRealPath(c.real, portal, settings), c.served) << c.real;
  // The settings file is refused wherever it lies, and nothing is served
  // when the portal folder could not be told.
  EXPECT_FALSE(MayServeRealPath("/home/u/portal/conf/q.ini", portal, "/home/u/portal/conf/q.ini"));
  EXPECT_TRUE(MayServeRealPath("/home/u/portal/index.html", portal, ""));
  EXPECT_FALSE(MayServeRealPath("/home/u/portal/index.html", "", ""));
}

}  // namespace
