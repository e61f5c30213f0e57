// The settings dialog's captions, in UTF-8 for the toolkit.
#pragma once

#include <string>

struct DialogCaptions {
  std::string title;
  std::string ok;
  std::string cancel;
  std::string portGroup;
  std::string portNote;
  std::string folderGroup;
  std::string folderNote;
  std::string browse;
  std::string startupGroup;
  std::string startupNote;
  std::string startupCheck;
  std::string chooserTitle;  // the folder chooser's title
};

// The system's own Shift-JIS captions converted at the toolkit's boundary.
DialogCaptions DialogCaptionsUtf8();

// The messages of the field checks, in Shift-JIS like the captions; the
// dialog shows them and the command line prints them, each converted on
// its way out.
extern const char kPortNotInteger[];
extern const char kPortOutOfRange[];
extern const char kFolderHasLineBreak[];
