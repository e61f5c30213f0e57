#include "server/core/leftover_temporaries.h"

#include "platform/file.h"
#include "server/core/data_paths.h"

void RemoveLeftoverTemporaries() {
  for (const char* folder : {".", kDataFolder, kIconFolder}) platform::RemoveAtomicTemporaries(folder);
  // A page that an older build spilled to the portal's scratch name; only
  // the name goes, never what a link there leads to.
  platform::RemoveFile(kScratchPage);
}
