/*
 * Reads the command line into AppOptions. Switches without a value only set a flag, and every
 * other option takes the next argument as its value. The first unknown option or bad value stops
 * parsing, and error then holds the message. The instance name is checked once all arguments are
 * read.
 */
#include "server/portal/options.h"

#include <cstring>

#include "platform/charset.h"

const char kUsage[] =
    "usage: quintabelle [--settings FILE] [--instance NAME] [--notify dialog|console]\n"
    "                   [--answer yes|no] [--clipboard-command \"PROG ARG...\"]\n"
    "                   [--open] [--version]\n"
    "  --settings FILE       settings file (default: Quintabelle.ini beside the program,\n"
    "                        or ~/.config/quintabelle/ for an installed program)\n"
    "  --instance NAME       single-instance name (default: Quintabelle)\n"
    "  --notify MODE         show messages in a desktop dialog or on standard error\n"
    "  --answer yes|no       answer to questions when no terminal can ask (default: yes)\n"
    "  --clipboard-command C program that receives text for the clipboard\n"
    "  --open                opens the portal in the browser once it serves (or, when\n"
    "                        it serves already, at once)\n"
    "  --version             prints the version\n";

bool ParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      // Help does not stop parsing, so later arguments are still checked.
      continue;
    }
    if (arg == "--version" || arg == "--open") {
      (arg == "--version" ? options.version : options.open) = true;
      continue;
    }
    // Any argument that is not a switch needs a following value. A lone unknown word at the end
    // and an option with its value missing both end here.
    if (i + 1 >= argc) {
      error = "missing value or unknown option: " + arg;
      return false;
    }
    // The pre-increment consumes the value, so the loop does not read it again as an option.
    std::string value = argv[++i];
    if (arg == "--settings") {
      options.settingsPath = platform::ProgramFormOf(value);
    } else if (arg == "--instance") {
      options.instance = value;
    } else if (arg == "--clipboard-command") {
      options.clipboardCommand = value;
    } else if (arg == "--notify" && (value == "dialog" || value == "console")) {
      options.notify = value == "dialog" ? platform::NotifyMode::Dialog : platform::NotifyMode::Console;
    } else if (arg == "--answer" && (value == "yes" || value == "no")) {
      options.answer = value == "yes";
    } else {
      error = "bad option: " + arg + " " + value;
      return false;
    }
  }
  // An empty "--instance" value is accepted by the loop and refused only here; a repeated option
  // keeps its last value.
  if (options.instance.empty()) {
    error = "the instance name must not be empty";
    return false;
  }
  return true;
}
