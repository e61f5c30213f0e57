#include "server/core/leftover_temporaries.h"

#include "platform/file.h"
#include "server/core/data_paths.h"

void RemoveLeftoverTemporaries() {
  for (const char* folder : {".", kDataFolder, kIconFolder}) platform::RemoveAtomicTemporaries(folder);
}
