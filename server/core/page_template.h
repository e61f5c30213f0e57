// Page templates: the marker test, tag lookup and the copy with a block
// after each recognised tag. Which block a tag stands for is known only to
// the composition above the core; it answers through TagBlocks.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "server/core/render_sink.h"

// Tag texts by slot; slot 0 is the marker. Slots past the 15 read from
// the settings stay empty.
using CustomTagTable = std::array<std::string, 30>;

inline constexpr int kMarkerSlot = 0;
// The marker counts only within the first bytes of a page.
inline constexpr size_t kMarkerWindow = 100;
// A tag text reaching this length is no tag.
inline constexpr size_t kTagTextLimit = 1024;

class TagBlocks {
 public:
  // Appends the block of the tag whose text is tagText; false when that
  // tag has none (it is copied with nothing after it).
  virtual bool WriteTagBlock(std::string_view tagText, std::string& out,
                             const std::string& pageName) = 0;

 protected:
  ~TagBlocks() = default;
};

// True when marker stands in the first kMarkerWindow bytes of the page.
bool HasMarker(std::string_view page, std::string_view marker);
// The same on an open page, which is left at its start.
bool HasMarker(platform::File& page, std::string_view marker);

// Lowest slot from 1 to tagCount - 1 whose text equals tagText without
// regard to case; -1 when none does.
int FindTag(const CustomTagTable& tags, int tagCount, std::string_view tagText);

// Copies the page into sink with each tag's block right after it.
void RenderTemplate(platform::File& page, const std::string& pageName, TagBlocks& blocks,
                    RenderSink& sink);
void RenderTemplate(std::string_view page, const std::string& pageName, TagBlocks& blocks,
                    RenderSink& sink);
