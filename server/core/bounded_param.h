// A parameter read with a hard limit: a value longer than its field is
// refused rather than cut, so a command never stores half of what was sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads the value as GetParam does (empty when the name is missing). False
// when the value is longer than limit bytes; value is then empty.
bool ReadBoundedParam(std::string_view text, std::string_view name, size_t skip, size_t limit,
                      std::string& value);
