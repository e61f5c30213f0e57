// The settings dialog: one modal window with the port, the portal folder
// and the start at logon. It only shows and collects; checking and writing
// are the caller's, so the dialog and the command line share them.
#pragma once

#include <functional>
#include <string>

#include "config/dialog_texts.h"

struct DialogFields {
  std::string portText;
  std::string folder;  // a path as the file system spells it (UTF-8 on a usual desktop)
  bool startAtLogon = false;
};

// What OK did: empty message when the fields were taken, else the text to
// show while the dialog stays open; atPort puts the cursor back into the
// port field, as after a refused number.
struct AcceptResult {
  std::string message;
  bool atPort = false;
};
using AcceptFields = std::function<AcceptResult(const DialogFields&)>;

// Shows the dialog until OK is accepted (true) or it is cancelled or
// closed (false). browseFolder: where the folder chooser starts.
bool RunSettingsDialog(const DialogCaptions& captions, const DialogFields& initial,
                       const std::string& browseFolder, const AcceptFields& accept);
