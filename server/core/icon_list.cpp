#include "server/core/icon_list.h"

#include "server/core/data_paths.h"

bool IsIconFile(const platform::DirEntry& entry) { return !entry.isDirectory && !entry.isHidden; }

std::vector<std::string> ListIcons() {
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : platform::ListDirectory(kIconFolder))
    if (IsIconFile(entry)) names.push_back(entry.name);
  return names;
}
