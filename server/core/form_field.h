// Fields of a form text or a request target found by their names, where
// a user's own text (a memo name holding "comment", a subject holding
// "name") cannot be taken for a field: the name must start the text or
// follow "?" or "&", with "=" right behind it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Where the field's name begins: the first place where name starts params
// or follows "?" or "&" and has "=" right behind it; npos when there is none.
size_t FieldNameAt(std::string_view params, std::string_view name);

// The raw value of the field up to the next "&"; empty optional when the
// field is not there.
std::optional<std::string_view> FormField(std::string_view params, std::string_view name);

// The raw value of the field up to the end of params, "&" and all: for a
// text that its form sends last.
std::optional<std::string_view> LastFormField(std::string_view params, std::string_view name);
