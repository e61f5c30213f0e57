#include "platform/folder_listing.h"

namespace platform {

FolderListing::~FolderListing() = default;

// No watch here: every call lists the folder afresh.
const std::vector<DirEntry>& FolderListing::Current() {
  entries_ = List();
  listed_ = true;
  return entries_;
}

}  // namespace platform
