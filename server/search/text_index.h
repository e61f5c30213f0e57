// The folded forms of the texts searched before, kept between searches so
// a text is folded again only when it changed. Each entry holds the text
// it was folded from and is used only when the text handed in now has the
// very same bytes: a saved or edited text is always folded anew, so the
// index never answers from an old version.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace search {

class TextIndex {
 public:
  // The folded form of text, which the source names id.
  const std::string& Folded(std::string_view id, std::string_view text);
  // Drops the entries that no Folded call asked for since the last sweep:
  // texts that were deleted.
  void Sweep();
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    std::string folded;
    uint64_t seen = 0;
  };
  // Looked up by string_view: no name is copied for a text seen before.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries_;
  uint64_t round_ = 1;
};

}  // namespace search
