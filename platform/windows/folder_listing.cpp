#include "platform/folder_listing.h"

namespace platform {

FolderListing::~FolderListing() = default;

// No watch here: every call lists the folder with its files' facts.
const std::vector<DirEntry>& FolderListing::Current() {
  entries_ = ListDirectoryWithFacts(folder_);
  listed_ = true;
  return entries_;
}

}  // namespace platform
