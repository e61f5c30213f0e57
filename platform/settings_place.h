// Where the settings file is. A program in a folder of its own (a build,
// an unpacked zip) keeps it beside itself; an installed one, whose folder
// the user cannot write, keeps one per user in the user's settings folder
// and serves ~/Quintabelle by default. --settings overrides both.
#pragma once

#include <string>

namespace platform {

extern const char kSettingsFileName[];  // "Quintabelle.ini"
extern const int kStarterPort;          // the port of a new per-user settings file

struct SettingsPlace {
  std::string settingsPath;
  // The user's own file of an installed program: written with the
  // defaults when missing, instead of ending with the missing-file message.
  bool perUser = false;
  std::string portalFolder;  // per user: the default portal folder; else empty
};

// The rule, on the answers of the system: settingsOption is --settings
// (empty: none), exeFolder ends in "/", programFolderShared tells whether
// the user may not write in it; configFolder and homeFolder are the
// user's (empty: unknown, so the file stays beside the program).
SettingsPlace ChooseSettingsPlace(const std::string& settingsOption, const std::string& exeFolder,
                                  bool programFolderShared, const std::string& configFolder,
                                  const std::string& homeFolder);
// The same, asking this system.
SettingsPlace FindSettingsPlace(const std::string& settingsOption, const std::string& exeFolder);

// The starter portal and its settings that an installed program carries:
// share/quintabelle/ beside its bin/ folder; ends in "/".
std::string StarterFolder(const std::string& exeFolder);

// A new per-user settings file: the starter's settings (its tags) with the
// starter port and the given portal folder; those two keys alone when the
// starter's file is missing.
std::string DefaultSettingsText(const std::string& starterFolder, const std::string& portalFolder);

// Makes the settings file's folder and writes DefaultSettingsText there.
bool WriteDefaultSettings(const SettingsPlace& place, const std::string& starterFolder);

}  // namespace platform
