// Where a user's own files live, and whether the program's own folder is
// the user's to write in. Paths in the program's form, "/" between names.
#pragma once

#include <string>

namespace platform {

// True when the program's folder is shared by the computer's users (an
// installed copy, not writable by this user), so settings and data go to
// the user's own folders. Windows: false, an unpacked copy keeps its
// settings beside it as it always did.
bool ProgramFolderIsShared(const std::string& folder);

// The user's settings folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config (Windows: %APPDATA%). Empty when none is known.
std::string UserConfigFolder();

// The user's home folder: $HOME (Windows: %USERPROFILE%). Empty when
// unknown.
std::string HomeFolder();

}  // namespace platform
