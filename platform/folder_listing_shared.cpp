// What FolderListing does the same way on every system.
#include "platform/folder_listing.h"

namespace platform {

size_t FolderListing::HeldBytes() const {
  size_t bytes = entries_.capacity() * sizeof(DirEntry);
  for (const DirEntry& entry : entries_)
    if (entry.name.capacity() > 15) bytes += entry.name.capacity() + 1;
  return bytes;
}

}  // namespace platform
