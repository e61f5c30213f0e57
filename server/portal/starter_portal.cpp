#include "server/portal/starter_portal.h"

#include "platform/file.h"

namespace {

// Sub-folders deeper than this are not the starter's: a link loop ends here.
constexpr int kMaxDepth = 8;

// A file that cannot be copied is left out: the portal still serves.
void CopyTree(const std::string& from, const std::string& to, int depth) {
  if (depth > kMaxDepth || !platform::MakeDirectory(to)) return;
  for (const platform::DirEntry& entry : platform::ListDirectory(from)) {
    std::string source = from + "/" + entry.name;
    std::string target = to + "/" + entry.name;
    if (entry.isDirectory) {
      CopyTree(source, target, depth + 1);
      continue;
    }
    std::string data;
    if (platform::ReadWholeFile(source, data)) platform::WriteFileAtomic(target, data);
  }
}

}  // namespace

bool MakeStarterPortal(const std::string& starterPortal, const std::string& folder) {
  if (platform::Exists(folder)) return false;
  CopyTree(starterPortal, folder, 0);
  return platform::IsDirectory(folder);
}
