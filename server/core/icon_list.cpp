#include "server/core/icon_list.h"

#include "server/core/data_paths.h"
#include "server/core/page_scope.h"

bool IsIconFile(const platform::DirEntry& entry) { return !entry.isDirectory && !entry.isHidden; }

std::vector<std::string> ListIcons() {
  // Both ToDo forms of a page list the folder: once per page is enough.
  static uint64_t listedFor = 0;
  static std::vector<std::string> listed;
  const uint64_t page = PageScope::Current();
  if (page != 0 && page == listedFor) return listed;
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : platform::ListDirectory(kIconFolder))
    if (IsIconFile(entry)) names.push_back(entry.name);
  listedFor = page;
  listed = page != 0 ? names : std::vector<std::string>();
  return names;
}
