#include "server/core/icon_list.h"

#include "platform/folder_listing.h"
#include "server/core/data_paths.h"
#include "server/core/page_scope.h"

bool IsIconFile(const platform::DirEntry& entry) { return !entry.isDirectory && !entry.isHidden; }

std::vector<std::string> ListIcons() {
  // Kept while nothing in the folder changes; both ToDo forms of a page
  // take the page's one look.
  static platform::FolderListing folder(kIconFolder, platform::FolderListing::Detail::kNames);
  static uint64_t listedFor = 0;
  static std::vector<std::string> listed;
  const uint64_t page = PageScope::Current();
  if (page != 0 && page == listedFor) return listed;
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : folder.Current())
    if (IsIconFile(entry)) names.push_back(entry.name);
  listedFor = page;
  listed = page != 0 ? names : std::vector<std::string>();
  return names;
}
