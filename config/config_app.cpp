/*
 * Finds where the tool, the server, the settings file and the autostart entry live, reads the
 * current port, portal folder and logon start, and writes a requested change. FindPlaces fills a
 * ConfigPlaces once, and ReadValues, ApplyChange and DescribeChange all read from it, so it must
 * run first. ApplyChange writes the settings keys before the autostart entry and stops at the
 * first failure. autostartExisted records the state at the tool's start, and both removal and the
 * report go by it rather than by the file's state afterwards.
 */
#include "config/config_app.h"

#include <vector>

#include "config/desktop_env.h"
#include "platform/charset.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/settings_place.h"

namespace {

constexpr char kSection[] = "SYSTEM";
constexpr char kPortalKey[] = "MY_PORTAL_DIR";
constexpr char kPortKey[] = "HTTP_PORT";
// Read when the file holds no HTTP_PORT key. A per-user file not written yet reads
// platform::kStarterPort instead.
constexpr int kDefaultPort = 80;

// The settings value of a portal folder: an empty field means the
// server's own folder, "exe".
std::string PortalValue(const std::string& folder) { return folder.empty() ? "exe" : folder; }

// Carries the three fields FindPlaces took from platform::FindSettingsPlace back, for
// WriteDefaultSettings.
platform::SettingsPlace SettingsPlaceOf(const ConfigPlaces& places) {
  return {places.settingsPath, places.perUser, places.defaultPortalFolder};
}

// Both keys go in one write; for example, port 8080 and an empty folder write HTTP_PORT=8080 and
// MY_PORTAL_DIR=exe.
std::string WriteSettings(const ConfigPlaces& places, const ConfigChange& change) {
  std::vector<platform::ProfileEntry> entries;
  if (change.portalFolder)
    entries.push_back({kPortalKey, PortalValue(*change.portalFolder)});
  if (change.port) entries.push_back({kPortKey, std::to_string(*change.port)});
  // A change of logon start alone writes nothing here, not even the per-user defaults.
  if (entries.empty()) return std::string();
  // A first per-user file carries what the server's first start would
  // write, so the starter portal's tags work.
  if (places.perUser && !platform::Exists(places.settingsPath) &&
      !platform::WriteDefaultSettings(SettingsPlaceOf(places), platform::StarterFolder(places.exeFolder)))
    return "Could not write the settings file " + platform::Utf8FormOf(places.settingsPath) + ".";
  if (platform::WriteProfileStrings(places.settingsPath, kSection, entries)) return std::string();
  return "Could not write the settings file " + platform::Utf8FormOf(places.settingsPath) + ".";
}

// Turning the entry off succeeds when there was none at the start, the removal worked, or the file
// is gone anyway.
std::string WriteAutostart(const ConfigPlaces& places, bool on) {
  if (!on) {
    // Only an entry that was there at the start is ours to remove.
    if (!places.autostartExisted || platform::RemoveFile(places.autostartPath) ||
        !platform::Exists(places.autostartPath))
      return std::string();
    return "Could not remove the autostart entry " + platform::Utf8FormOf(places.autostartPath) + ".";
  }
  // Empty only when AutostartFolder gave no folder in FindPlaces.
  if (places.autostartPath.empty())
    return "Could not find the autostart folder: neither XDG_CONFIG_HOME nor HOME is set.";
  std::vector<std::string> command = {platform::Utf8FormOf(places.serverPath)};
  if (!places.settingsArgument.empty()) {
    command.push_back("--settings");
    command.push_back(platform::Utf8FormOf(places.settingsArgument));
  }
  if (WriteAutostartEntry(places.autostartPath, command)) return std::string();
  return "Could not write the autostart entry " + platform::Utf8FormOf(places.autostartPath) + ".";
}

}  // namespace

bool FindPlaces(const std::string& settingsOption, ConfigPlaces& places, std::string& error) {
  std::string self = platform::ExecutablePath();
  if (self.empty()) {
    error = "cannot find the folder of this program";
    return false;
  }
  // The +1 keeps the slash: "/opt/qb/tool" gives "/opt/qb/". With no slash, npos+1 wraps to 0 and
  // the folder is empty.
  places.exeFolder = self.substr(0, self.find_last_of('/') + 1);
  places.serverPath = places.exeFolder + kServerFileName;
  // The server finds the same file by the same rule; a file named here
  // is passed to it, as it may start in any folder.
  platform::SettingsPlace place = platform::FindSettingsPlace(
      settingsOption.empty() ? std::string() : platform::ProgramFormOf(settingsOption), places.exeFolder);
  places.settingsPath = place.settingsPath;
  places.perUser = place.perUser;
  places.defaultPortalFolder = place.portalFolder;
  // Left empty without the option, so the server started at logon finds its file by its own
  // default rule.
  if (!settingsOption.empty()) places.settingsArgument = AbsolutePath(places.settingsPath);
  std::string folder = AutostartFolder();
  if (!folder.empty()) places.autostartPath = folder + "/" + kAutostartFileName;
  // Set once here; ApplyChange does not update it.
  places.autostartExisted = !places.autostartPath.empty() && platform::Exists(places.autostartPath);
  return true;
}

ConfigValues ReadValues(const ConfigPlaces& places) {
  ConfigValues values;
  // A per-user file not written yet: what the server will write.
  bool starter = places.perUser && !platform::Exists(places.settingsPath);
  values.portalFolder = platform::ReadProfileString(places.settingsPath, kSection, kPortalKey,
                                                    starter ? places.defaultPortalFolder : "");
  values.port = platform::ReadProfileInt(places.settingsPath, kSection, kPortKey,
                                         starter ? platform::kStarterPort : kDefaultPort);
  values.startAtLogon = places.autostartExisted;
  return values;
}

std::vector<std::string> DescribeChange(const ConfigPlaces& places, const ConfigChange& change) {
  std::vector<std::string> lines;
  std::string keys;
  // The port comes first, joined to the folder by " and ", in the same form WriteSettings wrote.
  if (change.port) keys += std::string(kPortKey) + "=" + std::to_string(*change.port);
  if (change.portalFolder) {
    if (!keys.empty()) keys += " and ";
    keys += std::string(kPortalKey) + "=" + PortalValue(*change.portalFolder);
  }
  if (!keys.empty()) lines.push_back("wrote " + keys + " to " + platform::Utf8FormOf(places.settingsPath));
  // No logon change asked for, so there is no autostart line.
  if (!change.startAtLogon) return lines;
  std::string entry = platform::Utf8FormOf(places.autostartPath);
  if (*change.startAtLogon)
    lines.push_back("wrote the autostart entry " + entry);
  else if (places.autostartExisted)
    lines.push_back("removed the autostart entry " + entry);
  else
    lines.push_back("no autostart entry to remove");
  return lines;
}

std::string ApplyChange(const ConfigPlaces& places, const ConfigChange& change) {
  std::string failure = WriteSettings(places, change);
  // A failed settings write leaves the autostart entry untouched.
  if (!failure.empty() || !change.startAtLogon) return failure;
  return WriteAutostart(places, *change.startAtLogon);
}
