// Page templates: the marker test and the copy with blocks after tags.
#include "server/core/page_template.h"

#include <algorithm>

#include "server/core/sjis.h"

namespace {

// Scans a page for tags as it streams past; a tag text runs from a "<" to
// the next ">". Bytes go to the sink in runs between the blocks, so the
// copy is the page's bytes with each block right after its tag's ">".
// Searching bytes for "<" and ">" walks the characters by the one rule of
// sjis::CharLength: neither byte can end a double-byte character, so each
// is a character of its own wherever it stands.
class TagScanner {
 public:
  TagScanner(TagBlocks& blocks, const std::string& pageName, RenderSink& sink)
      : blocks_(blocks), pageName_(pageName), sink_(sink) {}

  // Outside a tag only the next "<" matters, inside it the next "<" or
  // ">": the bytes between are skipped or taken in one go.
  void Feed(std::string_view chunk) {
    size_t runStart = 0;
    size_t i = 0;
    while (i < chunk.size()) {
      if (!collecting_) {
        i = chunk.find('<', i);
        if (i == std::string_view::npos) break;
        StartTag();
        ++i;
        continue;
      }
      size_t stop = std::min(chunk.find_first_of("<>", i), chunk.size());
      // A tag text of kTagTextLimit bytes is none: collecting stops there.
      size_t room = kTagTextLimit - tagText_.size();
      if (stop - i >= room) {
        tagText_.clear();
        collecting_ = false;
        i += room;
        continue;
      }
      tagText_.append(chunk.substr(i, stop - i));
      if (stop == chunk.size()) break;
      i = stop + 1;
      if (chunk[stop] == '<') {
        StartTag();
        continue;
      }
      collecting_ = false;
      block_.clear();
      bool written = blocks_.WriteTagBlock(tagText_, block_, pageName_);
      tagText_.clear();
      if (!written) continue;
      sink_.Append(chunk.substr(runStart, i - runStart));
      runStart = i;
      sink_.Append(block_);
    }
    sink_.Append(chunk.substr(runStart));
  }

 private:
  void StartTag() {
    tagText_.clear();
    collecting_ = true;
  }

  TagBlocks& blocks_;
  const std::string& pageName_;
  RenderSink& sink_;
  bool collecting_ = false;
  std::string tagText_;
  std::string block_;
};

}  // namespace

bool HasMarker(std::string_view page, std::string_view marker) {
  std::string_view head = page.substr(0, kMarkerWindow);
  head = head.substr(0, head.find('\0'));
  return sjis::Find(head, marker) != std::string_view::npos;
}

bool HasMarker(platform::File& page, std::string_view marker) {
  char head[kMarkerWindow];
  long n = page.Read(head, sizeof head);
  page.Rewind();
  return HasMarker(std::string_view(head, n > 0 ? static_cast<size_t>(n) : 0), marker);
}

int FindTag(const CustomTagTable& tags, int tagCount, std::string_view tagText) {
  for (int slot = 1; slot < tagCount; ++slot)
    if (sjis::EqualsNoCase(tagText, tags[static_cast<size_t>(slot)])) return slot;
  return -1;
}

void RenderTemplate(platform::File& page, const std::string& pageName, TagBlocks& blocks,
                    RenderSink& sink) {
  TagScanner scanner(blocks, pageName, sink);
  std::string chunk(65536, '\0');
  for (;;) {
    long n = page.Read(chunk.data(), chunk.size());
    if (n <= 0) break;
    scanner.Feed(std::string_view(chunk.data(), static_cast<size_t>(n)));
  }
}

void RenderTemplate(std::string_view page, const std::string& pageName, TagBlocks& blocks,
                    RenderSink& sink) {
  TagScanner scanner(blocks, pageName, sink);
  scanner.Feed(page);
}
