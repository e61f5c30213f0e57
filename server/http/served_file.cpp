#include "server/http/served_file.h"

#include "server/core/data_paths.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ServedFiles::ServedFiles(const std::string& settingsPath) {
  portal_ = platform::CurrentDirectory();
  if (!portal_.empty() && portal_.back() != '/') portal_ += '/';
  platform::File settings = platform::File::OpenRead(settingsPath);
  if (settings.IsOpen()) settings_ = platform::RealPathOf(settings);
}

bool ServedFiles::MayServe(const platform::File& file) const {
  return MayServeRealPath(platform::RealPathOf(file), portal_, settings_);
}

bool MayServeRealPath(const std::string& real, const std::string& portal,
                      const std::string& settings) {
  // Where the file lies cannot be told: it is not sent.
  if (real.empty() || portal.empty()) return false;
  // A link out of the portal folder (to /etc, a linked folder) leads nowhere.
  if (!StartsWith(real, portal)) return false;
  if (!settings.empty() && real == settings) return false;
  // The stores in the data folder are never sent; the icons are, for the
  // ToDo list and the password manager show them.
  std::string data = portal + kDataFolder + "/";
  return !StartsWith(real, data) || StartsWith(real, portal + kIconFolder + "/");
}
