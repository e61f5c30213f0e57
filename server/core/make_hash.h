// The 8-digit identifier that the ToDo list and the password manager give
// their entries, folders and items.
#pragma once

#include <string>
#include <string_view>

// Eight decimal digits computed from text (usually a time text).
std::string MakeHash(std::string_view text);

// The 8-digit value after hash (99999999 is followed by 00000000), for an
// identifier that is taken. A hash of digits counts by its value modulo
// 100000000; any other text as 0.
std::string NextHash(std::string_view hash);
