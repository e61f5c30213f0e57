// A folder's listing with each file's facts (ListDirectoryWithFacts),
// kept between calls while the system vouches that nothing in the folder
// changed: on Linux, a watch on a folder of a local file system, which
// hears of every write, creation, removal and rename in it as it happens.
// Entries that other names reach (symbolic links, files with several
// names) have their facts taken anew on every call: a change through
// another name is not heard. Without a watch (Windows, network and user
// space file systems) every call lists the folder afresh.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"

namespace platform {

class FolderListing {
 public:
  // What the entries hold: their names and kinds only (as ListDirectory
  // gives them), or their files' facts as well.
  enum class Detail { kNames, kFacts };

  // Nothing is asked of the system before the first call to Current.
  explicit FolderListing(std::string folder, Detail detail = Detail::kFacts)
      : folder_(std::move(folder)), detail_(detail) {}
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // The folder's entries in name order, as they stand now.
  const std::vector<DirEntry>& Current();
  // The bytes the kept listing holds (its names counted).
  size_t HeldBytes() const;

 private:
  std::vector<DirEntry> List() const {
    return detail_ == Detail::kFacts ? ListDirectoryWithFacts(folder_) : ListDirectory(folder_);
  }

  std::string folder_;
  Detail detail_;
  std::vector<DirEntry> entries_;
  // The watch's descriptor; -1 while there is none.
  int watch_ = -1;
  bool listed_ = false;
};

}  // namespace platform
