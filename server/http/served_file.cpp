#include "server/http/served_file.h"

#include "server/core/data_paths.h"

namespace {

// Names compare as the system's file system compares them.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return platform::PathStartsWith(text, prefix);
}

}  // namespace

ServedFiles::ServedFiles(const std::string& settingsPath) : settingsPath_(settingsPath) {
  portal_ = platform::CurrentDirectory();
  if (!portal_.empty() && portal_.back() != '/') portal_ += '/';
  platform::File settings = platform::File::OpenRead(settingsPath);
  if (settings.IsOpen()) settings_ = platform::RealPathOf(settings);
}

platform::File ServedFiles::Open(const std::string& path, ServedKind& kind) const {
  std::string real;
  platform::File file = platform::OpenReadWithRealPath(portal_, path, real);
  kind = file.IsOpen() ? KindOf(file, real) : ServedKind::Refused;
  return file;
}

ServedKind ServedFiles::KindOf(const platform::File& file) const { return KindOf(file, platform::RealPathOf(file)); }

ServedKind ServedFiles::KindOf(const platform::File& file, const std::string& real) const {
  ServedKind kind = KindOfRealPath(real, portal_, settings_);
  if (kind == ServedKind::Refused) return kind;
  return KindByIdentity(file, real.substr(portal_.size()), kind);
}

ServedKind ServedFiles::KindByIdentity(const platform::File& file, const std::string& inPortal,
                                       ServedKind byPath) const {
  const platform::FileIdentity& id = file.Identity();
  // A file that cannot be told apart is not sent. The settings file is
  // looked at anew: the settings tool replaces it by a new file.
  if (!id.known || id == platform::IdentityOf(settingsPath_)) return ServedKind::Refused;
  ServedKind byFolders = KindOfFolders(inPortal);
  if (byFolders != ServedKind::Page) return byFolders;
  // Another name of a store or a diary (a hard link) is refused too. Only
  // files with more than one name can be one, so pages need no search.
  if (file.LinkCount() > 1 && IsDataFile(id)) return ServedKind::Refused;
  return byPath;
}

ServedKind ServedFiles::KindOfFolders(const std::string& inPortal) const {
  size_t slash = inPortal.find('/');
  if (slash == std::string::npos) return ServedKind::Page;
  if (platform::IdentityOf(portal_ + inPortal.substr(0, slash)) != platform::IdentityOf(portal_ + kDataFolder))
    return ServedKind::Page;
  // Inside the data folder: only what lies in the icon folder may go.
  size_t next = inPortal.find('/', slash + 1);
  if (next == std::string::npos) return ServedKind::Refused;
  bool icon = platform::IdentityOf(portal_ + inPortal.substr(0, next)) == platform::IdentityOf(portal_ + kIconFolder);
  return icon ? ServedKind::Icon : ServedKind::Refused;
}

bool ServedFiles::IsDataFile(const platform::FileIdentity& id) const {
  const std::string folder = portal_ + kDataFolder;
  for (const platform::DirEntry& entry : platform::ListDirectory(folder))
    if (!entry.isDirectory && platform::IdentityOf(folder + "/" + entry.name) == id) return true;
  return false;
}

ServedKind KindOfRealPath(const std::string& real, const std::string& portal,
                          const std::string& settings) {
  // Where the file lies cannot be told: it is not sent.
  if (real.empty() || portal.empty()) return ServedKind::Refused;
  // A link out of the portal folder (to /etc, a linked folder) leads nowhere.
  if (!StartsWith(real, portal)) return ServedKind::Refused;
  if (!settings.empty() && real.size() == settings.size() && StartsWith(real, settings)) return ServedKind::Refused;
  // The stores in the data folder are never sent; the icons are, for the
  // ToDo list and the password manager show them. Told by where the file
  // really is, so no other name or link makes an icon a page.
  if (StartsWith(real, portal + kIconFolder + "/")) return ServedKind::Icon;
  return StartsWith(real, portal + kDataFolder + "/") ? ServedKind::Refused : ServedKind::Page;
}
