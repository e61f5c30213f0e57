// Start-up work of the portal.
#include "platform/file.h"
#include "platform/profile.h"
#include "server/core/data_paths.h"
#include "server/core/leftover_temporaries.h"
#include "server/portal/custom_tags.h"
#include "server/portal/portal.h"

void Portal::Init(const std::string& settingsPath) {
  quitRequested = 0;
  // Failures show up later, as the modules' own file errors. The data is
  // this user's alone: a folder made by an older build is tightened too.
  platform::MakePrivateDirectory(kDataFolder);
  platform::MakePrivateDirectory(kIconFolder);
  RemoveLeftoverTemporaries();

  std::string settings;
  platform::ReadWholeFile(settingsPath, settings);
  tagCount = 0;
  for (const TagSlot& slot : kTagSlots) {
    std::string value;
    platform::FindProfileValue(settings, "CUSTOMTAG", slot.key, value);
    tags[static_cast<size_t>(slot.slot)] = value;
    ++tagCount;
  }

  todo.Load();
  pass.Start(settings);
}
