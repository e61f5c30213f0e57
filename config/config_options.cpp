/*
 * Reads the settings tool's arguments into ConfigOptions in one pass and leaves the check of the
 * port's value to its callers. Flags stand alone; every other option takes the next argument as
 * its value, and the first argument not understood stops the pass with error set.
 */
#include "config/config_options.h"

const char kConfigUsage[] =
    "usage: quintabelle-config [--settings FILE] [--port N] [--portal-dir DIR] [--startup on|off]\n"
    "                          [--version]\n"
    "Without --port, --portal-dir and --startup it opens the settings dialog (a display is\n"
    "needed). A missing option keeps the current value.\n"
    "  --settings FILE    settings file (default: Quintabelle.ini beside the program,\n"
    "                     or ~/.config/quintabelle/ for an installed program)\n"
    "  --port N           the server's TCP port, 1 to 65535\n"
    "  --portal-dir DIR   the portal folder; empty: the server's own folder (exe)\n"
    "  --startup on|off   start the server when you log on\n"
    "  --version          prints the version\n";

bool ParseConfigOptions(int argc, const char* const* argv, ConfigOptions& options,
                        std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // An unknown option given as the last argument also lands here, since only --help, -h and
    // --version take no value.
    if (i + 1 >= argc) {
      error = "missing value or unknown option: " + arg;
      return false;
    }
    // Consumes the value, so "--port 8080" fills portText with "8080" and the loop resumes after
    // it.
    std::string value = argv[++i];
    if (arg == "--settings" && !value.empty()) {
      options.settingsPath = value;
    } else if (arg == "--port") {
      options.portText = value;
    } else if (arg == "--portal-dir") {
      options.portalDir = value;
    } else if (arg == "--startup" && (value == "on" || value == "off")) {
      options.startAtLogon = value == "on";
    } else {
      error = "bad option: " + arg + " " + value;
      return false;
    }
  }
  return true;
}
