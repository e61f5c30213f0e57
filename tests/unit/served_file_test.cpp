/*
 * Checks KindOfRealPath, which sorts an already-resolved path into a page, an icon or a refusal,
 * given the portal folder and the settings file. Icons come only from inside
 * QuintabelleData/Icon/, and everything else under QuintabelleData is refused. Folder matching
 * goes by whole names, so neighbours whose names start alike are refused.
 */
#include "server/http/served_file.h"

#include <gtest/gtest.h>

namespace {

// Real paths: every link already followed.
TEST(KindOfRealPath, OnlyPortalFilesOutsideTheStoresAndNotTheSettings) {
  // The trailing "/" on the portal path is what makes "/home/u/portal2/" and
  // "/home/u/portalindex.html" fall outside it.
  const std::string portal = "/home/u/portal/";
  const std::string settings = "/home/u/portal/Quintabelle.ini";
  const struct {
    const char* real;
    ServedKind kind;
  } cases[] = {
      {"/home/u/portal/index.html", ServedKind::Page},
      {"/home/u/portal/sub/page.html", ServedKind::Page},
      {"/home/u/portal/QuintabelleData/Icon/a.png", ServedKind::Icon},
      {"/home/u/portal/QuintabelleData/Icon/sub/a.png", ServedKind::Icon},
      {"/home/u/portal/QuintabelleData/ToDo.log", ServedKind::Refused},
      {"/home/u/portal/QuintabelleData/PasswordMgr.log", ServedKind::Refused},
      {"/home/u/portal/QuintabelleData/202612.log", ServedKind::Refused},
      {"/home/u/portal/QuintabelleData/Iconx/a.png", ServedKind::Refused},
      {"/home/u/portal/QuintabelleData/Icon", ServedKind::Refused},
      {"/home/u/portal/Quintabelle.ini", ServedKind::Refused},
      {"/home/u/portal/QuintabelleDataX/a.html", ServedKind::Page},
      {"/etc/passwd", ServedKind::Refused},
      {"/home/u/portal2/index.html", ServedKind::Refused},  // a neighbour whose name starts alike
      {"/home/u/portalindex.html", ServedKind::Refused},
      {"", ServedKind::Refused},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOfRealPath(c.real, portal, settings), c.kind) << c.real;
  // The settings file is refused wherever it lies, and nothing is served
  // when the portal folder could not be told.
  EXPECT_EQ(KindOfRealPath("/home/u/portal/conf/q.ini", portal, "/home/u/portal/conf/q.ini"), ServedKind::Refused);
  // An empty settings path refuses nothing extra, while an empty portal folder refuses every path.
  EXPECT_EQ(KindOfRealPath("/home/u/portal/index.html", portal, ""), ServedKind::Page);
  EXPECT_EQ(KindOfRealPath("/home/u/portal/index.html", "", ""), ServedKind::Refused);
}

}  // namespace
