// The settings tool's command line.
#pragma once

#include <optional>
#include <string>

struct ConfigOptions {
  std::string settingsPath;               // empty: the server's rule (settings_place.h)
  std::optional<std::string> portText;    // checked later, as the dialog checks it
  std::optional<std::string> portalDir;   // empty text: the server's own folder
  std::optional<bool> startAtLogon;
  bool help = false;
  bool version = false;

  // Options that change something: with any of them no dialog opens.
  bool HasChange() const { return portText || portalDir || startAtLogon; }
};

// False with error set when the arguments are not understood.
bool ParseConfigOptions(int argc, const char* const* argv, ConfigOptions& options,
                        std::string& error);

extern const char kConfigUsage[];
