#include "server/http/served_file.h"

#include "server/core/data_paths.h"

namespace {

// Names compare as the system's file system compares them.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return platform::PathStartsWith(text, prefix);
}

}  // namespace

ServedFiles::ServedFiles(const std::string& settingsPath) {
  portal_ = platform::CurrentDirectory();
  if (!portal_.empty() && portal_.back() != '/') portal_ += '/';
  platform::File settings = platform::File::OpenRead(settingsPath);
  if (settings.IsOpen()) settings_ = platform::RealPathOf(settings);
}

ServedKind ServedFiles::KindOf(const platform::File& file) const {
  return KindOfRealPath(platform::RealPathOf(file), portal_, settings_);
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
