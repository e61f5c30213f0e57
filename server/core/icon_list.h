// The icon folder's file list, shared by the ToDo forms and the password
// manager's item forms.
#pragma once

#include <string>
#include <vector>

#include "platform/file.h"

// A visible file, not a folder.
bool IsIconFile(const platform::DirEntry& entry);
// Names of the visible files of the icon folder, in name order.
std::vector<std::string> ListIcons();
