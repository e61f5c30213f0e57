// A plain byte search, the inner loop of every search: the first
// occurrence of needle in text at or after from; npos when none.
#pragma once

#include <cstddef>
#include <string_view>

namespace search {

size_t FindBytes(std::string_view text, std::string_view needle, size_t from = 0);

}  // namespace search
