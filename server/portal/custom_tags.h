// The custom tag slots: settings key, slot number and block writer.
#pragma once

#include <string>

class Portal;

using BlockWriter = void (*)(Portal& portal, std::string& out, const std::string& pageName);

struct TagSlot {
  const char* key;     // key in the settings section CUSTOMTAG
  int slot;            // index into Portal::tags
  BlockWriter writer;  // nullptr: the tag is copied with nothing after it
};

// In the order the settings are read.
extern const TagSlot kTagSlots[15];

// The writer of a slot, or nullptr.
BlockWriter WriterForSlot(int slot);

inline constexpr int kMarkerSlot = 0;
// The marker counts only within the first bytes of a page.
inline constexpr size_t kMarkerWindow = 100;
// A tag text reaching this length is no tag.
inline constexpr size_t kTagTextLimit = 1024;
