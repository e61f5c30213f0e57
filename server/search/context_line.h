// The line of a matching text that a hit shows: the line where a word of
// the query first occurs, cut around it when long, as HTML with each
// occurrence of a word marked.
#pragma once

#include <string>
#include <string_view>

#include "server/search/search_query.h"

namespace search {

// Lines longer than this many bytes are cut to about this many around the
// first occurrence, never inside a character or a reference.
inline constexpr size_t kContextBytes = 160;

std::string ContextHtml(std::string_view text, const SearchQuery& query);

// The line of text that ContextHtml shows: ContextHtml of it alone is the
// same as of the whole text.
std::string_view ShownLine(std::string_view text, const SearchQuery& query);

}  // namespace search
