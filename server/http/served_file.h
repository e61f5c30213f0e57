// Which opened files a GET may be answered with. The request path has
// passed its own checks (no ".." step, no root); this looks at where the
// file really is, every link followed: inside the portal folder, outside
// the data folder except its icons, and not the settings file. Told by the
// file's identity as well as by its path, so no other spelling (letter
// case on a case-blind disk) and no hard link reaches a private file.
#pragma once

#include <string>

#include "platform/file.h"

enum class ServedKind {
  Refused,  // answered "404 Not Found"
  Page,     // a file of the portal: sent by its name, rendered when a template
  Icon,     // a file under QuintabelleData/Icon: sent as an image, never rendered
};

class ServedFiles {
 public:
  // Takes the portal folder (the current directory) and the settings file
  // as they are at start.
  explicit ServedFiles(const std::string& settingsPath);

  // Opens the file a request names (relative to the portal folder) and
  // tells whether it may be sent, and as what; kind is Refused, and the
  // file perhaps open, when it may not.
  platform::File Open(const std::string& path, ServedKind& kind) const;
  // Whether file, opened for a request, may be sent, and as what.
  ServedKind KindOf(const platform::File& file) const;

 private:
  ServedKind KindOf(const platform::File& file, const std::string& real) const;
  // The kind by identity of a file that its path let through; inPortal is
  // its real path after the portal folder's.
  ServedKind KindByIdentity(const platform::File& file, const std::string& inPortal, ServedKind byPath) const;
  // Page, or where the folders of inPortal are the data or icon folder
  // (compared by identity, whatever their spelling): Refused or Icon.
  ServedKind KindOfFolders(const std::string& inPortal) const;
  // True when id is a file of the data folder itself (not an icon).
  bool IsDataFile(const platform::FileIdentity& id) const;

  std::string portal_;        // the portal folder's real path with a "/" after it
  std::string settings_;      // the settings file's real path; empty if not found
  std::string settingsPath_;  // the settings file as named: its identity is taken anew
};

// The rule itself, on real paths: portal is the portal folder's real path
// ending in "/".
ServedKind KindOfRealPath(const std::string& real, const std::string& portal,
                          const std::string& settings);
