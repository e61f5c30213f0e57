// The 8-digit identifier that the ToDo list and the password manager give
// their entries, folders and items.
#pragma once

#include <string>
#include <string_view>

// Eight decimal digits computed from text (usually a time text).
std::string MakeHash(std::string_view text);
