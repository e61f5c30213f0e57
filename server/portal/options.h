// The server's command line.
#pragma once

#include <string>

#include "platform/notify.h"

struct AppOptions {
  std::string settingsPath;  // empty: beside the executable, or the user's (settings_place.h)
  std::string instance = "Quintabelle";
  platform::NotifyMode notify = platform::NotifyMode::Auto;
  bool answer = true;            // the stop question's answer without a terminal
  std::string clipboardCommand;  // program that takes text for the clipboard
  bool help = false;
  bool version = false;
  bool open = false;  // open the portal in the browser once it serves
};

// False with error set when the arguments are not understood.
bool ParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& error);

extern const char kUsage[];
