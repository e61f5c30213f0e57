// The settings tool: writes the server's port and portal folder and its
// start at logon, through a dialog or from the command line.
#include <cstdio>
#include <string>

#include "config/config_app.h"
#include "config/config_options.h"
#include "config/desktop_env.h"
#include "config/dialog_texts.h"
#include "config/field_checks.h"
#include "config/settings_dialog.h"
#include "platform/charset.h"

namespace {

constexpr int kExitFailed = 1;      // a write failed
constexpr int kExitRefused = 2;     // bad command line or refused value; nothing written

void Complain(const std::string& message) {
  std::fprintf(stderr, "quintabelle-config: %s\n", message.c_str());
}

int RunCommandLine(const ConfigPlaces& places, const ConfigOptions& options) {
  ConfigChange change;
  std::string message;
  // Every value is checked before anything is written.
  if (options.portText) {
    int port = 0;
    if (!CheckPortText(*options.portText, port, message)) {
      Complain(platform::SjisToUtf8(message));
      return kExitRefused;
    }
    change.port = port;
  }
  if (options.portalDir) {
    if (!CheckFolderText(*options.portalDir, message)) {
      Complain(platform::SjisToUtf8(message));
      return kExitRefused;
    }
    change.portalFolder = *options.portalDir;
  }
  change.startAtLogon = options.startAtLogon;
  message = ApplyChange(places, change);
  if (!message.empty()) {
    Complain(message);
    return kExitFailed;
  }
  for (const std::string& line : DescribeChange(places, change)) std::printf("quintabelle-config: %s\n", line.c_str());
  return 0;
}

int RunDialog(const ConfigPlaces& places) {
  ConfigValues values = ReadValues(places);
  DialogFields initial{std::to_string(values.port), values.portalFolder, values.startAtLogon};
  // OK writes every field, as the dialog shows them all.
  auto accept = [&places](const DialogFields& fields) {
    AcceptResult result;
    ConfigChange change;
    int port = 0;
    // The checks' messages are Shift-JIS; the toolkit takes UTF-8.
    if (!CheckPortText(fields.portText, port, result.message)) {
      result.message = platform::SjisToUtf8(result.message);
      result.atPort = true;
      return result;
    }
    if (!CheckFolderText(fields.folder, result.message)) {
      result.message = platform::SjisToUtf8(result.message);
      return result;
    }
    change.port = port;
    change.portalFolder = fields.folder;
    change.startAtLogon = fields.startAtLogon;
    result.message = ApplyChange(places, change);
    return result;
  };
  RunSettingsDialog(DialogCaptionsUtf8(), initial, platform::Utf8FormOf(places.exeFolder), accept);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ConfigOptions options;
  std::string error;
  if (!ParseConfigOptions(argc, argv, options, error)) {
    Complain(error);
    std::fputs(kConfigUsage, stderr);
    return kExitRefused;
  }
  if (options.help) {
    std::fputs(kConfigUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("quintabelle-config " QB_VERSION);
    return 0;
  }
  ConfigPlaces places;
  if (!FindPlaces(options.settingsPath, places, error)) {
    Complain(error);
    return kExitFailed;
  }
  if (options.HasChange()) return RunCommandLine(places, options);
  if (!HasDisplay()) {
    Complain("no display for the dialog; give the settings as options");
    std::fputs(kConfigUsage, stderr);
    return kExitRefused;
  }
  return RunDialog(places);
}
