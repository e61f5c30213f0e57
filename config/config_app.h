// The settings tool's work: where the settings file, the server and the
// autostart entry are, what the settings hold now, and writing a change.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Paths in the program's form (code page 932), as the platform layer takes
// them; they are converted to UTF-8 where they leave the tool.
struct ConfigPlaces {
  std::string exeFolder;         // the tool's folder, ending in "/"
  std::string serverPath;        // the server beside the tool
  std::string settingsPath;      // the file read and written
  // An installed tool's per-user file: a missing one starts from the
  // defaults the server writes at its first start (settings_place.h).
  bool perUser = false;
  std::string defaultPortalFolder;  // per user: ~/Quintabelle
  std::string settingsArgument;  // absolute path for the server's --settings; empty: its default
  std::string autostartPath;     // empty when no folder for it can be found
  bool autostartExisted = false;  // an entry was there when the tool started
};

struct ConfigValues {
  int port = 80;
  std::string portalFolder;
  bool startAtLogon = false;
};

// Values the user asked for; a missing one is left as it is.
struct ConfigChange {
  std::optional<int> port;
  std::optional<std::string> portalFolder;  // empty: "exe", the server's folder
  std::optional<bool> startAtLogon;
};

// settingsOption: the --settings path, or empty. False with error set when
// the tool cannot find its own folder.
bool FindPlaces(const std::string& settingsOption, ConfigPlaces& places, std::string& error);

ConfigValues ReadValues(const ConfigPlaces& places);

// Writes the settings first, then the autostart entry. Returns an empty
// text on success, else what failed.
std::string ApplyChange(const ConfigPlaces& places, const ConfigChange& change);

// What ApplyChange wrote, one line each (UTF-8, without line ends), for
// the command line to report once it succeeded.
std::vector<std::string> DescribeChange(const ConfigPlaces& places, const ConfigChange& change);
