// What the user looks for: the words of the typed query, each in folded
// form (text_fold.h). A text matches when every word occurs in it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace search {

// A piece of a stored text: its offset and length in bytes.
struct Span {
  size_t start = 0;
  size_t length = 0;
};

class SearchQuery {
 public:
  // The words of text (decoded form input), split at half-width and
  // full-width blanks, tabs and line ends.
  explicit SearchQuery(std::string_view text);

  bool Empty() const { return words_.empty(); }
  size_t WordCount() const { return words_.size(); }

  // True when every word occurs in text, each starting and ending on a
  // character boundary. folded is scratch space, reused between calls so
  // a search over many texts allocates once.
  bool Matches(std::string_view text, std::string& folded) const;
  // The same on a text already folded (text_fold.h).
  bool MatchesFolded(std::string_view folded) const;

  // Where a word first occurs in text: the earliest occurrence of any word;
  // length 0 when none does.
  Span FirstMatch(std::string_view text) const;

  // Every occurrence of every word in text, in text order, overlapping ones
  // joined.
  std::vector<Span> AllMatches(std::string_view text) const;

 private:
  std::vector<std::string> words_;
};

}  // namespace search
