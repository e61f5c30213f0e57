// Where the settings file is: beside the program, named by --settings, or
// the user's own for an installed program; and what a new per-user file
// holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/settings_place.h"
#include "support/temp_dir.h"

namespace {

// Each row gives the --settings value, whether the program is installed (shared), and the user's
// config and home folders. The option always wins. An installed program with both folders known
// gets a per-user file under config/quintabelle and a portal under home/Quintabelle. Every other
// case keeps the file beside the program, with no portal folder chosen.
TEST(SettingsPlace, TheRuleChoosesTheFileAndThePortalFolder) {
  struct Case {
    const char* what;
    const char* option;
    bool shared;
    const char* config;
    const char* home;
    const char* settings;
    bool perUser;
    const char* portal;
  };
  const Case cases[] = {
      {"a build folder keeps its file beside it", "", false, "/home/u/.config", "/home/u",
       "/src/build/Quintabelle.ini", false, ""},
      {"an installed program uses the user's", "", true, "/home/u/.config", "/home/u",
       "/home/u/.config/quintabelle/Quintabelle.ini", true, "/home/u/Quintabelle"},
      {"--settings wins over an installed program", "/etc/q.ini", true, "/home/u/.config", "/home/u",
       "/etc/q.ini", false, ""},
      {"--settings wins over a build folder", "rel/q.ini", false, "", "", "rel/q.ini", false, ""},
      {"no settings folder known: beside the program", "", true, "", "/home/u",
       "/src/build/Quintabelle.ini", false, ""},
      {"no home known: beside the program", "", true, "/home/u/.config", "",
       "/src/build/Quintabelle.ini", false, ""},
  };
  for (const Case& c : cases) {
    // The program folder is passed with its trailing "/" and is joined directly to
    // "Quintabelle.ini".
    platform::SettingsPlace place =
        platform::ChooseSettingsPlace(c.option, "/src/build/", c.shared, c.config, c.home);
    EXPECT_EQ(place.settingsPath, c.settings) << c.what;
    EXPECT_EQ(place.perUser, c.perUser) << c.what;
    EXPECT_EQ(place.portalFolder, c.portal) << c.what;
  }
}

TEST(SettingsPlace, StarterLiesInShareBesideTheBinFolder) {
  // The bin folder is swapped for share/quintabelle beside it, whether or not the given path ends
  // in "/".
  EXPECT_EQ(platform::StarterFolder("/usr/bin/"), "/usr/share/quintabelle/");
  EXPECT_EQ(platform::StarterFolder("/tmp/root/usr/bin"), "/tmp/root/usr/share/quintabelle/");
}

TEST(SettingsPlace, DefaultSettingsKeepTheStarterTagsWithTheUsersFolderAndPort) {
  qbtest::TempDir starter;
  starter.Write("Quintabelle.ini",
                "[SYSTEM]\nMY_PORTAL_DIR=.\nHTTP_PORT=80\n\n[CUSTOMTAG]\nQUINTABELLE=marker\nENDSYSTEM=endsystem\n");
  // The starter file is copied line for line. Only MY_PORTAL_DIR gets the user's folder and
  // HTTP_PORT becomes 8080; the other sections and the blank line stay as they are.
  std::string text = platform::DefaultSettingsText(starter.Path() + "/", "/home/u/Quintabelle");
  EXPECT_EQ(text,
            "[SYSTEM]\nMY_PORTAL_DIR=/home/u/Quintabelle\nHTTP_PORT=8080\n\n[CUSTOMTAG]\nQUINTABELLE=marker\n"
            "ENDSYSTEM=endsystem\n");

  // Without the starter's file the two keys still make a working file.
  qbtest::TempDir empty;
  // The temporary folder holds no Quintabelle.ini, so only the two SYSTEM keys are written.
  // FindProfileValue reads them back from the text itself.
  std::string bare = platform::DefaultSettingsText(empty.Path() + "/", "/home/u/Quintabelle");
  std::string value;
  ASSERT_TRUE(platform::FindProfileValue(bare, "SYSTEM", "MY_PORTAL_DIR", value));
  EXPECT_EQ(value, "/home/u/Quintabelle");
  ASSERT_TRUE(platform::FindProfileValue(bare, "SYSTEM", "HTTP_PORT", value));
  EXPECT_EQ(value, "8080");
}

TEST(SettingsPlace, WriteDefaultSettingsMakesTheFoldersOnItsWay) {
  qbtest::TempDir home;
  platform::SettingsPlace place;
  place.settingsPath = home.Path() + "/.config/quintabelle/Quintabelle.ini";
  place.perUser = true;
  place.portalFolder = home.Path() + "/Quintabelle";
  // A fresh temp folder has no .config/quintabelle, so success here means the folders were
  // created. The starter path does not exist, so the bare two-key text is what gets written.
  ASSERT_TRUE(platform::WriteDefaultSettings(place, home.Path() + "/no-starter/"));
  EXPECT_EQ(platform::ReadProfileString(place.settingsPath, "SYSTEM", "MY_PORTAL_DIR", ""), place.portalFolder);
  EXPECT_EQ(platform::ReadProfileInt(place.settingsPath, "SYSTEM", "HTTP_PORT", 0), 8080);
}

}  // namespace
