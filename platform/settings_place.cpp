/*
 * Decides where the settings file lives and writes a first one when needed. FindSettingsPlace
 * gathers the system's answers and hands them to ChooseSettingsPlace. WriteDefaultSettings builds
 * the file's text from the starter file with two profile edits.
 */
#include "platform/settings_place.h"

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/user_folders.h"

namespace platform {

const char kSettingsFileName[] = "Quintabelle.ini";
const int kStarterPort = 8080;

namespace {

// "a/b/c/" or "a/b/c" gives "a/b/".
std::string ParentOf(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Trailing slashes go first: "/usr/bin/" gives "/usr/", so StarterFolder gives
  // "/usr/share/quintabelle/". A name with no slash gives empty text.
  size_t slash = folder.find_last_of('/');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool MakeFolderPath(const std::string& folder) {
  // Searching starts at index 1 so a leading "/" never yields an empty prefix. For
  // "/home/u/.config/q" it makes "/home", "/home/u", "/home/u/.config", then the whole path. Those
  // results go unchecked; only IsDirectory decides.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    MakeDirectory(folder.substr(0, slash));
  MakeDirectory(folder);
  return IsDirectory(folder);
}

}  // namespace

SettingsPlace ChooseSettingsPlace(const std::string& settingsOption, const std::string& exeFolder,
                                  bool programFolderShared, const std::string& configFolder,
                                  const std::string& homeFolder) {
  SettingsPlace place;
  if (!settingsOption.empty()) {
    place.settingsPath = settingsOption;
    return place;
  }
  if (!programFolderShared || configFolder.empty() || homeFolder.empty()) {
    place.settingsPath = exeFolder + kSettingsFileName;
    return place;
  }
  place.settingsPath = configFolder + "/quintabelle/" + kSettingsFileName;
  place.perUser = true;
  place.portalFolder = homeFolder + "/Quintabelle";
  return place;
}

SettingsPlace FindSettingsPlace(const std::string& settingsOption, const std::string& exeFolder) {
  // Only asked when the answer matters: a build folder needs no home.
  bool shared = settingsOption.empty() && ProgramFolderIsShared(exeFolder);
  return ChooseSettingsPlace(settingsOption, exeFolder, shared, shared ? UserConfigFolder() : "",
                             shared ? HomeFolder() : "");
}

std::string StarterFolder(const std::string& exeFolder) {
  return ParentOf(exeFolder) + "share/quintabelle/";
}

std::string DefaultSettingsText(const std::string& starterFolder, const std::string& portalFolder) {
  std::string text;
  ReadWholeFile(starterFolder + kSettingsFileName, text);
  // Both keys go in SYSTEM, and the second edit adds to the section the first one made or found.
  // From empty text the result is "[SYSTEM]\r\nMY_PORTAL_DIR=...\r\nHTTP_PORT=8080\r\n".
  text = UpdateProfileText(text, "SYSTEM", "MY_PORTAL_DIR", portalFolder);
  return UpdateProfileText(text, "SYSTEM", "HTTP_PORT", std::to_string(kStarterPort));
}

bool WriteDefaultSettings(const SettingsPlace& place, const std::string& starterFolder) {
  // Takes the path up to its last '/': ".../quintabelle/Quintabelle.ini" gives ".../quintabelle".
  std::string folder = place.settingsPath.substr(0, place.settingsPath.find_last_of('/'));
  return MakeFolderPath(folder) &&
         WriteFileAtomic(place.settingsPath, DefaultSettingsText(starterFolder, place.portalFolder));
}

}  // namespace platform
