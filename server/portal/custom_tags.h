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
