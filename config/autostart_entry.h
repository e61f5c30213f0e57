// The freedesktop autostart entry that starts the server at logon.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One argument as it stands in an Exec line: quoted when it holds a
// character the launcher would read as syntax, so a path with blanks,
// quotes or "$" stays one plain argument.
std::string ExecArgument(std::string_view arg);

// The entry's whole text; command is the program and its arguments.
std::string AutostartEntryText(const std::vector<std::string>& command);
