// Page templates: the marker test and the copy with blocks after tags.
#include <string>

#include "server/portal/custom_tags.h"
#include "server/portal/portal.h"
#include "server/core/sjis.h"

namespace {

// Scans a page for tags as it streams past; a tag text runs from a "<" to
// the next ">". Bytes go to the sink in runs between the blocks, so the
// copy is the page's bytes with each block right after its tag's ">".
class TagScanner {
 public:
  TagScanner(Portal& portal, const std::string& pageName, RenderSink& sink)
      : portal_(portal), pageName_(pageName), sink_(sink) {}

  void Feed(std::string_view chunk) {
    size_t runStart = 0;
    for (size_t i = 0; i < chunk.size(); ++i) {
      char c = chunk[i];
      if (c == '>' && collecting_) {
        collecting_ = false;
        BlockWriter writer = WriterFor(tagText_);
        tagText_.clear();
        if (writer == nullptr) continue;
        sink_.Append(chunk.substr(runStart, i + 1 - runStart));
        runStart = i + 1;
        block_.clear();
        writer(portal_, block_, pageName_);
        sink_.Append(block_);
      } else if (collecting_) {
        tagText_ += c;
        if (tagText_.size() >= kTagTextLimit) {
          tagText_.clear();
          collecting_ = false;
        }
      }
      if (c == '<') {
        tagText_.clear();
        collecting_ = true;
      }
    }
    sink_.Append(chunk.substr(runStart));
  }

 private:
  BlockWriter WriterFor(const std::string& tagText) const {
    int slot = portal_.FindTag(tagText);
    return slot < 0 ? nullptr : WriterForSlot(slot);
  }

  Portal& portal_;
  const std::string& pageName_;
  RenderSink& sink_;
  bool collecting_ = false;
  std::string tagText_;
  std::string block_;
};

}  // namespace

bool Portal::HasCustomTags(platform::File& page) const {
  char head[kMarkerWindow];
  long n = page.Read(head, sizeof head);
  page.Rewind();
  return HasMarker(std::string_view(head, n > 0 ? static_cast<size_t>(n) : 0));
}

bool Portal::HasMarker(std::string_view page) const {
  std::string_view head = page.substr(0, kMarkerWindow);
  head = head.substr(0, head.find('\0'));
  return sjis::Find(head, tags[kMarkerSlot]) != std::string_view::npos;
}

void Portal::RenderPage(platform::File& page, const std::string& pageName, RenderSink& sink) {
  TagScanner scanner(*this, pageName, sink);
  std::string chunk(65536, '\0');
  for (;;) {
    long n = page.Read(chunk.data(), chunk.size());
    if (n <= 0) break;
    scanner.Feed(std::string_view(chunk.data(), static_cast<size_t>(n)));
  }
}

void Portal::RenderPage(std::string_view page, const std::string& pageName, RenderSink& sink) {
  TagScanner scanner(*this, pageName, sink);
  scanner.Feed(page);
}

int Portal::FindTag(std::string_view tagText) const {
  for (int slot = 1; slot < tagCount; ++slot)
    if (sjis::EqualsNoCase(tagText, tags[static_cast<size_t>(slot)])) return slot;
  return -1;
}
